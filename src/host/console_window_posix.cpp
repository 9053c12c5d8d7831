// A terminal on POSIX stays as the program ends and keeps what scrolled
// out of it: no console is the program's own, nothing pauses.
#include "host/console_window.h"

namespace tembo {

void note_console_at_start() {}

bool on_own_console() { return false; }

void hold_own_console(std::string_view) {}

ConsoleSize console_size(Stream) { return {}; }

void pause_for_key(Stream, std::string_view) {}

}  // namespace tembo
