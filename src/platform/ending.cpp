/*
 * Ends the program with a message: each ending builds its text, the path marked as the user's own
 * bytes, and passes it to end_program, which writes it before exiting.
 */
#include "platform/ending.h"

#include <cstdlib>
#include <string>

#include "platform/host.h"

namespace tembo {

void exit_process(int status) { std::exit(status); }

void end_program(const Message& message, int status) {
  write_error(message);
  exit_process(status);
}

void end_cannot_open(std::string_view shown_path) {
  end_program("\n" + user_text(shown_path) + " をオープンできません。\n", STATUS_ERROR);
}

Message unchanged_message(const Message& message) {
  return "\n" + message + std::string(SETTINGS_FILE_UNCHANGED) + "\n";
}

void end_unchanged(const Message& message) { end_program(unchanged_message(message), STATUS_ERROR); }

void end_held(std::string_view shown_path) {
  end_unchanged(user_text(shown_path) +
                " は他のプログラムが使用中です。そのプログラムを閉じてから、もう一度実行してください。");
}

// Called before a normal end: end_program itself flushes nothing, so a failed write shows here.
void finish_output() {
  if (!flush_output()) end_program("\n出力ファイルに書き込めません。\n", STATUS_ERROR);
}

}  // namespace tembo
