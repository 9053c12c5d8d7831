#include "io/ending.h"

#include <cstdlib>
#include <string>

#include "host/console_window.h"
#include "host/interrupts.h"

namespace tembo {

// An interrupt that is already ending the program goes first (on Windows
// it runs beside the main thread); after this one is dropped. On a console
// window of its own, which closes with the program, the program waits for
// a key first.
void exit_process(int status) {
  defer_interrupts();
  hold_own_console(PRESS_A_KEY_TO_END);
  std::exit(status);
}

void end_program(const Message& message, int status) {
  defer_interrupts();
  write_error(message);
  exit_process(status);
}

Failure cannot_open(std::string_view shown_path) {
  return {"\n" + user_text(shown_path) + " をオープンできません。\n", STATUS_ERROR};
}

Failure failed_output() { return {"\n出力ファイルに書き込めません。\n", STATUS_ERROR}; }

void end_with(const Failure& failure) { end_program(failure.message, failure.status); }

Message unchanged_message(const Message& message) {
  return "\n" + message + std::string(SETTINGS_FILE_UNCHANGED) + "\n";
}

void end_unchanged(const Message& message) { end_program(unchanged_message(message), STATUS_ERROR); }

Message held_message(std::string_view shown_path) {
  return unchanged_message(user_text(shown_path) +
                           " は他のプログラムが使用中です。そのプログラムを閉じてから、もう一度実行してください。");
}

void finish_output() {
  if (!flush_output()) end_with(failed_output());
}

}  // namespace tembo
