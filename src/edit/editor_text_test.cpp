#include "edit/editor_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tembo {
namespace {

std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// UTF-16 bytes with the mark, little-endian or big-endian.
std::string utf16(std::u16string_view text, bool little) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

const std::string MARK = "\xEF\xBB\xBF";
// One kept text in each form: "; キー", then a line of operation 40.
const std::string IN_CP932 = "; キー\r\n 40:\t^Q\t[BS]\r\n";
const std::string IN_UTF8 = utf8(u8"; キー\r\n 40:\t^Q\t[BS]\r\n");
const std::string IN_EUC_JP = "; \xA5\xAD\xA1\xBC\r\n 40:\t^Q\t[BS]\r\n";
const std::u16string IN_UTF16 = u"; キー\r\n 40:\t^Q\t[BS]\r\n";

// A text that an earlier edit kept, in each form it may have, as the
// editor is given it, and as it is then applied (readable_text of what the
// editor saved, here the text unchanged): a text given in the editor's
// character set comes back as UTF-8 with its mark; one given as it is stays
// so, and is read by its mark.
TEST(KeptTextForEditor, IsGivenInTheEditorsCharacterSetWhateverItWasKeptIn) {
  const struct {
    const char* name;
    std::string kept;
    std::string charset;  // the locale's
    std::string given;
    std::string given_charset;
    std::string applied;
  } cases[] = {
      // Where the locale's character set is code page 932 (and on
      // Windows), every kept text goes to the editor as it is.
      {"code page 932, no conversion", IN_CP932, "", IN_CP932, "", IN_CP932},
      {"UTF-8 with its mark, no conversion", MARK + IN_UTF8, "", MARK + IN_UTF8, "", MARK + IN_UTF8},
      {"UTF-16BE, no conversion", utf16(IN_UTF16, false), "", utf16(IN_UTF16, false), "", utf16(IN_UTF16, false)},
#ifndef _WIN32
      {"code page 932 to UTF-8", IN_CP932, "UTF-8", IN_UTF8, "UTF-8", MARK + IN_UTF8},
      {"UTF-8 with its mark to UTF-8", MARK + IN_UTF8, "UTF-8", IN_UTF8, "UTF-8", MARK + IN_UTF8},
      {"UTF-8 without a mark, as a UTF-8 editor left it", IN_UTF8, "UTF-8", IN_UTF8, "UTF-8", MARK + IN_UTF8},
      {"UTF-16LE to UTF-8", utf16(IN_UTF16, true), "UTF-8", IN_UTF8, "UTF-8", MARK + IN_UTF8},
      {"UTF-16BE to UTF-8", utf16(IN_UTF16, false), "UTF-8", IN_UTF8, "UTF-8", MARK + IN_UTF8},
      {"code page 932 to EUC-JP", IN_CP932, "EUC-JP", IN_EUC_JP, "EUC-JP", MARK + IN_UTF8},
      {"UTF-8 with its mark to EUC-JP", MARK + IN_UTF8, "EUC-JP", IN_EUC_JP, "EUC-JP", MARK + IN_UTF8},
      {"UTF-16BE to EUC-JP", utf16(IN_UTF16, false), "EUC-JP", IN_EUC_JP, "EUC-JP", MARK + IN_UTF8},
      // Its EUC-JP bytes would read as code page 932 too (half-width kana).
      {"EUC-JP, as an EUC-JP editor left it", IN_EUC_JP, "EUC-JP", IN_EUC_JP, "EUC-JP", MARK + IN_UTF8},
      // A character that the editor's character set has not: the text as
      // it is, read by its mark.
      {"an emoji that EUC-JP has not", MARK + utf8(u8"; 😀\r\n"), "EUC-JP", MARK + utf8(u8"; 😀\r\n"), "",
       MARK + utf8(u8"; 😀\r\n")},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const EditorText given = kept_text_for_editor(c.kept, c.charset);
    EXPECT_EQ(given.bytes, c.given);
    EXPECT_EQ(given.charset, c.given_charset);
    EXPECT_EQ(readable_text(given.bytes, given.charset), c.applied);
  }
#ifndef _WIN32
  // Saved in code page 932 by an editor given EUC-JP or UTF-8: read as it is.
  EXPECT_EQ(readable_text(IN_CP932, "EUC-JP"), IN_CP932);
  EXPECT_EQ(readable_text(IN_CP932, "UTF-8"), IN_CP932);
#endif
}

}  // namespace
}  // namespace tembo
