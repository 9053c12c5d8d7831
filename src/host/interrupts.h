// Interrupts from the user or the system (POSIX: signals; Windows: console
// events), and when they may end the program.
#pragma once

#include "text/message.h"

namespace tembo {

// From here on, an interrupt (POSIX: SIGINT, SIGTERM, SIGHUP; Windows:
// Ctrl-C, Ctrl-Break, the console closed) removes the files listed by
// remove_at_exit (host/leftovers.h), writes `message` (LF line ends,
// made CR LF where the stream takes them) to
// standard error and ends the program as interrupted. One that whoever
// started the program ignores stays ignored (nohup, a service manager).
void guard_interrupts(const Message& message);

// While held, an interrupt waits, so that a file made is listed for removal
// before an interrupt can come (and another run's file, which the making
// found, is never removed).
void hold_interrupts();
void release_interrupts();
// Interrupts held for a scope: held as it begins, released as it ends.
class HeldInterrupts {
 public:
  HeldInterrupts() { hold_interrupts(); }
  ~HeldInterrupts() { release_interrupts(); }
  HeldInterrupts(const HeldInterrupts&) = delete;
  HeldInterrupts& operator=(const HeldInterrupts&) = delete;
};
// From here to the end of the program an interrupt waits, and is dropped
// when the program ends: what follows is decided whatever the user presses.
// One that is already ending the program (on Windows, from the console's
// thread) ends it first: this call does not return then.
void defer_interrupts();

// Ends the program as the interrupt `asked` (POSIX: its signal; Windows:
// Ctrl-C) would if it came now, once guard_interrupts has been called.
void interrupt_now(int asked);

}  // namespace tembo
