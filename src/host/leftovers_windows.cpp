// Removing a file left over, on Windows.
#include "host/leftovers.h"

#include <windows.h>

#include <string>

namespace tembo {

namespace {

// Removes `path`, and what it holds where it is a directory; a junction is
// removed, not entered.
void remove_tree(const std::string& path, int depth) {
  if (DeleteFileA(path.c_str()) || RemoveDirectoryA(path.c_str()) || depth > 8) return;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
    return;
  }
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA((path + "\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string name = found.cFileName;
    if (name != "." && name != "..") remove_tree(path + "\\" + name, depth + 1);
  } while (FindNextFileA(search, &found));
  FindClose(search);
  RemoveDirectoryA(path.c_str());
}

}  // namespace

// A private directory goes with all that an editor left in it.
void remove_path_now(const char* path) { remove_tree(path, 0); }

}  // namespace tembo
