// The key line of a settings file: the tag "キー=" and 1792 hexadecimal
// digits, eight for each catalogue position: first key, then second key,
// each as modifier byte and key number. Pure text: reading a settings file
// for it is settings_file.h's.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "keys/key_code.h"

namespace tembo {

inline constexpr std::string_view KEY_LINE_TAG = "キー=";
inline constexpr std::size_t KEY_LINE_DIGITS = 8 * FUNCTION_COUNT;
inline constexpr std::size_t KEY_LINE_BYTES = KEY_LINE_TAG.size() + KEY_LINE_DIGITS;

// True when `line` begins with the tag, letters compared without case.
bool begins_with_key_line_tag(std::string_view line);

// True for exactly the tag and KEY_LINE_DIGITS hexadecimal digits, in
// either case: a key line as a settings file must hold it.
bool is_key_line(std::string_view line);

// The key table that a key line holds; digits in either case, any other
// byte counting as 0.
KeyTable decode_key_line(std::string_view key_line);

// The key line for a table, digits in small letters; slot 0 is not used.
std::string encode_key_line(const KeyTable& table);

}  // namespace tembo
