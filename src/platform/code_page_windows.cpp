// Unicode characters in code page 932 through the host's own tables.
#include "platform/code_page.h"

#include <windows.h>

#include <string>

namespace tembo {

std::size_t cp932_of(char32_t character, char out[2]) {
  if (character < 0x80) {
    out[0] = static_cast<char>(character);
    return 1;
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
