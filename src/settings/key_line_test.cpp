/*
 * Tests the key line as text, from tag to table and back, and the search for it in a file. Lines
 * are built from zeros with one group of eight digits set, so that a wrong position or byte order
 * shows up as a wrong slot or a shifted group. The search tests write real scratch files and
 * compare the line found.
 */
#include "settings/key_line.h"
#include "settings/settings_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "keys/catalogue.h"
#include "scratch_file.h"

namespace tembo {
namespace {

const std::string TAG(KEY_LINE_TAG);

// `group` must be eight digits long, or the line changes its length; position 8 covers digits 64
// to 71.
std::string line_with_group(int position, const std::string& group) {
  std::string digits(KEY_LINE_DIGITS, '0');
  digits.replace(8 * position, 8, group);
  return TAG + digits;
}

TEST(KeyLineTag, IsFiveBytesComparedWithoutCase) {
  EXPECT_EQ(TAG, "\x83\x4C\x81\x5B\x3D");
  EXPECT_TRUE(begins_with_key_line_tag("\x83\x4C\x81\x5B\x3D" "0000"));
  EXPECT_TRUE(begins_with_key_line_tag("\x83\x6C\x81\x5B\x3D"));  // 'L' folded to 'l'
  EXPECT_FALSE(begins_with_key_line_tag("\x83\x4C\x81\x5B"));
  EXPECT_FALSE(begins_with_key_line_tag("\x83\x4C\x81\x5B:"));
  EXPECT_FALSE(begins_with_key_line_tag(" \x83\x4C\x81\x5B\x3D"));
}

TEST(DecodeKeyLine, ReadsEachGroupByPosition) {
  // Positions 0 and 223 are the two ends of the line.
  const struct {
    int position;
    const char* group;
    KeyAssignment keys;
  } cases[] = {
      {0, "10080108", {make_key_code(0x10, 8), make_key_code(0x01, 8)}},
      {8, "1G2z0000", {make_key_code(0x10, 0x20), 0}},  // non-hex digits count 0
      {33, "FFFFfffe", {KEY_UNDEFINED, KEY_BAD_CHARACTER}},
      {223, "aBcDeF01", {0xABCD, 0xEF01}},
  };
  for (const auto& c : cases) {
    const KeyTable table = decode_key_line(line_with_group(c.position, c.group));
    const int number = entry_at_position(c.position).number;
    EXPECT_EQ(table[number], c.keys) << c.group;
    EXPECT_EQ(table[0], KeyAssignment{});
  }
}

TEST(EncodeKeyLine, LaysOutTheTableByPosition) {
  KeyTable table{};
  EXPECT_EQ(encode_key_line(table), TAG + std::string(KEY_LINE_DIGITS, '0'));

  table[0] = {0x1111, 0x1111};  // never written
  // Slots are numbered differently from positions: slot 40 is written at position 0, slot 1 at
  // position 8.
  table[40] = {make_key_code(0x10, 8), make_key_code(0x01, 8)};
  table[1] = {KEY_UNDEFINED, 0x00AB};
  table[224] = {0x0102, 0x0304};
  std::string expected = TAG + std::string(KEY_LINE_DIGITS, '0');
  expected.replace(5 + 0, 8, "10080108");
  expected.replace(5 + 8 * 8, 8, "ffff00ab");
  // The last group begins at byte 5 + 1784 = 1789 and ends with the line at 1797.
  expected.replace(5 + 8 * 223, 8, "01020304");
  EXPECT_EQ(encode_key_line(table), expected);
}

TEST(KeyLine, DecodingAndEncodingGivesTheDigitsInSmallLetters) {
  std::string digits;
  // 7 and 22 have no common factor, so the index runs 0, 7, 14, 21, 6 and so on through all 22
  // digits before it repeats.
  for (std::size_t i = 0; i < KEY_LINE_DIGITS; ++i) digits += "0123456789ABCDEFabcdef"[i * 7 % 22];
  std::string lower = digits;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(encode_key_line(decode_key_line(TAG + digits)), TAG + lower);
}

// The key line found in a scratch settings file.
std::string key_line_of(const std::string& bytes) {
  const ScratchFile file(bytes);
  KeyLinePlace place;
  EXPECT_EQ(search_key_line(file.path(), place), KeyLineSearch::FOUND);
  return place.line;
}

TEST(FindKeyLine, TakesTheFirstKeyLine) {
  const std::string first = line_with_group(0, "10080108");
  const std::string second = line_with_group(1, "12345678");
  // Only the second byte differs from `first`; the line must come back as the file spells it, not
  // with the tag restored.
  const std::string folded = "\x83\x6C" + first.substr(2);
  EXPECT_EQ(key_line_of("[ATOK]\r\n" + first + "\r\n" + second + "\r\n"), first);
  EXPECT_EQ(key_line_of(first), first);  // last line, no line end
  EXPECT_EQ(key_line_of("a=b\n" + folded + "\n"), folded);
  // The 3000 bytes exceed one piece, so the search must pass over several; 0x1A ends the text, or
  // "junk" would make the line too long.
  EXPECT_EQ(key_line_of(std::string(3000, 'x') + "\n" + first + "\x1A" "junk"), first);
}

}  // namespace
}  // namespace tembo
