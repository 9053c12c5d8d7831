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
  return PRIMARYLANGID(language) == LANG_JAPANESE ? "ja" : "en";
}

}  // namespace tembo
