// Finding the key line in a settings file, as the DOS programs read it:
// lines of at most SETTINGS_PIECE_BYTES, up to the first that
// begins with the tag.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "io/dos_reader.h"
#include "host/path.h"

namespace tembo {

// Settings files are read through a line buffer of 1800 bytes, one of
// them for its terminator: a piece of a line is at most this long.
inline constexpr std::size_t SETTINGS_PIECE_BYTES = 1800 - 1;

struct KeyLinePlace {
  std::string line;          // without its line end, exactly KEY_LINE_BYTES
  std::uint64_t offset = 0;  // where its bytes begin in the file
};

// How looking for the key line ended.
enum class KeyLineSearch { FOUND, CANNOT_OPEN, MISSING, MALFORMED };

// True when the last component of `path` ends in .SET, in any case: a
// settings file by its name.
bool has_settings_extension(std::string_view path);

// Reads pieces from where `reader` stands up to the first that begins with
// the tag, and no further: FOUND when that line, without its line end, is
// KEY_LINE_BYTES long. A read error before it counts as CANNOT_OPEN.
KeyLineSearch search_key_line(DosTextReader& reader, KeyLinePlace& place);
// The same in the file at `host_path`, closed again whatever it finds.
KeyLineSearch search_key_line(const std::string& host_path, KeyLinePlace& place);

}  // namespace tembo
