#include "host/leftovers.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>


namespace tembo {

namespace {

// A run has at most a lock, a copy, a new file and a free name at once,
// tembo-edit its private directory too.
constexpr int SLOTS = 8;
constexpr std::size_t PATH_BYTES = 4096;
char paths[SLOTS][PATH_BYTES];
volatile std::sig_atomic_t used = 0;  // slots 0 to used - 1 were filled

void remove_at_end() { remove_leftovers(); }

}  // namespace

void remove_leftovers() {
  for (int slot = used - 1; slot >= 0; --slot) {
    if (paths[slot][0] != '\0') remove_path_now(paths[slot]);
    paths[slot][0] = '\0';
  }
}

void remove_at_exit(const std::string& path) {
  static const bool registered = std::atexit(remove_at_end) == 0;
  (void)registered;
  // A name that does not fit is not removed: a file left over is better
  // than another file removed.
  if (path.size() >= PATH_BYTES || path.empty()) return;
  // The slot of a file gone is taken again: every dry run lists names.
  int slot = 0;
  while (slot < used && paths[slot][0] != '\0') ++slot;
  if (slot == SLOTS) return;
  // The name is whole before a handler can see it: its first byte last,
  // in a new slot the count after.
  std::memcpy(paths[slot] + 1, path.c_str() + 1, path.size());
  std::atomic_signal_fence(std::memory_order_seq_cst);
  paths[slot][0] = path[0];
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (slot == used) used = used + 1;
}

void keep_at_exit(const std::string& path) {
  for (int slot = 0; slot < used; ++slot) {
    if (path == paths[slot]) paths[slot][0] = '\0';
  }
}

}  // namespace tembo
