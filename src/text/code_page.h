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

// The character set of the user's screen and editor: the locale's on POSIX
// ("EUC-JP", ...), UTF-8 also for the C and POSIX locales, which a system
// without LANG has (as Python takes them); empty where texts stay in code
// page 932 (a Shift_JIS locale; Windows, whose console takes UTF-16).
std::string locale_charset();

// `text` converted between character sets ("CP932", "UTF-8", "UTF-16" with
// its mark, a locale's); false when some character has no counterpart or
// the host converts nothing (Windows, but for a text converted to its own
// character set).
bool convert_text(std::string_view text, const std::string& to, const std::string& from, std::string& converted);

// How a character that code page 932 has not is written in a name.
enum class Missing { QUESTION_MARK, REFERENCE };  // "?", or "&#x1F600;" in HTML

// The user's bytes (a path, a line as read) as a code page 932 text holds
// them. On POSIX, each component (up to and with its '/') that is UTF-8 and
// not ASCII is converted to code page 932, a character that it has not
// written as `missing` says; every other byte, and on Windows every byte,
// stays as it is (names there are in the ANSI code page already).
std::string name_in_cp932(std::string_view bytes, Missing missing = Missing::QUESTION_MARK);

}  // namespace tembo
