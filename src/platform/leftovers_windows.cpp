// Removing a file left over, on Windows.
#include "platform/leftovers.h"

#include <windows.h>

#include <string>

namespace tembo {

void remove_path_now(const char* path) {
  if (DeleteFileA(path) || RemoveDirectoryA(path)) return;
  // A private directory in which an editor left files of its own.
  const std::string pattern = std::string(path) + "\\*";
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string file = std::string(path) + "\\" + found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(file.c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
  RemoveDirectoryA(path);
}

}  // namespace tembo
