// Unicode characters in code page 932, for texts that come in UTF-8 or
// UTF-16 and are read as code page 932.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tembo {

// Writes the code page 932 form of `character` (one or two bytes) to `out`
// and returns its length; 0 when code page 932 has none.
std::size_t cp932_of(char32_t character, char out[2]);

// What stands in a converted text for a character that code page 932 has
// not: the geta mark, as Japanese systems write it.
inline constexpr char NO_CP932_FORM[2] = {'\x81', '\xAC'};

// How a character that code page 932 has not is written in a name.
enum class Missing { QUESTION_MARK, REFERENCE };  // "?", or "&#x1F600;" in HTML

// The user's bytes (a path, a line as read) as a code page 932 text holds
// them. On POSIX, each component (up to and with its '/') that is UTF-8 and
// not ASCII is converted to code page 932, a character that it has not
// written as `missing` says; every other byte, and on Windows every byte,
// stays as it is (names there are in the ANSI code page already).
std::string name_in_cp932(std::string_view bytes, Missing missing = Missing::QUESTION_MARK);

}  // namespace tembo
