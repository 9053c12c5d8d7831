// Full paths on Windows: made by the system, with long names found.
#include "host/full_path.h"

#include <windows.h>

#include <string>

#include "host/host_windows.h"
#include "host/path.h"

namespace tembo {

bool make_full_path(const char* argument, std::string& full) {
  char buffer[MAX_PATH * 4];
  const DWORD length = GetFullPathNameA(argument, sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return false;
  full.assign(buffer, length);
  return true;
}

std::string long_name_path(const std::string& host_path) {
  // Each component as the directory holds it: FindFirstFileA gives the long
  // name for a short one on every Windows from 95 on.
  const std::size_t root = root_length(host_path);
  if (root == 0) return host_path;
  std::string path = host_path.substr(0, root);
  std::size_t start = root;
  for (std::size_t i = root; i <= host_path.size(); ++i) {
    const bool end = i == host_path.size();
    if (!end && is_double_byte_at(host_path, i)) {
      ++i;
      continue;
    }
    if (!end && host_path[i] != '\\' && host_path[i] != '/') continue;
    const std::string component = host_path.substr(start, i - start);
    WIN32_FIND_DATAA found;
    const HANDLE search = component.empty() || component == "." || component == ".."
                              ? INVALID_HANDLE_VALUE
                              : FindFirstFileA((path + component).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      path += host_path.substr(start);  // the rest as it is
      return path;
    }
    FindClose(search);
    path += found.cFileName;
    if (!end) path += host_path[i];
    start = i + 1;
  }
  return path;
}

std::string shown_name(std::string_view host_path) { return upper_case_names(host_path); }

}  // namespace tembo
