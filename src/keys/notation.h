// Key notation: '^H', '\[BS]', '--' and the like, both ways.
#pragma once

#include <string>
#include <string_view>

#include "keys/key_code.h"

namespace tembo {

// Reads one key token of a definition line, of any length, letters in
// either case. Never fails: an unreadable token gives KEY_BAD_CHARACTER, an
// unknown bracketed name gives number 0 with KEY_FLAG_FUNCTION.
KeyCode parse_key_notation(std::string_view token);

// True when the whole token is one notation as the legend writes it, with
// nothing that the reader would pass over: "--"; prefixes, then a character
// key or a bracketed name closed by the token's last byte. ("[BS]x",
// "[BS", "---" and "[]BS]" read as keys, but are not whole.)
bool is_whole_notation(std::string_view token);

// Writes a key code as its notation, at most 8 bytes.
std::string format_key_code(KeyCode code);

// True when the code's notation reads back as the code itself: the code
// survives a trip through the definition text.
bool has_notation(KeyCode code);

// False for a key that cannot be pressed: the unreadable code, a bracketed
// name that is no key, or a character key without CTRL (character keys go
// only with CTRL).
bool is_usable_key(KeyCode code);

// Why a key cannot be given: it cannot be pressed (no key of the legend;
// a character key without CTRL), or its code would not come back through
// a definition text.
enum class KeyFault { NONE, NO_SUCH_KEY, CHARACTER_WITHOUT_CTRL, NO_NOTATION };
KeyFault key_fault(KeyCode code);

// The hexadecimal digits that the key line is written in.
inline constexpr char HEX_DIGITS[] = "0123456789abcdef";

// The four hexadecimal digits of a code, small letters, as the key line
// holds them ("2008").
std::string code_digits(KeyCode code);

// The key as a person reads it: its notation without trailing blanks, or,
// for a code that has none, its four hexadecimal digits as the key line
// holds them ("2008").
std::string shown_key(KeyCode code);

}  // namespace tembo
