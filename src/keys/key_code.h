// Key codes: a modifier byte over a key number.
#pragma once

#include <array>
#include <cstdint>

namespace tembo {

using KeyCode = std::uint16_t;

inline constexpr std::uint8_t KEY_FLAG_FUNCTION = 0x01;  // a named key: [BS]
inline constexpr std::uint8_t KEY_FLAG_SHIFT = 0x04;     // written '\'
inline constexpr std::uint8_t KEY_FLAG_CTRL = 0x10;      // written '^'

// Key numbers: the character keys '@' to '_' are 0 to 31, the space 32.
inline constexpr std::uint8_t CHARACTER_KEY_COUNT = 32;
inline constexpr std::uint8_t SPACE_NUMBER = 32;

inline constexpr KeyCode KEY_UNDEFINED = 0xFFFF;      // no key: "--"
inline constexpr KeyCode KEY_BAD_CHARACTER = 0xFFFE;  // an unreadable token

inline constexpr KeyCode make_key_code(std::uint8_t modifier, std::uint8_t number) {
  return static_cast<KeyCode>(modifier << 8 | number);
}

struct KeyAssignment {
  KeyCode first = 0;
  KeyCode second = 0;
  friend bool operator==(const KeyAssignment&, const KeyAssignment&) = default;
};

// Function numbers run from 1 to FUNCTION_COUNT; slot 0 exists, and is
// never written out.
inline constexpr int FUNCTION_COUNT = 224;
using KeyTable = std::array<KeyAssignment, FUNCTION_COUNT + 1>;

}  // namespace tembo
