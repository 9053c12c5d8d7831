#include "io/ending.h"

#include <cstdlib>
#include <string>

#include "host/console_window.h"
#include "host/interrupts.h"
#include "words/words.h"

namespace tembo {

// An interrupt that is already ending the program goes first (on Windows
// it runs beside the main thread); after this one is dropped. On a console
// window of its own, which closes with the program, the program waits for
// a key first.
void exit_process(int status) {
  defer_interrupts();
  hold_own_console("\r\n" + say(Said::PRESS_A_KEY_TO_END).bytes());
  std::exit(status);
}

void end_program(const Message& message, int status) {
  defer_interrupts();
  write_error(message);
  exit_process(status);
}

void end_with(const Failure& failure) { end_program(failure.message, failure.status); }

}  // namespace tembo
