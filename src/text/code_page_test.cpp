#include "text/code_page.h"

#include <gtest/gtest.h>

#include <string>

namespace tembo {
namespace {

std::string form_of(char32_t character) {
  char out[2];
  return std::string(out, cp932_of(character, out));
}

TEST(CodePage932, EachHostGivesTheSameForms) {
  const struct {
    char32_t character;
    std::string form;  // empty: none
  } cases[] = {
      {U'A', "A"},          {0x3042, "あ"},        {0xFF5E, "～"},  {0xFF9F, "ﾟ"},
      // JIS characters that code page 932 holds under other values.
      {0x00A5, "\\"},       {0x203E, "~"},         {0x301C, "～"},  {0x2212, "－"},
      {0x00AC, "¬"},
      // None: an emoji, a Korean letter, an accented letter (no best fit).
      {0x1F600, ""},        {0xD55C, ""},          {0x00E9, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(form_of(c.character), c.form) << std::hex << static_cast<unsigned>(c.character);
  }
}

}  // namespace
}  // namespace tembo
