/*
 * Translates key tokens to 16-bit codes and back, the modifier in the high byte and the number in
 * the low one. KEY_NAMES serves both directions: parsing searches it by name, through integers
 * packed at compile time, and formatting searches it by number. The checks rest on that pair:
 * has_notation formats a code and parses the result, key_fault combines it with is_usable_key, and
 * shown_key falls back to hexadecimal digits when the trip changes the code. Nothing here keeps
 * state between calls.
 */
#include "keys/notation.h"

#include "text/ascii.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace tembo {

namespace {

struct KeyName {
  std::string_view name;
  std::uint8_t number;
};

// Named keys, in the order they are compared. A key is written with the
// first name that carries its number, in brackets.
constexpr KeyName KEY_NAMES[] = {
    {"SPC", 32},    {"SPACE", 32},
    {"BS", 8},
    {"TAB", 9},
    {"CR", 13},     {"RET", 13},
    {"ESC", 27},
    {"F01", 33},    {"F02", 34},    {"F03", 35},    {"F04", 36},    {"F05", 37},
    {"F06", 38},    {"F07", 39},    {"F08", 40},    {"F09", 41},    {"F10", 42},
    {"VF1", 43},    {"VF2", 44},    {"VF3", 45},    {"VF4", 46},    {"VF5", 47},
    {"XFER", 96},
    {"RLUP", 97},   {"ROLLUP", 97},
    {"RLDN", 98},   {"ROLLDOWN", 98},
    {"INS", 99},
    {"DEL", 100},
    {"UP", 101},
    {"<--", 102},   {"LEFT", 102},
    {"-->", 103},   {"RIGHT", 103},
    {"DOWN", 104},
    {"CLR", 105},   {"HOME", 105},  {"HOMECLR", 105},
    {"HELP", 106},
    {"NFER", 107},
};

// Every name fits in 8 bytes: packed into an integer, a name is compared
// in one step, with its length, since a NUL byte packs like the padding.
constexpr std::size_t LONGEST_NAME = 8;
constexpr std::size_t NAME_COUNT = std::size(KEY_NAMES);


// The first character goes into the lowest byte: "BS" (0x42, 0x53) packs to 0x5342. A ninth byte
// would shift by 64, which is undefined, so lengths are checked before packing.
constexpr std::uint64_t pack_name(std::string_view name) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    packed |= std::uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
  }
  return packed;
}

// Built during compilation, where reaching the throw is an error: an overlong name added to
// KEY_NAMES stops the build.
constexpr std::array<std::uint64_t, NAME_COUNT> PACKED_NAMES = [] {
  std::array<std::uint64_t, NAME_COUNT> packed{};
  for (std::size_t i = 0; i < NAME_COUNT; ++i) {
    if (KEY_NAMES[i].name.size() > LONGEST_NAME) throw "a key name longer than 8 bytes";
    packed[i] = pack_name(KEY_NAMES[i].name);
  }
  return packed;
}();

// The named key for a name in a token, compared without case.
const KeyName* find_name(std::string_view name) {
  if (name.size() > LONGEST_NAME) return nullptr;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    packed |= std::uint64_t{static_cast<unsigned char>(ascii_upper(name[i]))} << (8 * i);
  }
  for (std::size_t i = 0; i < NAME_COUNT; ++i) {
    if (PACKED_NAMES[i] == packed && KEY_NAMES[i].name.size() == name.size()) {
      return &KEY_NAMES[i];
    }
  }
  return nullptr;
}

const KeyName* find_number(std::uint8_t number) {
  for (const KeyName& key : KEY_NAMES) {
    if (key.number == number) return &key;
  }
  return nullptr;
}

}  // namespace

// Adds up prefixes until a bracketed name or a character key ends the token. "^H" gives 0x10 and
// 'H' - '@' = 8, so 0x1008; "\[BS]" gives 0x04 + 0x01 and 8, so 0x0508.
KeyCode parse_key_notation(std::string_view token) {
  if (token.empty() || token.front() == '-') return KEY_UNDEFINED;
  std::uint8_t modifier = 0;  // prefixes add, wrapping at 256
  for (std::size_t i = 0; i < token.size(); ++i) {
    const char byte = ascii_upper(token[i]);
    // A prefix sign or '[' as the last byte is itself a character key: "^^" is CTRL with number
    // 30, 0x101E.
    const bool more = i + 1 < token.size();
    if (byte == '\\' && more) {
      modifier += KEY_FLAG_SHIFT;
    } else if (byte == '^' && more) {
      modifier += KEY_FLAG_CTRL;
    } else if (byte == '[' && more) {
      modifier += KEY_FLAG_FUNCTION;
      std::size_t start = i + 1;
      while (start < token.size() && token[start] == ']') ++start;
      std::size_t stop = start;
      while (stop < token.size() && token[stop] != ']') ++stop;
      // An empty name is in no table: number 0, the flag kept.
      std::uint8_t number = 0;
      if (const KeyName* key = find_name(token.substr(start, stop - start))) {
        number = key->number;
        // The space is stored without the function flag, so "[SPC]" gives 0x0020. format_key_code
        // therefore tests for the space before it looks at the flag.
        if (number == SPACE_NUMBER) modifier -= KEY_FLAG_FUNCTION;
      }
      return make_key_code(modifier, number);
    } else {
      // A character key: '@' to '_', and the token's last byte.
      if (byte < '@' || byte > '_' || more) return KEY_BAD_CHARACTER;
      return make_key_code(modifier, static_cast<std::uint8_t>(byte - '@'));
    }
  }
  return make_key_code(modifier, 0);  // not reached: a prefix needs a byte after it
}

// Checks the shape alone: "[XYZ]" passes, though no such name exists. The prefix loop stops before
// the last byte, so a lone "^" still counts as a character key, and the empty token fails at the
// end.
bool is_whole_notation(std::string_view token) {
  if (!token.empty() && token.front() == '-') return token == "--";
  std::size_t at = 0;
  while (at + 1 < token.size() && (token[at] == '\\' || token[at] == '^')) ++at;
  if (at + 1 < token.size() && token[at] == '[') {
    // A name of one byte at least, and the closing bracket last.
    return token.back() == ']' && token[at + 1] != ']' && token.find(']', at + 1) == token.size() - 1;
  }
  return at + 1 == token.size();
}

std::string format_key_code(KeyCode code) {
  if (code == KEY_UNDEFINED) return "--  ";
  const std::uint8_t modifier = code >> 8;
  const std::uint8_t number = code & 0xFF;
  std::string text;
  if (modifier & KEY_FLAG_SHIFT) text += '\\';
  if (modifier & KEY_FLAG_CTRL) text += '^';
  if (number == SPACE_NUMBER) {
    text += "[SPC]";
  } else if ((modifier & 0x03) == 0) {
    // A number above 32 without the function flag adds nothing: 0x1050 becomes "^", which reads
    // back as 0x001E, so has_notation turns it down.
    if (number < CHARACTER_KEY_COUNT) text += static_cast<char>('@' + number);
  } else if (const KeyName* key = find_number(number)) {
    text += '[';
    text += key->name;
    text += ']';
  } else {
    // '?' lies below '@', so the parser answers KEY_BAD_CHARACTER and a code such as 0x0101 does
    // not survive the trip.
    text += "????";
  }
  return text;
}

bool has_notation(KeyCode code) { return parse_key_notation(format_key_code(code)) == code; }

// KEY_UNDEFINED passes, since a function may go without a key. Numbers above 32 without the
// function flag pass too; key_fault then reports them as NO_NOTATION.
bool is_usable_key(KeyCode code) {
  if (code == KEY_UNDEFINED) return true;
  if (code == KEY_BAD_CHARACTER) return false;
  const std::uint8_t modifier = code >> 8;
  const std::uint8_t number = code & 0xFF;
  if (number == SPACE_NUMBER) return true;
  if (modifier & 0x03) return find_number(number) != nullptr;
  return number >= CHARACTER_KEY_COUNT || (modifier & KEY_FLAG_CTRL) != 0;
}

KeyFault key_fault(KeyCode code) {
  if (!is_usable_key(code)) {
    const bool character = code != KEY_BAD_CHARACTER && (code >> 8 & 0x03) == 0;
    return character ? KeyFault::CHARACTER_WITHOUT_CTRL : KeyFault::NO_SUCH_KEY;
  }
  return has_notation(code) ? KeyFault::NONE : KeyFault::NO_NOTATION;
}

std::string code_digits(KeyCode code) {
  return {HEX_DIGITS[code >> 12 & 0xF], HEX_DIGITS[code >> 8 & 0xF], HEX_DIGITS[code >> 4 & 0xF],
          HEX_DIGITS[code & 0xF]};
}

// 0x2008 would format as "H" and read back as 0x0008, so its digits are shown instead. The blanks
// removed are those of "--  ".
std::string shown_key(KeyCode code) {
  if (!has_notation(code)) return code_digits(code);
  std::string text = format_key_code(code);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace tembo
