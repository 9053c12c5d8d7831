// Unicode characters in code page 932, for texts that come in UTF-8 or
// UTF-16 and are read as code page 932.
#pragma once

#include <cstddef>

namespace tembo {

// Writes the code page 932 form of `character` (one or two bytes) to `out`
// and returns its length; 0 when code page 932 has none.
std::size_t cp932_of(char32_t character, char out[2]);

// What stands in a converted text for a character that code page 932 has
// not: the geta mark, as Japanese systems write it.
inline constexpr char NO_CP932_FORM[2] = {'\x81', '\xAC'};

}  // namespace tembo
