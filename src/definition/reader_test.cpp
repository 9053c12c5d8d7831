/*
 * Pins down how parse_definition_line takes one line apart: the function number, the two keys, and
 * the fault it gives where a part is missing or out of range. The cases go from accepted lines
 * through skipped comment lines to faulty ones, where the order of the parser's checks shows. The
 * last test turns to read_definition_file and a file that cannot be opened.
 */
#include "definition/reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tembo {
namespace {

// Modifier byte first, then key number: ^H is 0x10 with 8 and [BS] is 0x01 with the same 8, so the
// modifier alone tells them apart.
constexpr KeyCode key(std::uint8_t modifier, std::uint8_t number) {
  return make_key_code(modifier, number);
}

TEST(DefinitionLine, ReadsNumberAndTwoKeys) {
  const struct {
    std::string line;
    int number;
    KeyAssignment keys;
  } cases[] = {
      {" 40:\t^H\t\t[BS]\t\t; １文字削除(カーソルの左側)\n", 40, {key(0x10, 8), key(0x01, 8)}},
      {"40: ^H ^B\n", 40, {key(0x10, 8), key(0x10, 2)}},  // the line end is no part of ^B
      {"40: ^H ^B", 40, {key(0x10, 8), key(0x10, 2)}},
      {"40:^H ^B ^C ignored\n", 40, {key(0x10, 8), key(0x10, 2)}},
      {"::40:  \t ^H \t [BS];comment\n", 40, {key(0x10, 8), key(0x01, 8)}},
      {"+7: -- --\n", 7, {KEY_UNDEFINED, KEY_UNDEFINED}},
      {"224: a b\n", 224, {key(0, 1), key(0, 2)}},
      {"abc: ^A ^B\n", 0, {key(0x10, 1), key(0x10, 2)}},  // no digits: slot 0
      {"0: ^A ^B\n", 0, {key(0x10, 1), key(0x10, 2)}},
      {"12abc: AB ????\n", 12, {KEY_BAD_CHARACTER, KEY_BAD_CHARACTER}},
      {"5: a:b [x]\n", 5, {KEY_BAD_CHARACTER, key(0x01, 0)}},
      {"5: ^A ^B\r", 5, {key(0x10, 1), KEY_BAD_CHARACTER}},  // a lone CR is a byte
  };
  for (const auto& c : cases) {
    const DefinitionLine line = parse_definition_line(c.line);
    EXPECT_EQ(line.fault, LineFault::NONE) << c.line;
    EXPECT_TRUE(line.assigns) << c.line;
    EXPECT_EQ(line.number, c.number) << c.line;
    EXPECT_EQ(line.keys, c.keys) << c.line;
  }
}

TEST(DefinitionLine, SkipsCommentLines) {
  for (const char* text : {";", "; 40: ^H ^B\n", ";;;\n"}) {
    const DefinitionLine line = parse_definition_line(text);
    EXPECT_EQ(line.fault, LineFault::NONE);
    EXPECT_FALSE(line.assigns);
  }
}

// A missing key is reported before a number above 224, so "300: ^A" gives SECOND_KEY, while "225:
// ^A ^B", which has both keys, gives FUNCTION_NUMBER.
TEST(DefinitionLine, ReportsFaults) {
  const struct {
    std::string line;
    LineFault fault;
  } cases[] = {
      {"\n", LineFault::FUNCTION_NUMBER},
      {"", LineFault::FUNCTION_NUMBER},
      {":::\n", LineFault::FUNCTION_NUMBER},
      {"::;40: ^H ^B\n", LineFault::FUNCTION_NUMBER},
      {"225: ^A ^B\n", LineFault::FUNCTION_NUMBER},
      {"-1: ^A ^B\n", LineFault::FUNCTION_NUMBER},
      {"99999999999999999999: ^A ^B\n", LineFault::FUNCTION_NUMBER},
      {"-99999999999999999999: ^A ^B\n", LineFault::FUNCTION_NUMBER},
      {" \n", LineFault::FIRST_KEY},
      {"40 ^H [BS]\n", LineFault::FIRST_KEY},
      {"40:\n", LineFault::FIRST_KEY},
      {"40: \t \n", LineFault::FIRST_KEY},
      {" ; 40: ^H ^B\n", LineFault::FIRST_KEY},  // not a comment line
      {"40: ^H\n", LineFault::SECOND_KEY},
      {"40: ^H ; [BS]\n", LineFault::SECOND_KEY},
      {"300 ^A ^B\n", LineFault::FIRST_KEY},     // the missing ':' comes first
      {"300: ^A\n", LineFault::SECOND_KEY},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_definition_line(c.line).fault, c.fault) << c.line;
  }
}

TEST(DefinitionLine, ReadsLongTokensWhole) {
  const std::string token = std::string(40, '\\') + "[BS]";
  const DefinitionLine line = parse_definition_line("1: " + token + " " + token + "\n");
  // Each backslash adds 4 to the modifier, which is kept to one byte: 40 of them make 160 and [BS]
  // adds its own 1, so 161 with key number 8.
  EXPECT_EQ(line.keys.first, key(40 * 4 % 256 + 1, 8));
  EXPECT_EQ(line.keys.second, key(40 * 4 % 256 + 1, 8));
}

TEST(ReadDefinitionFile, FileThatCannotBeOpened) {
  const ResolvedPath path{"/NONEXISTENT/K.DEF", "/nonexistent/k.def"};
  KeyTable table;
  const ReadFault fault = read_definition_file(path, table);
  EXPECT_TRUE(fault.unreadable);
}

}  // namespace
}  // namespace tembo
