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

// Writes a key code as its notation, at most 8 bytes.
std::string format_key_code(KeyCode code);

}  // namespace tembo
