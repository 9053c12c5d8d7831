// Paths: the resolved path that TEMBO shows, and the host spelling it opens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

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

// True for a byte that can start a Shift_JIS double-byte character.
constexpr bool is_shift_jis_lead_byte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

// True for a byte that can be the second of one.
constexpr bool is_shift_jis_second_byte(unsigned char byte) {
  return (byte >= 0x40 && byte <= 0x7E) || (byte >= 0x80 && byte <= 0xFC);
}

// True when a double-byte character starts at `at`: a lead byte with a
// valid second byte after it. Any other byte stands alone, so that a
// name in UTF-8 on POSIX (設定.SET) keeps its dot.
constexpr bool is_double_byte_at(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && is_shift_jis_lead_byte(static_cast<unsigned char>(text[at])) &&
         is_shift_jis_second_byte(static_cast<unsigned char>(text[at + 1]));
}

// Where the path's last component begins: after its last '\' or '/', never
// the second byte of a double-byte character (表 is 0x95 0x5C).
std::size_t last_component_start(std::string_view path);

// The extension of the path's last component, from its last '.' on, or the
// empty text when it has none. Both '\' and '/' end a component; the second
// byte of a double-byte character is never taken as a separator or a dot.
std::string_view path_extension(std::string_view path);

}  // namespace tembo
