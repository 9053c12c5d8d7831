// The console window that a program shows in. On Windows a program started
// from Explorer (a double-click, a file dropped on it, a shortcut) has a
// window of its own, which closes as the program ends, and a window of the
// MS-DOS prompt keeps nothing that scrolled out of it. POSIX: a terminal
// stays, with what scrolled out; nothing here applies.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tembo {

enum class Stream;

// What the host shows of the console as the program starts, before it
// writes anything.
struct ConsoleAtStart {
  // Standard input, output and error are all the console (nothing
  // redirected, no pipe).
  bool all_console = false;
  // The processes that share the console, where the system tells (XP and
  // later: GetConsoleProcessList); -1 where it does not.
  long processes = -1;
  // Where the cursor stands, from 0.
  int cursor_column = -1;
  int cursor_row = -1;
  // The console's title, and the program's full path.
  std::string title;
  std::string program;
};

// True when the console is the program's own: it closes as the program
// ends. Only on a console that all three standard streams are. Where the
// system counts the processes on the console, it is the program's own when
// the program is the only one (a prompt is another). Elsewhere (Windows 95,
// 98, Me, NT 4.0, 2000) when the cursor stands at the top left and the
// title names the program: its full path, its file name, or that name
// without its extension, as a window made for it is titled; a prompt's
// window has the prompt's title, and its cursor below the command typed.
bool console_is_own(const ConsoleAtStart& start);

// Where a text shown on a console window of `columns` x `rows` pauses, as
// MORE does: the offsets of the lines before which a screenful has been
// shown, `rows` - 1 rows, the last row kept for the pause's line. A line
// longer than `columns` takes as many rows as it wraps to (a line that
// fills the width exactly wraps its end to a row of its own); a character
// of two bytes takes two columns and does not start at the last one. None
// for a window of fewer than two rows or no columns.
std::vector<std::size_t> page_breaks(std::string_view text, int columns, int rows);

// The host's part.

// Notes, at the program's start, whether its console is its own; called
// before anything is written.
void note_console_at_start();

// True when the program's console was noted as its own.
bool on_own_console();

// On the program's own console, writes `line` to standard error and waits
// for a key (any key, Ctrl-C included), so that the window, which closes
// with the program, can be read. Nowhere else.
void hold_own_console(std::string_view line);

// The size of the console window that `stream` shows on, where a key can
// be read from the console (standard input is the console too); 0 x 0
// where not.
struct ConsoleSize {
  int columns = 0;
  int rows = 0;
};
ConsoleSize console_size(Stream stream);

// Shows `prompt` on `stream`, waits for a key and takes the prompt off its
// row again. An interrupt meanwhile is one as at any other time.
void pause_for_key(Stream stream, std::string_view prompt);

}  // namespace tembo
