#include "words/words.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "text/shift_jis.h"

namespace tembo {
namespace {

// The places that `language`'s words of `said` fill: each part given is
// a byte of its own, found in the sentence said.
std::set<int> places_filled(Language language, Said said) {
  const std::string said_bytes =
      say_in(language, said, {"\x01", "\x02", "\x03", "\x04", "\x05", "\x06", "\x07", "\x08", "\x09"}).bytes();
  std::set<int> places;
  for (const char byte : said_bytes) {
    if (byte >= 1 && byte <= 9) places.insert(byte);
  }
  return places;
}

TEST(Words, EverySentenceHasBothLanguagesWithTheSamePlaces) {
  ASSERT_FALSE(every_said().empty());
  for (const Said said : every_said()) {
    SCOPED_TRACE(std::string(words_of(said).english));
    EXPECT_FALSE(words_of(said).japanese.empty());
    EXPECT_FALSE(words_of(said).english.empty());
    EXPECT_EQ(places_filled(Language::JAPANESE, said), places_filled(Language::ENGLISH, said));
    // No place is left unfilled, nor written amiss ("{1 }", "{0}").
    for (const Language language : {Language::JAPANESE, Language::ENGLISH}) {
      const std::string bytes = say_in(language, said, {"a", "b", "c", "d", "e", "f", "g", "h", "i"}).bytes();
      for (std::size_t at = 0; at < bytes.size(); at += is_double_byte_at(bytes, at) ? 2 : 1) {
        EXPECT_NE(bytes[at], '{') << bytes;
      }
    }
  }
}

TEST(Words, ABraceInsideADoubleByteCharacterIsNoPlace) {
  // "＋" is 81 7B in code page 932: its second byte is '{'.
  const struct {
    const char* text;
    const char* filled;
  } cases[] = {
      {"＋1}", "＋1}"},
      {"＋{1}", "＋X"},
      {"{1}＋1}", "X＋1}"},
      {"a{1}b{2}", "aXbY"},
      {"{3}", ""},  // a place without a part says nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill_in(c.text, {"X", "Y"}).bytes(), c.filled) << c.text;
  }
}

TEST(Words, SayUsesTheChosenLanguage) {
  set_language(Language::ENGLISH);
  EXPECT_EQ(say(Said::NO_SUCH_FILE, {"/K.SET"}).bytes(), "/K.SET does not exist.");
  set_language(Language::JAPANESE);
  EXPECT_EQ(say(Said::NO_SUCH_FILE, {"/K.SET"}).bytes(), "/K.SET は存在しません。");
}

}  // namespace
}  // namespace tembo
