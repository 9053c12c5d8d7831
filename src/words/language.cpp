#include "words/language.h"

#include <algorithm>
#include <cstdlib>

#include "text/ascii.h"

#include "host/language.h"

namespace tembo {

namespace {

Language chosen = Language::JAPANESE;

// A locale name that names no language: C, POSIX, C.UTF-8.
bool names_no_language(std::string_view locale) {
  return locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
}

// The language a name names: ja, ja_JP, ja_JP.UTF-8, ja_JP.eucJP@…;
// "japanese", which glibc takes for ja_JP.eucJP, and Windows'
// Japanese_Japan.932 in any case.
bool names_language(std::string_view name, std::string_view code, std::string_view word) {
  if (name.substr(0, code.size()) == code &&
      (name.size() == code.size() || name[code.size()] == '_' || name[code.size()] == '.' || name[code.size()] == '@')) {
    return true;
  }
  if (name.size() < word.size()) return false;
  for (std::size_t at = 0; at < word.size(); ++at) {
    if (ascii_lower(name[at]) != word[at]) return false;
  }
  return true;
}

bool is_japanese(std::string_view name) { return names_language(name, "ja", "japanese"); }
bool is_english(std::string_view name) { return names_language(name, "en", "english"); }

std::string_view setting(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

Language language_of(const LanguageSettings& settings) {
  std::string_view locale = settings.lc_all;
  if (locale.empty()) locale = settings.lc_messages;
  if (locale.empty()) locale = settings.lang;
  if (locale.empty()) locale = settings.host;
  if (locale.empty() || names_no_language(locale)) return Language::JAPANESE;
  // The first of LANGUAGE's list that the programs speak, as gettext takes
  // the first that it has words for; none: English, its fallback.
  if (!settings.language.empty()) {
    for (std::string_view list = settings.language; !list.empty();) {
      const std::size_t end = std::min(list.find(':'), list.size());
      const std::string_view name = list.substr(0, end);
      if (is_japanese(name)) return Language::JAPANESE;
      if (is_english(name)) return Language::ENGLISH;
      list.remove_prefix(std::min(end + 1, list.size()));
    }
    return Language::ENGLISH;
  }
  return is_japanese(locale) ? Language::JAPANESE : Language::ENGLISH;
}

void choose_language() {
  const std::string host = host_language();
  chosen = language_of({setting("LANGUAGE"), setting("LC_ALL"), setting("LC_MESSAGES"), setting("LANG"), host});
}

Language chosen_language() { return chosen; }

void set_language(Language language) { chosen = language; }

}  // namespace tembo
