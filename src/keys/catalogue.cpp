/*
 * Turns two hand-written tables, the order of the key line and the descriptions by number, into
 * one finished table of entries while the program is being built. make_texts expands the runs into
 * a lookup in both directions and writes the labels and reserved descriptions from it;
 * make_entries then joins these with DESCRIPTIONS. The entries hold views into TEXTS and into
 * string literals, so nothing is allocated or freed at run time. Lookups by number go through
 * position_of to the same entries that lookups by position return. The groups form a separate
 * table, searched by the first number of each group.
 */
#include "keys/catalogue.h"

#include <cstdlib>

#include <array>
#include <iterator>

namespace tembo {

namespace {

// Both ends belong to the run, so {40, 45} stands for six numbers and a single one is written
// twice, as in {33, 33}.
struct NumberRun {
  int first;
  int last;
};

// The function numbers of positions 0, 1, 2, ... 223 of the key line.
constexpr NumberRun KEY_LINE_ORDER[] = {
    {40, 45}, {9, 10}, {1, 2}, {33, 33}, {7, 7}, {3, 6}, {81, 81}, {12, 21},
    {32, 32}, {53, 53}, {34, 34}, {39, 39}, {69, 69}, {68, 68}, {139, 139},
    {72, 74}, {80, 80}, {87, 89}, {102, 107}, {11, 11}, {35, 38}, {61, 66},
    {70, 70}, {46, 50}, {140, 140}, {67, 67}, {141, 141}, {90, 94}, {142, 142},
    {97, 101}, {71, 71}, {143, 143}, {75, 79}, {144, 145}, {86, 86}, {85, 85},
    {146, 146}, {84, 84}, {147, 147}, {122, 122}, {121, 121}, {148, 148},
    {117, 118}, {149, 149}, {119, 120}, {123, 123}, {150, 150}, {83, 83},
    {82, 82}, {151, 152}, {95, 95}, {153, 154}, {108, 116}, {155, 160}, {8, 8},
    {161, 173}, {51, 52}, {174, 177}, {96, 96}, {22, 31}, {178, 190}, {54, 60},
    {191, 208}, {124, 128}, {209, 218}, {129, 138}, {219, 224},
};

// The number is there for the check below and for the reader; lookups use the place in the table,
// not this field.
struct Description {
  int number;
  std::string_view text;
};

// The operations that have a description of their own; the numbers after
// them are reserved.
constexpr Description DESCRIPTIONS[] = {
    {  1, "変換(次候補)１"},
    {  2, "変換(次候補)２"},
    {  3, "ひらがな(後)変換"},
    {  4, "カタカナ(後)変換"},
    {  5, "半角(後)変換"},
    {  6, "全角無変換(後)変換"},
    {  7, "半角無変換(後)変換"},
    {  8, "コード変換"},
    {  9, "部首変換"},
    { 10, "継続変換(自動変換時)"},
    { 11, "入力読み誤り位置ｼﾞｬﾝﾌﾟ"},
    { 12, "辞書１変換"},
    { 13, "辞書２変換"},
    { 14, "辞書３変換"},
    { 15, "辞書４変換"},
    { 16, "辞書５変換"},
    { 17, "辞書６変換"},
    { 18, "辞書７変換"},
    { 19, "辞書８変換"},
    { 20, "辞書９変換"},
    { 21, "辞書０変換"},
    { 22, "ＡＭＥＴ１"},
    { 23, "ＡＭＥＴ２"},
    { 24, "ＡＭＥＴ３"},
    { 25, "ＡＭＥＴ４"},
    { 26, "ＡＭＥＴ５"},
    { 27, "ＡＭＥＴ６"},
    { 28, "ＡＭＥＴ７"},
    { 29, "ＡＭＥＴ８"},
    { 30, "ＡＭＥＴ９"},
    { 31, "ＡＭＥＴ０"},
    { 32, "部分確定"},
    { 33, "１音確定"},
    { 34, "全文確定"},
    { 35, "１文字確定（先頭）"},
    { 36, "１文字確定（末尾）"},
    { 37, "変換取消(注目文節以降)"},
    { 38, "全変換取消"},
    { 39, "全文字削除"},
    { 40, "１文字削除(カーソルの左側)"},
    { 41, "１文字削除(カーソル位置)"},
    { 42, "カーソル移動(１文字右)"},
    { 43, "カーソル移動(１文字左)"},
    { 44, "カーソル移動(文末)"},
    { 45, "カーソル移動(文頭)"},
    { 46, "次候補移動１"},
    { 47, "次候補移動２"},
    { 48, "前候補移動"},
    { 49, "次候補群表示"},
    { 50, "前候補群表示"},
    { 51, "次候補属性ジャンプ"},
    { 52, "前候補属性ジャンプ"},
    { 53, "全候補変換"},
    { 54, "全候補次項目移動１"},
    { 55, "全候補次項目移動２"},
    { 56, "全候補前項目移動"},
    { 57, "全候補次行項目移動"},
    { 58, "全候補前行項目移動"},
    { 59, "全候補候補選択確定"},
    { 60, "全候補候補選択取消"},
    { 61, "文節区切り(１文字右)"},
    { 62, "文節区切り(１文字左)"},
    { 63, "注目文節移動(右)"},
    { 64, "注目文節移動(左)"},
    { 65, "注目文節移動(最終)"},
    { 66, "注目文節移動(先頭)"},
    { 67, "単語登録"},
    { 68, "確定アンドゥ"},
    { 69, "確定リピート"},
    { 70, "単語削除"},
    { 71, "辞書ファイル変更"},
    { 72, "総ﾒﾆｭｰ"},
    { 73, "固定入力選択ﾒﾆｭｰ"},
    { 74, "句読点ﾓｰﾄﾞ選択ﾒﾆｭｰ"},
    { 75, "入力文字種選択ﾒﾆｭｰ"},
    { 76, "漢字入力ﾓｰﾄﾞ選択ﾒﾆｭｰ"},
    { 77, "漢字変換ﾓｰﾄﾞ選択ﾒﾆｭｰ"},
    { 78, "学習ﾓｰﾄﾞ選択ﾒﾆｭｰ"},
    { 79, "送り仮名ﾓｰﾄﾞ選択ﾒﾆｭｰ"},
    { 80, "英字入力選択ﾒﾆｭｰ"},
    { 81, "変換辞書切替選択ﾒﾆｭｰ"},
    { 82, "コード体系選択ﾒﾆｭｰ"},
    { 83, "半角ﾓｰﾄﾞ選択ﾒﾆｭｰ"},
    { 84, "入力ﾓｰﾄﾞ順次切替"},
    { 85, "入力ﾓｰﾄﾞ切替選択ﾒﾆｭｰ"},
    { 86, "漢字／半角ﾓｰﾄﾞ切替"},
    { 87, "固定入力英字順次切替"},
    { 88, "固定入力かな順次切替"},
    { 89, "句読点ﾓｰﾄﾞ切替"},
    { 90, "入力文字種順次切替"},
    { 91, "漢字入力ﾓｰﾄﾞ切替"},
    { 92, "漢字変換ﾓｰﾄﾞ順次切替"},
    { 93, "学習ﾓｰﾄﾞ切替"},
    { 94, "送り仮名ﾓｰﾄﾞ順次切替"},
    { 95, "コード体系順次切替"},
    { 96, "ＡＭＥＴ切替選択ﾒﾆｭｰ"},
    { 97, "入力文字種全角ひらがな(あ)"},
    { 98, "入力文字種全角カタカナ(ア)"},
    { 99, "入力文字種半角カタカナ(ｱ)"},
    {100, "入力文字種無変換全角(Ａ)"},
    {101, "入力文字種無変換半角(A)"},
    {102, "全角ひらがな固定(あ)ON/OFF"},
    {103, "全角カタカナ固定(ア)ON/OFF"},
    {104, "半角カタカナ固定(ｱ)ON/OFF"},
    {105, "全角無変換固定(Ａ)ON/OFF"},
    {106, "半角無変換固定(A)ON/OFF"},
    {107, "英字入力ON/OFF"},
    {108, "記号確定"},
    {109, "記号次候補移動"},
    {110, "記号前候補移動"},
    {111, "記号次候補群表示"},
    {112, "記号前候補群表示"},
    {113, "記号次区点表示"},
    {114, "記号前区点表示"},
    {115, "記号先頭表示"},
    {116, "記号外字先頭表示"},
    {117, "ﾒﾆｭｰ次項目移動"},
    {118, "ﾒﾆｭｰ前項目移動"},
    {119, "次ﾒﾆｭｰ表示"},
    {120, "前ﾒﾆｭｰ表示"},
    {121, "ﾒﾆｭｰ(ﾓｰﾄﾞ)確定"},
    {122, "ﾒﾆｭｰ(ﾓｰﾄﾞ)解除"},
    {123, "ﾒﾆｭｰ上位ﾓｰﾄﾞ表示"},
    {124, "スターター起動"},
    {125, "環境設定ﾕｰﾃｨﾘﾃｨ起動"},
    {126, "辞書ﾕｰﾃｨﾘﾃｨ起動"},
    {127, "文字パレット起動"},
    {128, "操作パレット起動"},
    {129, "アプリケーション１起動"},
    {130, "アプリケーション２起動"},
    {131, "アプリケーション３起動"},
    {132, "アプリケーション４起動"},
    {133, "アプリケーション５起動"},
    {134, "アプリケーション６起動"},
    {135, "アプリケーション７起動"},
    {136, "アプリケーション８起動"},
    {137, "アプリケーション９起動"},
    {138, "アプリケーション０起動"},
};

// 138, the highest number with a text of its own; make_entry takes the numbers above it from the
// reserved texts.
constexpr int DESCRIBED_COUNT = static_cast<int>(std::size(DESCRIPTIONS));

// make_entry finds a description at index number - 1, so a missing, doubled or swapped row would
// give operations the wrong text. This check makes such a table fail the build.
constexpr bool descriptions_in_order() {
  for (int i = 0; i < DESCRIBED_COUNT; ++i) {
    if (DESCRIPTIONS[i].number != i + 1) return false;
  }
  return true;
}
static_assert(descriptions_in_order());

// A reserved operation's description names the byte of the key line's
// digits where its eight digits begin: "(ﾘｻﾞｰﾌﾞ)  265ﾊﾞｲﾄめ～".
constexpr std::string_view RESERVED_BEFORE = "(ﾘｻﾞｰﾌﾞ) ";
constexpr std::string_view RESERVED_AFTER = "ﾊﾞｲﾄめ～";

// Room for the longest text made here: a reserved description.
constexpr std::size_t TEXT_BYTES = RESERVED_BEFORE.size() + 4 + RESERVED_AFTER.size();

// A fixed buffer that can be filled during constant evaluation. The text has no closing NUL, so it
// must be read together with its size, as view does.
struct Text {
  // A constexpr object may hold no uninitialised bytes, and a label fills only the first four of
  // these.
  char bytes[TEXT_BYTES] = {};
  std::size_t size = 0;

  // Bounds are not tested at run time, but as every Text is made in a constant expression, writing
  // past the end stops the build.
  constexpr void append(std::string_view text) {
    for (char byte : text) bytes[size++] = byte;
  }
  // `value` right-aligned in `width` columns.
  constexpr void append_number(int value, std::size_t width) {
    // The digits come out lowest first and are copied back in reverse: 265 in width 4 is gathered
    // as 5, 6, 2, then one blank and "265" are written. A value wider than `width` is written in
    // full, not cut.
    char digits[8] = {};
    std::size_t count = 0;
    // The test comes after the first digit, so that 0 would give "0" and not an empty number.
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    for (std::size_t i = count; i < width; ++i) bytes[size++] = ' ';
    while (count != 0) bytes[size++] = digits[--count];
  }
};

// Labels and reserved descriptions, made when the program is built.
struct Texts {
  // The operation number at each place of the key line, the inverse of position_of.
  std::array<int, POSITION_COUNT> number_at{};
  // Indexed by operation number. Slot 0 stays 0, which is also the true position of operation 40,
  // so number 0 must be turned away before the lookup.
  std::array<int, FUNCTION_COUNT + 1> position_of{};
  std::array<Text, FUNCTION_COUNT + 1> labels{};
  std::array<Text, FUNCTION_COUNT + 1> reserved{};
};

// The runs must name each number from 1 to 224 once. Too many numbers overrun number_at and too
// few leave a 0 there that make_entry cannot index with; either stops the build. A number doubled
// in place of another does not, and is left to the tests.
constexpr Texts make_texts() {
  Texts texts;
  int position = 0;
  for (const NumberRun& run : KEY_LINE_ORDER) {
    for (int number = run.first; number <= run.last; ++number) {
      // The first run {40, 45} fills positions 0 to 5, {9, 10} takes 6 and 7, and so operation 1
      // lands at position 8.
      texts.number_at[position] = number;
      texts.position_of[number] = position;
      ++position;
    }
  }
  // A second pass, since a reserved text needs the finished position_of.
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    texts.labels[number].append_number(number, 3);
    texts.labels[number].append(":");
    texts.reserved[number].append(RESERVED_BEFORE);
    // Eight digits for each position, with bytes counted from 1: operation 139 is at position 33,
    // and 8 * 33 + 1 gives 265. The last position, 223, gives 1785, which still fits the four
    // columns.
    texts.reserved[number].append_number(8 * texts.position_of[number] + 1, 4);
    texts.reserved[number].append(RESERVED_AFTER);
  }
  return texts;
}

// Must keep static storage: the labels and reserved descriptions in ENTRIES point into its
// buffers.
constexpr Texts TEXTS = make_texts();

// The view borrows the buffer, so `text` has to outlive it.
constexpr std::string_view view(const Text& text) { return {text.bytes, text.size}; }

// Numbers up to 138 take the hand-written text at index number - 1, the others the made one: 138
// reads DESCRIPTIONS[137], 139 reads TEXTS.reserved[139].
constexpr CatalogueEntry make_entry(int position) {
  const int number = TEXTS.number_at[position];
  return {position, number, view(TEXTS.labels[number]),
          number <= DESCRIBED_COUNT ? DESCRIPTIONS[number - 1].text
                                    : view(TEXTS.reserved[number])};
}

constexpr std::array<CatalogueEntry, POSITION_COUNT> make_entries() {
  std::array<CatalogueEntry, POSITION_COUNT> entries{};
  for (int position = 0; position < POSITION_COUNT; ++position) {
    entries[position] = make_entry(position);
  }
  return entries;
}

constexpr std::array<CatalogueEntry, POSITION_COUNT> ENTRIES = make_entries();

// `text` is the whole heading as it is written out, three comment lines with their line ends.
struct GroupHeading {
  int first_number;
  std::string_view text;
};

// Rows must rise by first number, because group_of stops at the first row that lies beyond the
// number asked for. The row's index is the group, so the heading marked [0] is group 9.
constexpr GroupHeading GROUP_HEADINGS[GROUP_COUNT] = {
    {1, ";\n; [1]  変換操作\n;\n"},
    {32, ";\n; [2]  文字編集，確定，取消操作\n;\n"},
    {46, ";\n; [3]  候補操作\n;\n"},
    {53, ";\n; [4]  全候補操作\n;\n"},
    {61, ";\n; [5]  文節操作\n;\n"},
    {67, ";\n; [6]  機能操作\n;\n"},
    {108, ";\n; [7]  記号操作\n;\n"},
    {117, ";\n; [8]  メニュー操作\n;\n"},
    {124, ";\n; [9]  起動操作\n;\n"},
    {139, ";\n; [0]  未公開・リザーブ\n;\n"},
};

}  // namespace

// The position indexes the table directly, with no check as in entry_for_number; callers keep it
// within 0 to 223.
const CatalogueEntry& entry_at_position(int position) { return ENTRIES[position]; }

const CatalogueEntry& entry_for_number(int number) {
  // Slot 0 and numbers past 224 name no operation: asking for one is a
  // fault of the caller, never a quiet operation 40.
  if (number < 1 || number > FUNCTION_COUNT) std::abort();
  return ENTRIES[TEXTS.position_of[number]];
}

// Moves on while the next group has already begun: for 45 it passes 32 and stops before 46, giving
// group 1. A number below 32 stays in group 0, and one from 139 up ends in group 9.
int group_of(int number) {
  int group = 0;
  while (group + 1 < GROUP_COUNT && GROUP_HEADINGS[group + 1].first_number <= number) ++group;
  return group;
}

std::string_view group_title(int group) {
  // The heading's middle line: after ";\n; ", before "\n;\n".
  const std::string_view text = GROUP_HEADINGS[group].text;
  // Four bytes are dropped in front and three behind, whatever the title holds, so every heading
  // must keep this same frame.
  return text.substr(4, text.size() - 4 - 3);
}

// Only an exact first number matches: 46 gives the heading of group 2, 47 gives the empty text.
std::string_view group_heading_before(int number) {
  for (const GroupHeading& group : GROUP_HEADINGS) {
    if (group.first_number == number) return group.text;
  }
  return {};
}

}  // namespace tembo
