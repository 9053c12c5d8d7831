/*
 * Looks through a file piece by piece for the first that begins with the tag, and judges that one
 * alone: a malformed key line ends the search even if a good one follows.
 */
#include "settings/settings_file.h"

#include "io/ending.h"
#include "settings/key_line.h"

namespace tembo {

bool has_settings_extension(std::string_view path) { return upper_case_bytes(path_extension(path)) == ".SET"; }

KeyLineSearch search_key_line(DosTextReader& reader, KeyLinePlace& place) {
  std::string_view piece;
  while (reader.next_piece(SETTINGS_PIECE_BYTES, piece)) {
    if (!begins_with_key_line_tag(piece)) continue;
    if (piece.back() == '\n') piece.remove_suffix(1);
    // Only the length is checked: 1797 bytes with other characters among the digits are still
    // FOUND.
    if (piece.size() != KEY_LINE_BYTES) return KeyLineSearch::MALFORMED;
    place = {std::string(piece), reader.piece_offset()};
    return KeyLineSearch::FOUND;
  }
  // Not read to its end: the key line may be in the part not read.
  return reader.failed() ? KeyLineSearch::CANNOT_OPEN : KeyLineSearch::MISSING;
}

KeyLineSearch search_key_line(const std::string& host_path, KeyLinePlace& place) {
  DosTextReader reader;
  if (!reader.open(host_path)) return KeyLineSearch::CANNOT_OPEN;
  return search_key_line(reader, place);
}


}  // namespace tembo
