// Removing a file left over, on POSIX.
#include "host/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

namespace tembo {

namespace {

// Removes `name` in the directory `parent`, and what it holds where it is
// a directory; no link is followed. Called from a signal handler too, so
// only system calls: a directory is listed with getdents64, not readdir,
// which allocates.
bool remove_entry_at(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || errno == ENOENT) return true;
  if (depth > 8) return false;
  const int handle = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (handle < 0) return false;
  // Removing entries while the directory is listed may make the listing
  // pass over some: it is listed again while a pass removes anything.
  for (int pass = 0; pass < 4; ++pass) {
    bool removed = false;
    lseek(handle, 0, SEEK_SET);
    alignas(dirent64) char block[2048];
    for (ssize_t size; (size = getdents64(handle, block, sizeof block)) > 0;) {
      for (ssize_t at = 0; at < size;) {
        const dirent64* entry = reinterpret_cast<const dirent64*>(block + at);
        at += entry->d_reclen;
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        removed = remove_entry_at(handle, entry->d_name, depth + 1) || removed;
      }
    }
    if (!removed) break;
  }
  close(handle);
  return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

}  // namespace

// A private directory goes with all that an editor left in it (a swap
// file, a backup, a folder of its own).
void remove_path_now(const char* path) { remove_entry_at(AT_FDCWD, path, 0); }

}  // namespace tembo
