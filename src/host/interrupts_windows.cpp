// Interrupts on Windows: the console's Ctrl-C, Ctrl-Break and close.
#include "host/interrupts.h"

#include <windows.h>

#include <string>

#include "host/host_windows.h"
#include "host/leftovers.h"
#include "text/message.h"
#include "host/streams.h"

namespace tembo {

namespace {

// The console's interrupts come on a thread of their own, while the main
// thread goes on. Before defer_interrupts one ends the program; after it
// they are ignored. One that ends the program holds the lock to the end,
// so that the main thread, at its next file made, its deferral or its own
// end, waits for it: nothing is made once the files are removed, and no
// other message or status takes the interrupt's place. While a child runs
// one is noted, to end the program once the child has ended.
enum class Interrupts { END_THE_RUN, ENDING, CHILD, WAIT };
CRITICAL_SECTION interrupt_lock;
Interrupts interrupts = Interrupts::END_THE_RUN;
std::string interrupt_message;
bool guarded = false;
bool asked_while_child = false;

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  EnterCriticalSection(&interrupt_lock);
  if (interrupts != Interrupts::END_THE_RUN) {
    if (interrupts == Interrupts::CHILD) asked_while_child = true;
    LeaveCriticalSection(&interrupt_lock);
    return TRUE;
  }
  interrupts = Interrupts::ENDING;
  remove_leftovers();
  write_bytes(Stream::STANDARD_ERROR, interrupt_message.data(), interrupt_message.size());
  ExitProcess(STATUS_INTERRUPTED);
}

}  // namespace

// Called again, it changes the message.
void guard_interrupts(const Message& words) {
  const Message message = dos_message(words);
  if (!guarded) {
    InitializeCriticalSection(&interrupt_lock);
    guarded = true;
    SetConsoleCtrlHandler(on_console_event, TRUE);
  }
  EnterCriticalSection(&interrupt_lock);
  interrupt_message = message.bytes();
  LeaveCriticalSection(&interrupt_lock);
}

bool leave_interrupts_to_child(bool child) {
  if (!guarded) return false;
  bool asked = false;
  EnterCriticalSection(&interrupt_lock);
  if (child) {
    asked_while_child = false;
    if (interrupts == Interrupts::END_THE_RUN) interrupts = Interrupts::CHILD;
  } else if (interrupts == Interrupts::CHILD) {
    interrupts = Interrupts::END_THE_RUN;
    asked = asked_while_child;
  }
  LeaveCriticalSection(&interrupt_lock);
  return asked;
}

// The console's thread waits to enter while the main thread holds it.
void hold_interrupts() {
  if (guarded) EnterCriticalSection(&interrupt_lock);
}

void release_interrupts() {
  if (guarded) LeaveCriticalSection(&interrupt_lock);
}

void interrupt_now(int) {
  if (guarded) on_console_event(CTRL_C_EVENT);
}

// An interrupt that is ending the program holds the lock: this waits.
void defer_interrupts() {
  if (!guarded) return;
  EnterCriticalSection(&interrupt_lock);
  interrupts = Interrupts::WAIT;
  LeaveCriticalSection(&interrupt_lock);
}

}  // namespace tembo
