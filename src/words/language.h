// Which language our programs' words are in: Japanese where the user's
// language is Japanese, and in the C and POSIX locales, which name none;
// English for every other language, the fallback that a reader of neither
// would pick. tembo's own words, the definition text, the operations'
// descriptions and the map page are Japanese whatever is chosen.
#pragma once

#include <string_view>

namespace tembo {

enum class Language { JAPANESE, ENGLISH };

// The settings that choose, as gettext reads them: LANGUAGE (a list split
// by ':', its first entry counting) unless the locale is C or POSIX, then
// the locale, the first set of LC_ALL, LC_MESSAGES and LANG; where none is
// set, the host's own (the user's display language on Windows, the C
// locale on POSIX).
struct LanguageSettings {
  std::string_view language;
  std::string_view lc_all;
  std::string_view lc_messages;
  std::string_view lang;
  std::string_view host;
};

Language language_of(const LanguageSettings& settings);

// The language of this run, chosen from the environment once by a main;
// Japanese until then.
void choose_language();
Language chosen_language();
void set_language(Language language);

}  // namespace tembo
