#include "platform/leftovers.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>


namespace tembo {

namespace {

// A run has at most a lock, a copy, a new file and a free name at once.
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
  if (used == SLOTS || path.size() >= PATH_BYTES || path.empty()) return;
  std::memcpy(paths[used], path.c_str(), path.size() + 1);
  used = used + 1;  // the slot is whole before a handler can see it
}

void keep_at_exit(const std::string& path) {
  for (int slot = 0; slot < used; ++slot) {
    if (path == paths[slot]) paths[slot][0] = '\0';
  }
}

}  // namespace tembo
