/*
 * Checks the key notation in both directions and the judgements made about codes. The first test
 * holds tokens in the exact form the writer uses, so each row is tried both ways; the next two
 * cover what only the reader accepts and what the writer does with codes of unusual bits. The
 * fourth sets has_notation, is_usable_key and shown_key side by side for the same codes. The last
 * guards the character set that the string literals are compiled in.
 */
#include "keys/notation.h"

#include <gtest/gtest.h>

#include <string>

namespace tembo {
namespace {

// Modifier first, then number: key(0x14, 26) is 0x141A, SHIFT and CTRL with Z.
constexpr KeyCode key(std::uint8_t modifier, std::uint8_t number) {
  return make_key_code(modifier, number);
}

// Only the spelling that the writer prefers can stand here; [RET] would read correctly but come
// back as [CR].
TEST(KeyNotation, ReadsAndWritesBothWays) {
  // Each token reads as the code, and the code is written as the token.
  const struct {
    const char* token;
    KeyCode code;
  } cases[] = {
      {"^H", key(0x10, 8)},      {"A", key(0, 1)},          {"@", key(0, 0)},
      {"_", key(0, 31)},         {"^_", key(0x10, 31)},     {"\\^Z", key(0x14, 26)},
      {"[BS]", key(0x01, 8)},    {"\\[BS]", key(0x05, 8)},  {"^[BS]", key(0x11, 8)},
      {"\\^[BS]", key(0x15, 8)}, {"[SPC]", key(0, 32)},     {"\\[SPC]", key(0x04, 32)},
      {"[TAB]", key(0x01, 9)},   {"[CR]", key(0x01, 13)},   {"[ESC]", key(0x01, 27)},
      {"[F01]", key(0x01, 33)},  {"[F10]", key(0x01, 42)},  {"[VF1]", key(0x01, 43)},
      {"[VF5]", key(0x01, 47)},  {"[XFER]", key(0x01, 96)}, {"[RLUP]", key(0x01, 97)},
      {"[RLDN]", key(0x01, 98)}, {"[INS]", key(0x01, 99)},  {"[DEL]", key(0x01, 100)},
      {"[UP]", key(0x01, 101)},  {"[<--]", key(0x01, 102)}, {"[-->]", key(0x01, 103)},
      {"[DOWN]", key(0x01, 104)}, {"[CLR]", key(0x01, 105)}, {"[HELP]", key(0x01, 106)},
      {"[NFER]", key(0x01, 107)}, {"^[", key(0x10, 27)},
      {"\\^????", KEY_BAD_CHARACTER},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_key_notation(c.token), c.code) << c.token;
    EXPECT_EQ(format_key_code(c.code), c.token) << c.token;
  }
  // The two trailing blanks belong to the written form; shown_key is what takes them off.
  EXPECT_EQ(format_key_code(KEY_UNDEFINED), "--  ");
}

// Read in one direction only, since the writer would give another spelling or none: "^a" comes
// back as "^A", "[left]" as "[<--]".
TEST(KeyNotation, ReadsOtherSpellings) {
  const struct {
    // A std::string and not a char pointer, because one token holds a NUL byte that would
    // otherwise end it early.
    std::string token;
    KeyCode code;
  } cases[] = {
      {"^a", key(0x10, 1)},        {"^\\[BS]", key(0x15, 8)},   {"[space]", key(0, 32)},
      {"[Spc]", key(0, 32)},       {"[RET]", key(0x01, 13)},    {"[ROLLUP]", key(0x01, 97)},
      {"[ROLLDOWN]", key(0x01, 98)}, {"[left]", key(0x01, 102)}, {"[RIGHT]", key(0x01, 103)},
      {"[HOME]", key(0x01, 105)},  {"[HOMECLR]", key(0x01, 105)},
      {"[F1]", key(0x01, 0)},      {"[BS]xyz", key(0x01, 8)},   {"[BS", key(0x01, 8)},
      {"[]]BS]", key(0x01, 8)},    // ']' right after '[' is skipped
      {"\\", key(0, 28)},          {"^", key(0, 30)},           {"[", key(0, 27)},
      {"\\\\A", key(0x08, 1)},     {"^^^^^^^^^^^^^^^^A", key(0x00, 1)},  // 16 x 0x10 wraps
      {"--", KEY_UNDEFINED},       {"-", KEY_UNDEFINED},        {"-X", KEY_UNDEFINED},
      {"", KEY_UNDEFINED},
      {"AB", KEY_BAD_CHARACTER},   {"1", KEY_BAD_CHARACTER},    {"@[BS]", KEY_BAD_CHARACTER},
      {"????", KEY_BAD_CHARACTER}, {"`", KEY_BAD_CHARACTER},    {"^H\n", KEY_BAD_CHARACTER},
      {std::string("[BS\0]", 5), key(0x01, 0)}, {"[ROLLDOWNX]", key(0x01, 0)},
      {"[]", key(0x01, 0)},        {"[]]]", key(0x01, 0)},      {"^[]", key(0x11, 0)},
      // Long tokens are read whole.
      {std::string(30, '\\') + "[BS]", key(30 * 0x04 % 256 + 1, 8)},
      {"[" + std::string(40, 'X') + "]", key(0x01, 0)},
      {std::string(25, '^') + "Q", key(25 * 0x10 % 256, 17)},
  };
  // The computed rows follow the wrap at 256: 30 backslashes give 120, plus 1 for the bracket, so
  // 0x79; 25 carets give 400, which leaves 0x90.
  for (const auto& c : cases) {
    EXPECT_EQ(parse_key_notation(c.token), c.code) << c.token;
  }
}

// The writer must give some text for any 16 bits. Bit 0x02 counts as a named key just as 0x01
// does, while bits such as 0x08 and 0xE0 leave no trace: 0xE8 with 3 is a plain "C".
TEST(KeyNotation, WritesCodesTheReaderNeverMakes) {
  const struct {
    KeyCode code;
    const char* text;
  } cases[] = {
      {key(0x01, 32), "[SPC]"},   {key(0x13, 32), "^[SPC]"},  {key(0x02, 8), "[BS]"},
      {key(0x01, 200), "????"},   {key(0x15, 0), "\\^????"},  {key(0, 64), ""},
      {key(0x10, 64), "^"},       {key(0x14, 255), "\\^"},    {key(0x08, 1), "A"},
      {key(0xE8, 3), "C"},        {key(0xFF, 9), "\\^[TAB]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(format_key_code(c.code), c.text) << std::hex << c.code;
    // Holds the writer to the limit of 8 bytes that its header promises.
    EXPECT_LE(format_key_code(c.code).size(), 8u);
  }
}

// Having a notation and being usable are independent, and all four combinations appear: ^H has
// both, 0x0120 is only usable, "@" alone only has a notation, 0x2008 has neither.
TEST(KeyCodes, NotationUsabilityAndHowTheyAreShown) {
  const struct {
    KeyCode code;
    bool has_notation;
    bool usable;
    const char* shown;
  } cases[] = {
      {KEY_UNDEFINED, true, true, "--"},
      {key(0x10, 8), true, true, "^H"},
      {key(0x14, 0), true, true, "\\^@"},
      {key(0x01, 8), true, true, "[BS]"},
      {key(0x15, 107), true, true, "\\^[NFER]"},
      {key(0x00, 32), true, true, "[SPC]"},
      {key(0x01, 32), false, true, "0120"},   // written [SPC], read back without the flag
      {key(0x00, 0), true, false, "@"},       // a character key alone
      {key(0x04, 1), true, false, "\\A"},    // with SHIFT only
      {key(0x20, 8), false, false, "2008"},   // read back as H
      {key(0x08, 1), false, false, "0801"},
      {KEY_BAD_CHARACTER, true, false, "\\^????"},
      {key(0x01, 0), false, false, "0100"},   // "????": a name that is no key
      {key(0x01, 200), false, false, "01c8"},
      {key(0x00, 64), false, true, "0040"},   // written as nothing
  };
  for (const auto& c : cases) {
    EXPECT_EQ(has_notation(c.code), c.has_notation) << std::hex << c.code;
    EXPECT_EQ(is_usable_key(c.code), c.usable) << std::hex << c.code;
    // The hexadecimal digits are expected exactly in the rows where has_notation is false.
    EXPECT_EQ(shown_key(c.code), c.shown) << std::hex << c.code;
  }
}

// The catalogue's Japanese texts are plain literals, so their bytes depend on how the compiler
// encodes them. In code page 932 these three characters take 2, 2 and 1 bytes; a build with UTF-8
// literals would give 9 bytes and fail here.
TEST(ExecutionCharacterSet, IsCodePage932) {
  EXPECT_EQ(std::string("～―ｱ"), "\x81\x60\x81\x5C\xB1");
}

}  // namespace
}  // namespace tembo
