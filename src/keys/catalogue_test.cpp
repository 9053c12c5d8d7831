#include "keys/catalogue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tembo {
namespace {

TEST(Catalogue, KeyLineOrderIsAPermutation) {
  std::set<int> numbers;
  for (int position = 0; position < POSITION_COUNT; ++position) {
    const CatalogueEntry& entry = entry_at_position(position);
    EXPECT_EQ(entry.position, position);
    numbers.insert(entry.number);
    EXPECT_EQ(entry_for_number(entry.number).position, position);
  }
  ASSERT_EQ(numbers.size(), 224u);
  EXPECT_EQ(*numbers.begin(), 1);
  EXPECT_EQ(*numbers.rbegin(), 224);
}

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
    EXPECT_EQ(entry.description, c.description) << c.number;
  }
}

TEST(Catalogue, ReservedDescriptionsNameTheirOwnDigits) {
  for (int number = 139; number <= 224; ++number) {
    const CatalogueEntry& entry = entry_for_number(number);
    char expected[64];
    std::snprintf(expected, sizeof expected, "(ﾘｻﾞｰﾌﾞ) %4dﾊﾞｲﾄめ～", 8 * entry.position + 1);
    EXPECT_EQ(entry.description, expected) << number;
  }
}

TEST(Catalogue, LabelsAreThreeColumnsAndAColon) {
  EXPECT_EQ(entry_for_number(1).label, "  1:");
  EXPECT_EQ(entry_for_number(40).label, " 40:");
  EXPECT_EQ(entry_for_number(139).label, "139:");
  EXPECT_EQ(entry_for_number(224).label, "224:");
}

TEST(Catalogue, TenGroupsHaveHeadings) {
  std::string first_numbers;
  for (int number = 0; number <= 225; ++number) {
    if (!group_heading_before(number).empty()) first_numbers += std::to_string(number) + " ";
  }
  EXPECT_EQ(first_numbers, "1 32 46 53 61 67 108 117 124 139 ");
  EXPECT_EQ(group_heading_before(1), ";\n; [1]  変換操作\n;\n");
  EXPECT_EQ(group_heading_before(139), ";\n; [0]  未公開・リザーブ\n;\n");
}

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
    EXPECT_EQ(group_title(group_of(c.number)), c.title) << c.number;
  }
}

}  // namespace
}  // namespace tembo
