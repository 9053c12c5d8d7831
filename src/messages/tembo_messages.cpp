#include "messages/tembo_messages.h"

#include <string>

#include "settings/key_line.h"
#include "words/words.h"

namespace tembo {

namespace {

// A message of one sentence, on a line of its own after an empty one.
Message line_of(Said said, std::initializer_list<Message> parts = {}) { return "\n" + say(said, parts) + "\n"; }

}  // namespace

Failure cannot_open(std::string_view shown_path) {
  return {line_of(Said::CANNOT_OPEN, {user_text(shown_path)}), STATUS_ERROR};
}

Failure failed_output() { return {line_of(Said::OUTPUT_FAILED), STATUS_ERROR}; }

Failure no_such_file(std::string_view shown) { return {line_of(Said::NO_SUCH_FILE, {user_text(shown)}), STATUS_ERROR}; }

Failure wildcard_given() { return {line_of(Said::WILDCARD_GIVEN), STATUS_ERROR}; }

Failure key_line_failure(KeyLineSearch search, std::string_view shown_path) {
  switch (search) {
    case KeyLineSearch::CANNOT_OPEN: return cannot_open(shown_path);
    case KeyLineSearch::MISSING:
      return {line_of(Said::NO_KEY_LINE, {user_text(shown_path), std::string(KEY_LINE_TAG)}), STATUS_NO_KEY_LINE};
    case KeyLineSearch::MALFORMED:
    case KeyLineSearch::FOUND: break;
  }
  return {line_of(Said::KEY_LINE_BAD, {std::string(KEY_LINE_TAG)}), STATUS_NO_KEY_LINE};
}

Message line_fault_message(LineFault fault) {
  switch (fault) {
    case LineFault::FUNCTION_NUMBER: return line_of(Said::BAD_FUNCTION_NUMBER);
    case LineFault::FIRST_KEY: return line_of(Said::BAD_FIRST_KEY);
    case LineFault::SECOND_KEY: return line_of(Said::BAD_SECOND_KEY);
    case LineFault::NONE: break;
  }
  return Message();
}

Message definition_place(const ResolvedPath& path, long long line_number, std::string_view line) {
  // The line as read: byte for byte in a file, shown on a screen as the
  // user's own (UTF-8 where it is UTF-8 already).
  return user_text(path.shown) + " (" + std::to_string(line_number) + ") : " + user_line(line);
}

Failure read_failure(const ResolvedPath& path, const ReadFault& fault) {
  if (fault.unreadable) return cannot_open(path.shown);
  return {line_fault_message(fault.fault) + definition_place(path, fault.line_number, fault.line), STATUS_ERROR};
}

}  // namespace tembo
