// The console window on Windows: the program's own when Explorer made it
// for the program; its size, and a key read from it.
#include "host/console_window.h"

#include <windows.h>

#include <string>

#include "host/host_windows.h"
#include "host/streams.h"

namespace tembo {

namespace {

bool own_console = false;

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

HANDLE standard_handle(Stream stream) {
  return GetStdHandle(stream == Stream::STANDARD_OUTPUT ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
}

// Shows `line` on `stream` and waits for a key pressed. Keys typed before
// (the Enter of an answer) are dropped first, before the line shows: a key
// pressed once it shows is the one. With `control_c`, a Ctrl-C is a key
// too.
void wait_for_key(Stream stream, std::string_view line, bool control_c) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(input, &mode)) return;
  DWORD waiting = mode & ~(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT);
  if (control_c) waiting &= ~ENABLE_PROCESSED_INPUT;
  SetConsoleMode(input, waiting);
  FlushConsoleInputBuffer(input);
  write_bytes(stream, line.data(), line.size());
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (!ReadConsoleInputA(input, &record, 1, &count)) break;
    if (count == 1 && record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown) {
      // Shift, Ctrl and Alt alone are no key to the user.
      const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
      if (key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU) break;
    }
  }
  SetConsoleMode(input, mode);
}

ConsoleAtStart console_at_start(DWORD(WINAPI* process_list)(LPDWORD, DWORD)) {
  ConsoleAtStart start;
  start.all_console = is_console(GetStdHandle(STD_INPUT_HANDLE)) && is_console(GetStdHandle(STD_OUTPUT_HANDLE)) &&
                      is_console(GetStdHandle(STD_ERROR_HANDLE));
  if (!start.all_console) return start;
  if (process_list) {
    DWORD processes[4];
    start.processes = static_cast<long>(process_list(processes, 4));
  }
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (GetConsoleScreenBufferInfo(GetStdHandle(STD_OUTPUT_HANDLE), &screen)) {
    start.cursor_column = screen.dwCursorPosition.X;
    start.cursor_row = screen.dwCursorPosition.Y;
  }
  char title[MAX_PATH + 64] = "";
  if (GetConsoleTitleA(title, sizeof title) > 0) start.title = title;
  char program[MAX_PATH] = "";
  const DWORD length = GetModuleFileNameA(nullptr, program, sizeof program);
  if (length > 0 && length < sizeof program) start.program = program;
  return start;
}

}  // namespace

void note_console_at_start() {
  // XP and later count the processes on the console.
  using ProcessListFunction = DWORD(WINAPI*)(LPDWORD, DWORD);
  own_console = console_is_own(console_at_start(kernel_function<ProcessListFunction>("GetConsoleProcessList")));
}

bool on_own_console() { return own_console; }

void hold_own_console(std::string_view line) {
  if (!own_console) return;
  wait_for_key(Stream::STANDARD_ERROR, line, true);
}

ConsoleSize console_size(Stream stream) {
  CONSOLE_SCREEN_BUFFER_INFO screen;
  if (!is_console(GetStdHandle(STD_INPUT_HANDLE)) ||
      !GetConsoleScreenBufferInfo(standard_handle(stream), &screen)) {
    return {};
  }
  return {screen.dwSize.X, screen.srWindow.Bottom - screen.srWindow.Top + 1};
}

void pause_for_key(Stream stream, std::string_view prompt) {
  wait_for_key(stream, prompt, false);
  const std::string blank = "\r" + std::string(prompt.size(), ' ') + "\r";
  write_bytes(stream, blank.data(), blank.size());
}

}  // namespace tembo
