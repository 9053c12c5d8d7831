// Unicode characters in code page 932 through iconv.
#include "text/code_page.h"

#include <iconv.h>
#include <langinfo.h>

#include <clocale>
#include <cstdio>

#include "text/message.h"

namespace tembo {

// Gives the number of bytes written to `out`, 1 or 2, or 0 where the character has no form; `out`
// is not ended with a NUL.
std::size_t cp932_of(char32_t character, char out[2]) {
  if (character < 0x80) {
    out[0] = static_cast<char>(character);
    return 1;
  }
  // Opened by the first character past ASCII and kept for the whole run. A failed open is kept
  // too: each later call then ends in 0 at the check below.
  static const iconv_t converter = iconv_open("CP932", "UTF-32LE");
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  // Low byte first, as UTF-32LE has it on a host of either byte order: U+3042 becomes 42 30 00 00.
  char in[4] = {static_cast<char>(character & 0xFF), static_cast<char>(character >> 8 & 0xFF),
                static_cast<char>(character >> 16 & 0xFF), static_cast<char>(character >> 24 & 0xFF)};
  char* from = in;
  std::size_t left = sizeof in;
  char* to = out;
  std::size_t room = 2;
  const bool done = iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1) && left == 0;
  // The converter is shared by all calls, so it goes back to its initial state, after a failed
  // character too.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  return done ? static_cast<std::size_t>(to - out) : 0;
}

std::string locale_charset() {
  // A program starts in the C locale; without this call nl_langinfo would tell that locale's
  // codeset, not the user's.
  setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  if (codeset.empty() || codeset == "ANSI_X3.4-1968" || codeset == "UTF-8") return "UTF-8";
  for (const char* shift_jis : {"SHIFT_JIS", "SJIS", "CP932", "WINDOWS-31J", "MS_KANJI"}) {
    if (codeset == shift_jis) return std::string();
  }
  return codeset;
}

bool convert_text(std::string_view text, const std::string& to, const std::string& from, std::string& converted) {
  const iconv_t converter = iconv_open(to.c_str(), from.c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(text);
  // Room is fixed beforehand, not grown: 3 bytes of text get 28. Text that needs more makes iconv
  // fail, and the function returns false.
  converted.assign(in.size() * 4 + 16, '\0');
  char* source = in.data();
  std::size_t left = in.size();
  char* to_byte = converted.data();
  std::size_t room = converted.size();
  // The second call, without input, writes the closing shift sequence of a stateful encoding such
  // as ISO-2022-JP. It is skipped when the text itself failed.
  const bool done = iconv(converter, &source, &left, &to_byte, &room) != static_cast<std::size_t>(-1) &&
                    iconv(converter, nullptr, nullptr, &to_byte, &room) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  // Cuts off the unused room. After a failure, `converted` holds what was written up to there.
  converted.resize(converted.size() - room);
  return done;
}

std::string name_in_cp932(std::string_view bytes, Missing missing) {
  std::string converted;
  while (!bytes.empty()) {
    // Each path component is judged by itself, so a UTF-8 folder is converted while a file name
    // after it that is not UTF-8 is copied as it is.
    const std::string_view piece = bytes.substr(0, user_piece_length(bytes));
    bytes.remove_prefix(piece.size());
    if (!is_utf8(piece)) {
      converted += piece;
      continue;
    }
    const auto* bytes_of = reinterpret_cast<const unsigned char*>(piece.data());
    for (std::size_t at = 0; at < piece.size();) {
      char32_t character = 0;
      at += utf8_character(bytes_of + at, piece.size() - at, character);  // whole: the piece is UTF-8
      char form[2];
      if (const std::size_t size = cp932_of(character, form); size != 0) {
        converted.append(form, size);
      } else if (missing == Missing::REFERENCE) {
        char reference[16];
        std::snprintf(reference, sizeof reference, "&#x%X;", static_cast<unsigned>(character));
        converted += reference;
      } else {
        converted += '?';
      }
    }
  }
  return converted;
}

}  // namespace tembo
