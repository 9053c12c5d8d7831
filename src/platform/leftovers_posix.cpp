// Removing a file left over, on POSIX.
#include "platform/leftovers.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tembo {

void remove_path_now(const char* path) {
  if (unlink(path) == 0 || rmdir(path) == 0 || errno != ENOTEMPTY) return;
  // A private directory in which an editor left files of its own (a swap
  // file, a backup): those go too.
  if (DIR* directory = opendir(path)) {
    while (const dirent* entry = readdir(directory)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
  }
  rmdir(path);
}

}  // namespace tembo
