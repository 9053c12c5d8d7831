/*
 * Builds the sentences that several programs share, all resting on joined for the spacing.
 */
#include "messages/messages.h"

#include "words/words.h"

namespace tembo {

Message joined(const Message& first, const Message& second) {
  const std::string bytes = first.bytes();
  // The blank depends on how the first text ends: an empty one gets none, so the result never
  // starts with a stray blank.
  const bool blank = chosen_language() == Language::ENGLISH && !bytes.empty() && bytes.back() != '\n';
  return first + (blank ? " " : "") + second;
}

Message unchanged_message(const Message& message) {
  return "\n" + joined(message, say(Said::SETTINGS_FILE_UNCHANGED)) + "\n";
}

Message held_message(std::string_view shown_path) {
  return unchanged_message(say(Said::HELD, {user_text(shown_path)}));
}

Message interrupted_message() { return unchanged_message(say(Said::INTERRUPTED)); }

}  // namespace tembo
