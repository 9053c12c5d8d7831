// The byte classes of Shift_JIS (code page 932): which bytes start a
// double-byte character, and which can follow.
#pragma once

#include <cstddef>
#include <string_view>

namespace tembo {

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

}  // namespace tembo
