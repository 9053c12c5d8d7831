/*
 * Checks the catalogue against a second copy of the key line's order and against values written
 * out by hand. key_line_order expands that copy for the tests that walk all 224 positions; the
 * others pick single numbers, mostly at borders where a digit count or a group changes. A change
 * to the order in the catalogue therefore has to be made here as well.
 */
#include "keys/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <cstdio>
#include <string>
#include <vector>

namespace tembo {
namespace {

// The key line's order, as the settings file lays it out: the function
// numbers of positions 0, 1, 2, ... in runs (a, b means a to b).
constexpr int KEY_LINE_RUNS[][2] = {
    {40, 45}, {9, 10}, {1, 2}, {33, 33}, {7, 7}, {3, 6}, {81, 81}, {12, 21}, {32, 32},
    {53, 53}, {34, 34}, {39, 39}, {69, 69}, {68, 68}, {139, 139}, {72, 74}, {80, 80},
    {87, 89}, {102, 107}, {11, 11}, {35, 38}, {61, 66}, {70, 70}, {46, 50}, {140, 140},
    {67, 67}, {141, 141}, {90, 94}, {142, 142}, {97, 101}, {71, 71}, {143, 143}, {75, 79},
    {144, 145}, {86, 86}, {85, 85}, {146, 146}, {84, 84}, {147, 147}, {122, 122}, {121, 121},
    {148, 148}, {117, 118}, {149, 149}, {119, 120}, {123, 123}, {150, 150}, {83, 83}, {82, 82},
    {151, 152}, {95, 95}, {153, 154}, {108, 116}, {155, 160}, {8, 8}, {161, 173}, {51, 52},
    {174, 177}, {96, 96}, {22, 31}, {178, 190}, {54, 60}, {191, 208}, {124, 128}, {209, 218},
    {129, 138}, {219, 224},
};

// Both ends of a run are included, so the index in the result is the position: {40, 45} gives
// indexes 0 to 5.
std::vector<int> key_line_order() {
  std::vector<int> numbers;
  for (const auto& run : KEY_LINE_RUNS) {
    for (int number = run[0]; number <= run[1]; ++number) numbers.push_back(number);
  }
  return numbers;
}

// Follows each position to its number and back again, so that the two lookup directions cannot
// drift apart.
TEST(Catalogue, PositionsFollowTheKeyLineOrder) {
  const std::vector<int> order = key_line_order();
  // Must stop the test when it fails, since the loop below indexes `order` up to 223.
  ASSERT_EQ(order.size(), 224u);
  EXPECT_EQ(std::set<int>(order.begin(), order.end()).size(), 224u);  // each number once
  for (int position = 0; position < POSITION_COUNT; ++position) {
    EXPECT_EQ(entry_at_position(position).number, order[position]) << position;
    EXPECT_EQ(entry_at_position(position).position, position);
    EXPECT_EQ(entry_for_number(order[position]).position, position) << order[position];
  }
}

// Positions are given as plain numbers, independent of the runs above. 138 and 139 stand on either
// side of the border between described and reserved operations.
TEST(Catalogue, PlacesOperations) {
  const struct {
    int number;
    int position;
    const char* description;
  } cases[] = {
      {40, 0, "１文字削除(カーソルの左側)"},
      {1, 8, "変換(次候補)１"},
      {8, 124, "コード変換"},
      {11, 47, "入力読み誤り位置ｼﾞｬﾝﾌﾟ"},
      {22, 145, "ＡＭＥＴ１"},
      {67, 65, "単語登録"},
      {102, 41, "全角ひらがな固定(あ)ON/OFF"},
      {121, 93, "ﾒﾆｭｰ(ﾓｰﾄﾞ)確定"},
      {138, 217, "アプリケーション０起動"},
      {139, 33, "(ﾘｻﾞｰﾌﾞ)  265ﾊﾞｲﾄめ～"},
      {161, 125, "(ﾘｻﾞｰﾌﾞ) 1001ﾊﾞｲﾄめ～"},
      {224, 223, "(ﾘｻﾞｰﾌﾞ) 1785ﾊﾞｲﾄめ～"},
  };
  for (const auto& c : cases) {
    const CatalogueEntry& entry = entry_for_number(c.number);
    EXPECT_EQ(entry.number, c.number);
    EXPECT_EQ(entry.position, c.position) << c.number;
    // The description is a string_view, so this compares the text and not the pointers, and a
    // wrong length fails too.
    EXPECT_EQ(entry.description, c.description) << c.number;
  }
}

// Recomputes the byte from the position: the last one, 223, must give 8 * 223 + 1 = 1785.
TEST(Catalogue, ReservedDescriptionsNameWhereTheirDigitsBegin) {
  // Where each reserved operation's eight digits begin in the key line,
  // from the order above, not from the catalogue's own positions.
  const std::vector<int> order = key_line_order();
  for (int position = 0; position < POSITION_COUNT; ++position) {
    // Numbers up to 138 have descriptions of their own, with no byte in them.
    if (order[position] < 139) continue;
    char expected[64];
    // %4d pads with blanks on the left, as the catalogue does: 265 becomes " 265", while 1001
    // fills the field.
    std::snprintf(expected, sizeof expected, "(ﾘｻﾞｰﾌﾞ) %4dﾊﾞｲﾄめ～", 8 * position + 1);
    EXPECT_EQ(entry_for_number(order[position]).description, expected) << order[position];
  }
}

// 9 and 10, then 99 and 100, are where the number gains a digit and the padding loses a blank.
TEST(Catalogue, LabelsAreThreeColumnsAndAColon) {
  const struct {
    int number;
    const char* label;
  } cases[] = {{1, "  1:"}, {9, "  9:"}, {10, " 10:"}, {40, " 40:"}, {99, " 99:"}, {100, "100:"}, {224, "224:"}};
  for (const auto& c : cases) EXPECT_EQ(entry_for_number(c.number).label, c.label);
}

TEST(Catalogue, TenGroupsHaveHeadings) {
  std::string first_numbers;
  // Runs one past each end of the valid numbers, since 0 and 225 must give the empty text and not
  // fail.
  for (int number = 0; number <= 225; ++number) {
    if (!group_heading_before(number).empty()) first_numbers += std::to_string(number) + " ";
  }
  // One string holds every number that has a heading, so a missing, extra or shifted group shows
  // in a single comparison.
  EXPECT_EQ(first_numbers, "1 32 46 53 61 67 108 117 124 139 ");
  EXPECT_EQ(group_heading_before(1), ";\n; [1]  変換操作\n;\n");
  EXPECT_EQ(group_heading_before(139), ";\n; [0]  未公開・リザーブ\n;\n");
}

// The pairs 31 and 32, 45 and 46, 138 and 139 are each the last number of one group and the first
// of the next.
TEST(Catalogue, GroupsOfNumbersAndTheirTitles) {
  const struct {
    int number;
    int group;
    const char* title;
  } cases[] = {
      {1, 0, "[1]  変換操作"},  {31, 0, "[1]  変換操作"}, {32, 1, "[2]  文字編集，確定，取消操作"},
      {45, 1, "[2]  文字編集，確定，取消操作"}, {46, 2, "[3]  候補操作"}, {116, 6, "[7]  記号操作"},
      {138, 8, "[9]  起動操作"}, {139, 9, "[0]  未公開・リザーブ"}, {224, 9, "[0]  未公開・リザーブ"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(group_of(c.number), c.group) << c.number;
    // The title is looked up through group_of, so a wrong group fails here as well as above.
    EXPECT_EQ(group_title(group_of(c.number)), c.title) << c.number;
  }
}

}  // namespace
}  // namespace tembo
