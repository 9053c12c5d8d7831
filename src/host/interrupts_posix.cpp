// Interrupts on POSIX: SIGINT, SIGTERM and SIGHUP.
#include "host/interrupts.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "host/leftovers.h"
#include "text/message.h"
#include "host/streams.h"

namespace tembo {

namespace {

// The message of an interrupt, in the bytes that standard error shows,
// made before any interrupt can come.
char interrupt_message[1024];
std::size_t interrupt_message_size = 0;

extern "C" void on_interrupt(int signal_number) {
  remove_leftovers();
  if (interrupt_message_size != 0) {
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, interrupt_message, interrupt_message_size);
  }
  // The handler was reset: the signal, raised again, ends the program as
  // interrupted once the handler returns.
  raise(signal_number);
}

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void guard_interrupts(const Message& words) {
  const Message message = writes_dos_lines(Stream::STANDARD_ERROR) ? dos_message(words) : words;
  // As standard error would get it (a screen's character set, or code
  // page 932 with the user's names in it converted), made on its own so
  // that what is being written meanwhile is not touched.
  std::string shown;
  if (converts_for_screen(Stream::STANDARD_ERROR)) {
    for (const Message::Part& part : message.parts()) shown += screen_bytes(Stream::STANDARD_ERROR, part.bytes, part.users());
  } else {
    shown = message_in_cp932(message);
  }
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int number : INTERRUPTS) sigaddset(&action.sa_mask, number);
  // Called again, it changes the message: never half of it for a handler.
  sigset_t mask_before;
  sigprocmask(SIG_BLOCK, &action.sa_mask, &mask_before);
  interrupt_message_size = std::min(shown.size(), sizeof interrupt_message);
  std::memcpy(interrupt_message, shown.data(), interrupt_message_size);
  for (int number : INTERRUPTS) {
    // An interrupt ignored by whoever started the program stays ignored.
    struct sigaction before;
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
  sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}

namespace {

bool deferred = false;

void block_interrupts(int how) {
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int number : INTERRUPTS) sigaddset(&interrupts, number);
  sigprocmask(how, &interrupts, nullptr);
}

}  // namespace

void hold_interrupts() { block_interrupts(SIG_BLOCK); }

void release_interrupts() {
  if (!deferred) block_interrupts(SIG_UNBLOCK);
}

void interrupt_now(int asked) { raise(asked); }

void defer_interrupts() {
  deferred = true;
  block_interrupts(SIG_BLOCK);
}

}  // namespace tembo
