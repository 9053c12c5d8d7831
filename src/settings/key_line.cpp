#include "settings/key_line.h"

#include <algorithm>

#include "keys/catalogue.h"
#include "platform/dos_text.h"

namespace tembo {

namespace {

char fold(char byte) { return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte; }

// The value of a hexadecimal digit in either case, or -1 for any other byte.
int digit_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  return -1;
}

// A half of a byte: a byte that is no digit counts 0.
int half_value(char digit) { return std::max(digit_value(digit), 0); }

// The byte spelled by two digits, high half first.
int pair_value(const char* digits) { return half_value(digits[0]) << 4 | half_value(digits[1]); }

KeyCode code_at(const char* digits) {
  return make_key_code(static_cast<std::uint8_t>(pair_value(digits)),
                       static_cast<std::uint8_t>(pair_value(digits + 2)));
}

constexpr char HEX_DIGITS[] = "0123456789abcdef";

void append_code(std::string& line, KeyCode code) {
  line += HEX_DIGITS[code >> 12 & 0xF];
  line += HEX_DIGITS[code >> 8 & 0xF];
  line += HEX_DIGITS[code >> 4 & 0xF];
  line += HEX_DIGITS[code & 0xF];
}

}  // namespace

bool begins_with_key_line_tag(std::string_view line) {
  if (line.size() < KEY_LINE_TAG.size()) return false;
  for (std::size_t i = 0; i < KEY_LINE_TAG.size(); ++i) {
    if (fold(line[i]) != fold(KEY_LINE_TAG[i])) return false;
  }
  return true;
}

KeyLineScan scan_for_key_line(DosTextReader& reader, std::string_view& line) {
  std::string_view piece;
  while (reader.next_piece(SETTINGS_LINE_BUFFER - 1, piece)) {
    if (!begins_with_key_line_tag(piece)) continue;
    if (piece.back() == '\n') piece.remove_suffix(1);
    if (piece.size() != KEY_LINE_BYTES) return KeyLineScan::MALFORMED;
    line = piece;
    return KeyLineScan::FOUND;
  }
  return KeyLineScan::MISSING;
}

KeyLineSearch search_key_line(const std::string& host_path, KeyLinePlace& place) {
  DosTextReader reader;
  if (!reader.open(host_path)) return KeyLineSearch::CANNOT_OPEN;
  return search_key_line(reader, place);
}

KeyLineSearch search_key_line(DosTextReader& reader, KeyLinePlace& place) {
  std::string_view line;
  switch (scan_for_key_line(reader, line)) {
    case KeyLineScan::FOUND:
      place = {std::string(line), reader.piece_offset()};
      return KeyLineSearch::FOUND;
    case KeyLineScan::MALFORMED:
      return KeyLineSearch::MALFORMED;
    case KeyLineScan::MISSING:
      // Not read to its end: the key line may be in the part not read.
      return reader.failed() ? KeyLineSearch::CANNOT_OPEN : KeyLineSearch::MISSING;
  }
  return KeyLineSearch::MISSING;
}

void end_without_key_line(KeyLineSearch search, std::string_view shown_path) {
  if (search == KeyLineSearch::CANNOT_OPEN) end_cannot_open(shown_path);
  if (search == KeyLineSearch::MISSING) {
    end_program("\n" + user_text(shown_path) + " にはキー定義行(" + std::string(KEY_LINE_TAG) +
                    "..)がありません。\n",
                STATUS_NO_KEY_LINE);
  }
  end_program("\n「" + std::string(KEY_LINE_TAG) + "」定義行が正しくありません。\n",
              STATUS_NO_KEY_LINE);
}

KeyLinePlace locate_key_line(const ResolvedPath& path) {
  KeyLinePlace place;
  const KeyLineSearch search = search_key_line(path.host, place);
  if (search != KeyLineSearch::FOUND) end_without_key_line(search, path.shown);
  return place;
}

std::string find_key_line(const ResolvedPath& path) { return locate_key_line(path).line; }

bool is_key_line(std::string_view line) {
  if (line.size() != KEY_LINE_BYTES || line.substr(0, KEY_LINE_TAG.size()) != KEY_LINE_TAG) {
    return false;
  }
  for (char digit : line.substr(KEY_LINE_TAG.size())) {
    if (digit_value(digit) < 0) return false;
  }
  return true;
}

KeyTable decode_key_line(std::string_view key_line) {
  KeyTable table{};
  const char* digits = key_line.data() + KEY_LINE_TAG.size();
  for (int position = 0; position < POSITION_COUNT; ++position, digits += 8) {
    KeyAssignment& slot = table[entry_at_position(position).number];
    slot.first = code_at(digits);
    slot.second = code_at(digits + 4);
  }
  return table;
}

std::string encode_key_line(const KeyTable& table) {
  std::string line;
  line.reserve(KEY_LINE_BYTES);
  line += KEY_LINE_TAG;
  for (int position = 0; position < POSITION_COUNT; ++position) {
    const KeyAssignment& slot = table[entry_at_position(position).number];
    append_code(line, slot.first);
    append_code(line, slot.second);
  }
  return line;
}

}  // namespace tembo
