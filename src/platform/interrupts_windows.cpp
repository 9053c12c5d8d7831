// Interrupts on Windows: the console's Ctrl-C, Ctrl-Break and close.
#include "platform/interrupts.h"

#include <windows.h>

#include <string>

#include "platform/host_windows.h"
#include "platform/leftovers.h"
#include "platform/message.h"
#include "platform/output.h"
#include "platform/streams.h"

namespace tembo {

namespace {

// The console's interrupts come on a thread of their own. Before
// defer_interrupts one ends the program; after it they are ignored.
enum class Interrupts { END_THE_RUN, ENDING, WAIT };
CRITICAL_SECTION interrupt_lock;
Interrupts interrupts = Interrupts::END_THE_RUN;
std::string interrupt_message;
bool guarded = false;

constexpr UINT STATUS_INTERRUPTED = 0xC000013A;  // STATUS_CONTROL_C_EXIT, as Ctrl-C ends a program

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  EnterCriticalSection(&interrupt_lock);
  const bool end = interrupts == Interrupts::END_THE_RUN;
  if (end) interrupts = Interrupts::ENDING;
  LeaveCriticalSection(&interrupt_lock);
  if (!end) return TRUE;
  remove_leftovers();
  write_bytes(Stream::STANDARD_ERROR, interrupt_message.data(), interrupt_message.size());
  ExitProcess(STATUS_INTERRUPTED);
}

}  // namespace

void guard_interrupts(const Message& message) {
  interrupt_message = message.bytes();
  InitializeCriticalSection(&interrupt_lock);
  guarded = true;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void leave_interrupts_to_child(bool child) {
  if (!guarded) return;
  static Interrupts before = Interrupts::END_THE_RUN;
  EnterCriticalSection(&interrupt_lock);
  if (child) {
    before = interrupts;
    if (interrupts == Interrupts::END_THE_RUN) interrupts = Interrupts::WAIT;
  } else if (interrupts == Interrupts::WAIT) {
    interrupts = before;
  }
  LeaveCriticalSection(&interrupt_lock);
}

// The console's thread waits to enter while the main thread holds it.
void hold_interrupts() {
  if (guarded) EnterCriticalSection(&interrupt_lock);
}

void release_interrupts() {
  if (guarded) LeaveCriticalSection(&interrupt_lock);
}

void defer_interrupts() {
  if (!guarded) return;
  EnterCriticalSection(&interrupt_lock);
  const bool ending = interrupts == Interrupts::ENDING;
  interrupts = Interrupts::WAIT;
  LeaveCriticalSection(&interrupt_lock);
  if (ending) Sleep(INFINITE);  // the interrupt's thread ends the program
}

}  // namespace tembo
