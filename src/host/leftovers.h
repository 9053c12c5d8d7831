// The files that a run must not leave behind, kept so that an interrupt
// handler can remove them: fixed storage, no allocation while it reads.
#pragma once

#include <string>

#include "host/interrupts.h"

namespace tembo {

// Files of this run that must not outlast it: removed, the latest first,
// when the program ends, and when it is interrupted before
// defer_interrupts (host/interrupts.h). keep_at_exit takes a name off
// again (its file has become another's).
void remove_at_exit(const std::string& path);
void keep_at_exit(const std::string& path);

// Makes a file or a directory by `make`, which names it in `path` and
// returns true when it made it, and lists it for removal at exit, an
// interrupt waiting meanwhile: none finds it made and not yet listed, and a
// name that `make` found taken (another run's) is never listed.
template <typename Make>
bool make_listed(const std::string& path, Make make) {
  const HeldInterrupts held;
  if (!make()) return false;
  remove_at_exit(path);
  return true;
}

// Removes every file still listed, the latest first. Safe in a signal
// handler.
void remove_leftovers();

// The host's own removal of one file, safe in a signal handler (unlink,
// DeleteFileA).
void remove_path_now(const char* path);

}  // namespace tembo
