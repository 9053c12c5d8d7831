/*
 * Turns arguments into absolute paths and cuts or upper-cases paths as bytes. resolve_path derives
 * the shown spelling from the host's, so both name the same resolved path. The scans that respect
 * double-byte characters go forward from a character's start, since a byte alone does not tell
 * whether it is a second byte.
 */
#include "host/path.h"

#include "text/ascii.h"
#include "host/full_path.h"

namespace tembo {

namespace {

// Appends the components of `path` to `full`, which holds "/a/b" or "".
void append_components(std::string& full, std::string_view path) {
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view component = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    if (component.empty() || component == ".") continue;
    if (component == "..") {
      const std::size_t last = full.rfind('/');
      // "/work/sub" is cut at offset 5 to "/work"; an empty `full` stays empty, which keeps ".."
      // at the root.
      full.resize(last == std::string::npos ? 0 : last);
      continue;
    }
    full += '/';
    full += component;
  }
}

}  // namespace

std::string lexical_full_path(std::string_view current_directory,
                              std::string_view argument) {
  std::string full;
  if (argument.empty() || argument.front() != '/') {
    append_components(full, current_directory);
  }
  append_components(full, argument);
  // The root is "" until here, so that appending "a" gives "/a", not "//a".
  return full.empty() ? std::string("/") : full;
}

std::optional<ResolvedPath> resolve_path(const char* argument, Showing showing) {
  ResolvedPath path;
  // The limit applies to the resolved path: a long argument whose dots drop out may still fit.
  if (!make_full_path(argument, path.host) || path.host.size() > MAX_PATH_BYTES) {
    return std::nullopt;
  }
  path.shown = showing == Showing::TEMBO ? upper_case_bytes(path.host) : shown_name(path.host);
  return path;
}

std::string upper_case_names(std::string_view host_path) {
  std::string shown(host_path);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (is_double_byte_at(shown, i)) {
      ++i;
    } else {
      shown[i] = ascii_upper(shown[i]);
    }
  }
  return shown;
}

std::string upper_case_bytes(std::string_view text) {
  std::string upper(text);
  for (char& byte : upper) byte = ascii_upper(byte);
  return upper;
}

std::size_t last_component_start(std::string_view path) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    if (is_double_byte_at(path, i)) {
      ++i;  // the second byte belongs to the character
    } else if (path[i] == '\\' || path[i] == '/') {
      start = i + 1;
    }
  }
  return start;
}

std::string_view path_extension(std::string_view path) {
  std::size_t dot = std::string_view::npos;
  for (std::size_t i = last_component_start(path); i < path.size(); ++i) {
    if (is_double_byte_at(path, i)) {
      ++i;
    } else if (path[i] == '.') {
      // The scan goes on, so a later dot wins: "KEYS.SET.BAK" gives ".BAK".
      dot = i;
    }
  }
  return dot == std::string_view::npos ? std::string_view() : path.substr(dot);
}

}  // namespace tembo
