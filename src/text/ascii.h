// ASCII letters, whose case folds; every other byte, the bytes of
// Shift_JIS characters too, stays as it is.
#pragma once

namespace tembo {

constexpr char ascii_upper(char byte) { return byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte; }
constexpr char ascii_lower(char byte) { return byte >= 'A' && byte <= 'Z' ? byte - 'A' + 'a' : byte; }
constexpr bool is_ascii_lower(char byte) { return byte >= 'a' && byte <= 'z'; }

}  // namespace tembo
