// Paths: the resolved path that TEMBO shows, and the host spelling it opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "text/shift_jis.h"

namespace tembo {

// The longest full path TEMBO accepts: a 260-byte buffer with its terminator.
inline constexpr std::size_t MAX_PATH_BYTES = 259;

struct ResolvedPath {
  std::string shown;  // the full path as messages show it (see Showing)
  std::string host;   // the full path as the host spells it: this is opened
};

// The full path of `argument` by POSIX rules, lexically: an argument that
// starts with '/' is absolute, any other is joined to `current_directory`.
// Empty and "." components drop out; ".." removes the component before it
// and never climbs above the root. Nothing is looked up on disk.
std::string lexical_full_path(std::string_view current_directory,
                              std::string_view argument);

// How a resolved path is shown: tembo's rule upper-cases every byte 'a' to
// 'z'; the other programs leave the bytes of double-byte characters as they
// are, so that every name they show is the file's own where case does not
// matter (ビ is 0x83 0x72; upper-cased it would be リ).
enum class Showing { TEMBO, OWN_NAMES };

// The argument made absolute by the host and upper-cased for showing, or
// nothing when the host cannot make it or it is longer than MAX_PATH_BYTES.
std::optional<ResolvedPath> resolve_path(const char* argument, Showing showing = Showing::TEMBO);

// A host path as the programs other than tembo show it: as the file
// system spells it on POSIX, where case matters, so that a name shown can
// be typed again; on Windows bytes 'a' to 'z' upper-cased, as tembo shows
// them, but not inside a double-byte character.
std::string shown_name(std::string_view host_path);

// Bytes 'a' to 'z' upper-cased, but not inside a double-byte character.
std::string upper_case_names(std::string_view host_path);

// Bytes 'a' to 'z' become capitals; every other byte stays, including the
// bytes of Shift_JIS double-byte characters that happen to be small letters.
std::string upper_case_bytes(std::string_view text);

// Where the path's last component begins: after its last '\' or '/', never
// the second byte of a double-byte character (表 is 0x95 0x5C).
std::size_t last_component_start(std::string_view path);

// The extension of the path's last component, from its last '.' on, or the
// empty text when it has none. Both '\' and '/' end a component; the second
// byte of a double-byte character is never taken as a separator or a dot.
std::string_view path_extension(std::string_view path);

}  // namespace tembo
