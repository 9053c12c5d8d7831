#include "words/language.h"

#include <cstdlib>

#include "host/language.h"

namespace tembo {

namespace {

Language chosen = Language::JAPANESE;

// A locale name that names no language: C, POSIX, C.UTF-8.
bool names_no_language(std::string_view locale) {
  return locale == "C" || locale == "POSIX" || locale.substr(0, 2) == "C.";
}

// ja, ja_JP, ja_JP.UTF-8, ja_JP.eucJP@…, and Windows' Japanese_Japan.932.
bool is_japanese(std::string_view name) {
  return name == "ja" || name.substr(0, 3) == "ja_" || name.substr(0, 3) == "ja." ||
         name.substr(0, 3) == "ja@" || name.substr(0, 8) == "Japanese";
}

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
  std::string_view name = settings.language.substr(0, settings.language.find(':'));
  if (name.empty()) name = locale;
  return is_japanese(name) ? Language::JAPANESE : Language::ENGLISH;
}

void choose_language() {
  const std::string host = host_language();
  chosen = language_of({setting("LANGUAGE"), setting("LC_ALL"), setting("LC_MESSAGES"), setting("LANG"), host});
}

Language chosen_language() { return chosen; }

void set_language(Language language) { chosen = language; }

}  // namespace tembo
