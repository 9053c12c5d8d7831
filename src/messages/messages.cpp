#include "messages/messages.h"

#include "words/words.h"

namespace tembo {

Message unchanged_message(const Message& message) {
  // English puts a blank between two sentences of a line.
  const std::string bytes = message.bytes();
  const bool blank = chosen_language() == Language::ENGLISH && !bytes.empty() && bytes.back() != '\n';
  return "\n" + message + (blank ? " " : "") + say(Said::SETTINGS_FILE_UNCHANGED) + "\n";
}

Message held_message(std::string_view shown_path) {
  return unchanged_message(say(Said::HELD, {user_text(shown_path)}));
}

Message interrupted_message() { return unchanged_message(say(Said::INTERRUPTED)); }

}  // namespace tembo
