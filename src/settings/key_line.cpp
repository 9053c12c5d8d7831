/*
 * Converts between the text of a key line and a KeyTable, and tells whether a line is one.
 * Decoding and encoding both walk the catalogue positions in order and let entry_at_position pick
 * the table slot, so the two stay inverse as long as they share that mapping and the order first
 * key, second key.
 */
#include "settings/key_line.h"

#include <algorithm>

#include "keys/catalogue.h"
#include "keys/notation.h"
#include "text/ascii.h"

namespace tembo {

namespace {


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

// Four digits make one code: "1008" gives make_key_code(0x10, 8).
KeyCode code_at(const char* digits) {
  return make_key_code(static_cast<std::uint8_t>(pair_value(digits)),
                       static_cast<std::uint8_t>(pair_value(digits + 2)));
}

void append_code(std::string& line, KeyCode code) { line += code_digits(code); }

}  // namespace

bool begins_with_key_line_tag(std::string_view line) {
  if (line.size() < KEY_LINE_TAG.size()) return false;
  for (std::size_t i = 0; i < KEY_LINE_TAG.size(); ++i) {
    // The tag's second byte is 0x4C, an ASCII 'L', so folding makes 0x83 0x6C match as well.
    if (ascii_lower(line[i]) != ascii_lower(KEY_LINE_TAG[i])) return false;
  }
  return true;
}

bool is_key_line(std::string_view line) {
  // The tag is compared byte for byte here, so a line with a folded tag is refused although
  // begins_with_key_line_tag takes it.
  if (line.size() != KEY_LINE_BYTES || line.substr(0, KEY_LINE_TAG.size()) != KEY_LINE_TAG) {
    return false;
  }
  for (char digit : line.substr(KEY_LINE_TAG.size())) {
    if (digit_value(digit) < 0) return false;
  }
  return true;
}

// The length is not checked: `key_line` must hold at least KEY_LINE_BYTES bytes.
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
