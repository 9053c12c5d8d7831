// Full paths on POSIX: made lexically, with no short names.
#include "host/full_path.h"

#include <unistd.h>

#include <climits>
#include <string>
#include <string_view>

#include "host/path.h"

namespace tembo {

namespace {

// A path that ends in '/' names a directory, as the host reads it (and as
// Windows reads a final '\\'): "K.SET/" is no file even where K.SET is one.
void keep_directory_end(std::string_view argument, std::string& full) {
  if (!argument.empty() && argument.back() == '/' && full.back() != '/') full += '/';
}

}  // namespace

bool make_full_path(const char* argument, std::string& full) {
  if (argument[0] == '/') {
    full = lexical_full_path("/", argument);
  } else {
    char directory[PATH_MAX];
    if (getcwd(directory, sizeof directory) == nullptr) return false;
    full = lexical_full_path(directory, argument);
  }
  keep_directory_end(argument, full);
  return true;
}

std::string long_name_path(const std::string& host_path) { return host_path; }

std::string shown_name(std::string_view host_path) { return std::string(host_path); }

}  // namespace tembo
