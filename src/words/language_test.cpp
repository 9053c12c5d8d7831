/*
 * Checks how language_of picks Japanese or English from the five settings. Each case hands the
 * settings over directly, so neither the environment nor the language chosen for the run is read
 * or changed, and the cases can stand in any order.
 */
#include "words/language.h"

#include <gtest/gtest.h>

namespace tembo {
namespace {

// The table covers the order of the locale variables, the list in LANGUAGE, the locales that name
// no language, and the forms a name can take. With "fr:ja:en" and an English LANG, "fr" is passed
// over and "ja" decides, before "en" is reached.
TEST(Language, ChosenAsGettextReadsTheSettings) {
  constexpr Language JA = Language::JAPANESE, EN = Language::ENGLISH;
  // Settings are given by position: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, host. An empty string
  // counts as not set.
  const struct {
    const char* why;
    LanguageSettings settings;
    Language language;
  } cases[] = {
      {"nothing set, POSIX: the C locale", {}, JA},
      {"C", {"", "", "", "C", ""}, JA},
      {"POSIX", {"", "", "", "POSIX", ""}, JA},
      {"C.UTF-8", {"", "", "", "C.UTF-8", ""}, JA},
      {"Japanese", {"", "", "", "ja_JP.UTF-8", ""}, JA},
      {"Japanese in EUC-JP", {"", "", "", "ja_JP.eucJP", ""}, JA},
      {"just ja", {"", "", "", "ja", ""}, JA},
      {"English", {"", "", "", "en_US.UTF-8", ""}, EN},
      {"any other language", {"", "", "", "de_DE.UTF-8", ""}, EN},
      {"jam is no Japanese", {"", "", "", "jam_JM", ""}, EN},
      {"LC_ALL before LC_MESSAGES before LANG", {"", "en_GB.UTF-8", "ja_JP.UTF-8", "ja_JP.UTF-8", ""}, EN},
      {"LC_MESSAGES before LANG", {"", "", "ja_JP.UTF-8", "en_US.UTF-8", ""}, JA},
      {"LC_ALL=C over a Japanese LANG is C", {"", "C", "", "en_US.UTF-8", ""}, JA},
      {"LANGUAGE's first entry", {"en:ja", "", "", "ja_JP.UTF-8", ""}, EN},
      {"LANGUAGE's first entry, Japanese", {"ja:en", "", "", "en_US.UTF-8", ""}, JA},
      {"LANGUAGE: the first that the programs speak", {"fr:ja:en", "", "", "en_US.UTF-8", ""}, JA},
      {"LANGUAGE naming none that they speak: English", {"fr:de", "", "", "ja_JP.UTF-8", ""}, EN},
      {"LANGUAGE with a locale's name", {"ja_JP.UTF-8", "", "", "de_DE.UTF-8", ""}, JA},
      {"glibc's alias japanese", {"", "", "", "japanese", ""}, JA},
      {"japanese.euc", {"", "", "", "japanese.euc", ""}, JA},
      {"LANGUAGE is passed over in the C locale", {"en", "", "", "C", ""}, JA},
      {"LANGUAGE is passed over with no locale", {"en", "", "", "", ""}, JA},
      {"Windows: the display language where no setting is", {"", "", "", "", "en"}, EN},
      {"Windows: Japanese display language", {"", "", "", "", "ja"}, JA},
      {"Windows: a setting goes first", {"", "", "C", "", "en"}, JA},
      {"Windows' own locale names", {"", "", "", "Japanese_Japan.932", ""}, JA},
  };
  // `why` is printed on a failure, as the values alone would not tell which case it was.
  for (const auto& c : cases) EXPECT_EQ(language_of(c.settings), c.language) << c.why;
}

}  // namespace
}  // namespace tembo
