// Full paths on POSIX: made lexically, with no short names.
#include "platform/full_path.h"

#include <unistd.h>

#include <climits>
#include <string>

#include "platform/path.h"

namespace tembo {

bool make_full_path(const char* argument, std::string& full) {
  if (argument[0] == '/') {
    full = lexical_full_path("/", argument);
    return true;
  }
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return false;
  full = lexical_full_path(directory, argument);
  return true;
}

std::string long_name_path(const std::string& host_path) { return host_path; }

}  // namespace tembo
