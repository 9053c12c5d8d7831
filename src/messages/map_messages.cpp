/*
 * Words how writing a page ended, as one or two lines after an empty one.
 */
#include "messages/map_messages.h"

#include "words/words.h"

namespace tembo {

namespace {

// Adds no leading line end, unlike a full message, so that two lines can follow each other without
// a gap, as when the page was written but no browser opened.
Message line_of(Said said, std::initializer_list<Message> parts = {}) { return say(said, parts) + "\n"; }

}  // namespace

Message page_message(const PageWritten& page) {
  const Message name = user_text(page.name);
  switch (page.end) {
    case PageEnd::WRITTEN:
      return "\n" + line_of(Said::PAGE_WRITTEN, {name}) + (page.opened ? Message() : line_of(Said::NO_BROWSER));
    case PageEnd::CANNOT_CREATE: return "\n" + line_of(Said::PAGE_CANNOT_BE_CREATED, {name});
    case PageEnd::CANNOT_WRITE: return "\n" + line_of(Said::PAGE_CANNOT_BE_WRITTEN, {name});
    case PageEnd::NAMES_TAKEN:
      return "\n" + line_of(Said::PAGE_NAMES_TAKEN, {name, std::to_string(page.last_number)});
  }
  return Message();
}

}  // namespace tembo
