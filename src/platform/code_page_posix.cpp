// Unicode characters in code page 932 through iconv.
#include "platform/code_page.h"

#include <iconv.h>

namespace tembo {

std::size_t cp932_of(char32_t character, char out[2]) {
  if (character < 0x80) {
    out[0] = static_cast<char>(character);
    return 1;
  }
  // Opened on the first call that needs it and kept for later ones; if that fails, each character
  // past ASCII has no form.
  static const iconv_t converter = iconv_open("CP932", "UTF-32LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  // Lowest byte first, to match UTF-32LE whatever the host's byte order.
  char in[4] = {static_cast<char>(character & 0xFF), static_cast<char>(character >> 8 & 0xFF),
                static_cast<char>(character >> 16 & 0xFF), static_cast<char>(character >> 24 & 0xFF)};
  char* from = in;
  std::size_t left = sizeof in;
  char* to = out;
  std::size_t room = 2;
  const bool done = iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0;
  // Resets the shared converter, so a failed conversion leaves no state for the next.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  return done ? static_cast<std::size_t>(to - out) : 0;
}

}  // namespace tembo
