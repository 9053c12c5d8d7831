// Removing a file left over, on POSIX.
#include "platform/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tembo {

namespace {

// Removes `name` in the directory `parent`, and what it holds where it is
// a directory; no link is followed.
void remove_entry_at(int parent, const char* name, int depth) {
  if (unlinkat(parent, name, 0) == 0 || errno == ENOENT || depth > 8) return;
  const int handle = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (handle < 0) return;
  if (DIR* directory = fdopendir(handle)) {
    while (const dirent* entry = readdir(directory)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      remove_entry_at(dirfd(directory), entry->d_name, depth + 1);
    }
    closedir(directory);
  } else {
    close(handle);
  }
  unlinkat(parent, name, AT_REMOVEDIR);
}

}  // namespace

// A private directory goes with all that an editor left in it (a swap
// file, a backup, a folder of its own).
void remove_path_now(const char* path) { remove_entry_at(AT_FDCWD, path, 0); }

}  // namespace tembo
