// The key line of a settings file: the tag "キー=" and 1792 hexadecimal
// digits, eight for each catalogue position: first key, then second key,
// each as modifier byte and key number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "keys/key_code.h"
#include "platform/dos_text.h"
#include "platform/path.h"

namespace tembo {

inline constexpr std::string_view KEY_LINE_TAG = "キー=";
inline constexpr std::size_t KEY_LINE_DIGITS = 8 * FUNCTION_COUNT;
inline constexpr std::size_t KEY_LINE_BYTES = KEY_LINE_TAG.size() + KEY_LINE_DIGITS;
// Settings files are read through a line buffer of this size.
inline constexpr std::size_t SETTINGS_LINE_BUFFER = 1800;

// True when `line` begins with the tag, letters compared without case.
bool begins_with_key_line_tag(std::string_view line);

enum class KeyLineScan { FOUND, MISSING, MALFORMED };

// Reads pieces of a settings file, SETTINGS_LINE_BUFFER - 1 bytes at most,
// up to the first that begins with the tag, and reads no further. When that
// line, without its line end, is KEY_LINE_BYTES long it is FOUND and `line`
// shows it, until the reader's next read.
KeyLineScan scan_for_key_line(DosTextReader& reader, std::string_view& line);

// The first key line of the settings file, without its line end, exactly
// KEY_LINE_BYTES long. Ends the program when the file cannot be opened
// (status 255) or has no usable key line (status 1).
std::string find_key_line(const ResolvedPath& path);

struct KeyLinePlace {
  std::string line;          // as find_key_line gives it
  std::uint64_t offset = 0;  // where its bytes begin in the file
};

// How looking for the key line of a settings file ended.
enum class KeyLineSearch { FOUND, CANNOT_OPEN, MISSING, MALFORMED };

// Looks for the key line, and closes the file again, whatever it finds.
// A read error before the key line counts as CANNOT_OPEN.
KeyLineSearch search_key_line(const std::string& host_path, KeyLinePlace& place);
// The same in a file that `reader` has open, from where it stands.
KeyLineSearch search_key_line(DosTextReader& reader, KeyLinePlace& place);

// Ends the program for a search that found no usable key line: status 255
// for a file that cannot be read, 1 for a missing or malformed key line.
[[noreturn]] void end_without_key_line(KeyLineSearch search, std::string_view shown_path);

// find_key_line, and where in the file the key line stands.
KeyLinePlace locate_key_line(const ResolvedPath& path);

// True for exactly the tag and KEY_LINE_DIGITS hexadecimal digits, in
// either case: a key line as a settings file must hold it.
bool is_key_line(std::string_view line);

// The key table that a key line holds; digits in either case, any other
// byte counting as 0.
KeyTable decode_key_line(std::string_view key_line);

// The key line for a table, digits in small letters; slot 0 is not used.
std::string encode_key_line(const KeyTable& table);

}  // namespace tembo
