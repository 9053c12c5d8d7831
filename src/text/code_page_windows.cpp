// Unicode characters in code page 932 through the host's own tables.
#include "text/code_page.h"

#include <windows.h>

#include <string>

namespace tembo {

namespace {

// The characters of JIS X 0208 and JIS X 0201 that code page 932 holds
// under other Unicode values: text from a JIS or EUC-JP source (or typed
// as ¥) reads as on POSIX, whose iconv maps them so.
struct JisForm {
  char32_t character;
  const char* bytes;
};
constexpr JisForm JIS_FORMS[] = {
    {0x00A2, "\x81\x91"}, {0x00A3, "\x81\x92"}, {0x00A5, "\x5C"},     {0x00AC, "\x81\xCA"},
    {0x2014, "\x81\x5C"}, {0x2016, "\x81\x61"}, {0x203E, "\x7E"},     {0x2212, "\x81\x7C"},
    {0x301C, "\x81\x60"},
};

}  // namespace

std::size_t cp932_of(char32_t character, char out[2]) {
  if (character < 0x80) {
    out[0] = static_cast<char>(character);
    return 1;
  }
  for (const JisForm& form : JIS_FORMS) {
    if (form.character == character) {
      const std::size_t length = form.bytes[1] == '\0' ? 1 : 2;
      out[0] = form.bytes[0];
      if (length == 2) out[1] = form.bytes[1];
      return length;
    }
  }
  if (character > 0xFFFF) return 0;  // no character past the BMP is in code page 932
  const wchar_t wide = static_cast<wchar_t>(character);
  // No best fit ('é' is no 'e'); Windows 95 to Me know no such flag.
  BOOL defaulted = FALSE;
  int length = WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, &wide, 1, out, 2, nullptr, &defaulted);
  if (length == 0 && GetLastError() == ERROR_INVALID_FLAGS) {
    length = WideCharToMultiByte(932, 0, &wide, 1, out, 2, nullptr, &defaulted);
  }
  return length > 0 && !defaulted ? static_cast<std::size_t>(length) : 0;
}

std::string locale_charset() { return std::string(); }

bool convert_text(std::string_view text, const std::string& to, const std::string& from, std::string& converted) {
  converted = text;
  return to == from;
}

std::string name_in_cp932(std::string_view bytes, Missing) { return std::string(bytes); }

}  // namespace tembo
