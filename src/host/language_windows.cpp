#include "host/language.h"

#include <windows.h>

namespace tembo {

std::string host_language() {
  // Windows 2000 and later have a display language of their own.
  LANGID language = 0;
  using GetUserDefaultUILanguage_t = LANGID(WINAPI*)();
  if (const HMODULE kernel = GetModuleHandleA("kernel32.dll")) {
    if (const auto ui_language = reinterpret_cast<GetUserDefaultUILanguage_t>(
            reinterpret_cast<void*>(GetProcAddress(kernel, "GetUserDefaultUILanguage")))) {
      language = ui_language();
    }
  }
  if (language == 0) language = GetUserDefaultLangID();
  // Its ISO 639 code; Windows 95 has none to give.
  char code[16];
  if (GetLocaleInfoA(MAKELCID(language, SORT_DEFAULT), LOCALE_SISO639LANGNAME, code, sizeof code) > 0) return code;
  return PRIMARYLANGID(language) == LANG_JAPANESE ? "ja" : "en";
}

}  // namespace tembo
