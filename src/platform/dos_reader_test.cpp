#include "platform/dos_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scratch_file.h"

namespace tembo {
namespace {

// Writes `bytes` to a scratch file and reads it back in pieces of at most
// `max_bytes` bytes.
std::vector<std::string> pieces_of(const std::string& bytes, std::size_t max_bytes,
                                   TextForm form = TextForm::BYTES) {
  const ScratchFile file(bytes);
  std::vector<std::string> pieces;
  DosTextReader reader;
  EXPECT_TRUE(reader.open(file.path(), form));
  std::string_view piece;
  while (reader.next_piece(max_bytes, piece)) pieces.emplace_back(piece);
  return pieces;
}

using Pieces = std::vector<std::string>;

TEST(DosTextReader, TranslatesLikeDosTextMode) {
  const struct {
    std::string bytes;
    Pieces expected;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a\n", "b\n"}},
      {"a\nb", {"a\n", "b"}},
      {"a\rb\r\n\r", {"a\rb\n", "\r"}},          // a lone CR stays
      {"\r\n\r\n", {"\n", "\n"}},
      {"ab\x1A" "cd\r\n", {"ab"}},               // Ctrl-Z ends the file
      {"ab\r\n\x1A\r\n", {"ab\n"}},
      {"ab\r\x1A\n", {"ab\r"}},                  // CR then Ctrl-Z: no pair
      {std::string("a\0b\n", 4), {std::string("a\0b\n", 4)}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pieces_of(c.bytes, 511), c.expected) << c.bytes;
  }
}

TEST(DosTextReader, LongLinesArriveInPieces) {
  // At most max bytes a piece, the line end included; CR LF counts once.
  EXPECT_EQ(pieces_of("abcdefg\n", 4), (Pieces{"abcd", "efg\n"}));
  EXPECT_EQ(pieces_of("abc\r\nd", 4), (Pieces{"abc\n", "d"}));
  EXPECT_EQ(pieces_of("abcd\r\n", 4), (Pieces{"abcd", "\n"}));
  EXPECT_EQ(pieces_of("abcd\n", 4), (Pieces{"abcd", "\n"}));
  EXPECT_EQ(pieces_of("abc\rd", 4), (Pieces{"abc\r", "d"}));
}

TEST(DosTextReader, StreamsFilesLargerThanItsBuffer) {
  // Lines that straddle the reader's internal refills come out whole.
  std::string bytes;
  Pieces expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = std::to_string(i) + std::string(i % 37, 'x');
    bytes += line + "\r\n";
    expected.push_back(line + "\n");
  }
  EXPECT_EQ(pieces_of(bytes, 1799), expected);
}

TEST(DosTextReader, KnowsWhereEachPieceBegan) {
  std::string bytes;
  std::vector<std::uint64_t> expected;
  for (int i = 0; i < 5000; ++i) {
    expected.push_back(bytes.size());
    bytes += std::string(i % 50, 'x') + (i % 3 ? "\r\n" : "\n");
  }
  const ScratchFile file(bytes);
  DosTextReader reader;
  ASSERT_TRUE(reader.open(file.path()));
  std::string_view piece;
  std::vector<std::uint64_t> offsets;
  while (reader.next_piece(1799, piece)) offsets.push_back(reader.piece_offset());
  EXPECT_EQ(offsets, expected);
}

std::string utf8(std::u8string_view text) { return std::string(text.begin(), text.end()); }

// UTF-16 bytes, little-endian or big-endian, with the mark.
std::string utf16(std::u16string_view text, bool little = true) {
  std::string bytes = little ? "\xFF\xFE" : "\xFE\xFF";
  for (char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += little ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

const std::string UTF8_MARK = "\xEF\xBB\xBF";

TEST(DosTextReader, TextsReadByTheirMarkComeInCodePage932) {
  const std::string geta = "〓";  // what stands for a character code page 932 has not
  const struct {
    std::string bytes;
    Pieces expected;
  } cases[] = {
      {UTF8_MARK, {}},
      {utf16(u""), {}},
      {UTF8_MARK + "a\r\nb", {"a\n", "b"}},
      {UTF8_MARK + utf8(u8"40: ^Q [BS] ; あ￥😀\r\n"), {"40: ^Q [BS] ; あ￥" + geta + "\n"}},
      {UTF8_MARK + "\x82\xA0\xFF\r\n", {"\x82\xA0\xFF\n"}},  // no UTF-8: the bytes as they are
      {UTF8_MARK + "\xE3\x81", {"\xE3\x81"}},                  // cut short at the end
      {utf16(u"40: ^Q [BS] ; あ\r\n41: -- --"), {"40: ^Q [BS] ; あ\n", "41: -- --"}},
      {utf16(u"40: ^Q [BS] ; あ\r\n", false), {"40: ^Q [BS] ; あ\n"}},
      {utf16(u"a😀\xD800" u"b\r\n"), {"a" + geta + geta + "b\n"}},
      {utf16(u"ab\x1A" u"cd"), {"ab"}},
      {utf16(u"a") + "\x62", {"a" + geta}},                      // half a character at the end
      {"a" + UTF8_MARK + "\n", {"a" + UTF8_MARK + "\n"}},       // a mark only counts at the start
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pieces_of(c.bytes, 511, TextForm::BY_MARK), c.expected) << c.bytes;
  }
  // Read byte for byte, a settings file keeps its marks; and the mark takes
  // none of the first piece's bytes.
  EXPECT_EQ(pieces_of(UTF8_MARK + "a\n", 511), (Pieces{UTF8_MARK + "a\n"}));
  const std::string line(510, 'x');
  EXPECT_EQ(pieces_of(UTF8_MARK + line + "\n", 511, TextForm::BY_MARK), (Pieces{line + "\n"}));
}

TEST(DosTextReader, ConvertedTextsStreamAndNameWhatIsMissing) {
  // Characters cut by the reader's refills come out whole, and each
  // character without a code page 932 form is told in its own piece.
  std::u16string text;
  Pieces expected;
  for (int i = 0; i < 30000; ++i) {
    text += i % 7 ? u"あい😀\r\n" : u"x\r\n";
    expected.push_back(i % 7 ? "あい〓\n" : "x\n");
  }
  const ScratchFile file(utf16(text));
  DosTextReader reader;
  ASSERT_TRUE(reader.open(file.path(), TextForm::BY_MARK));
  std::string_view piece;
  Pieces pieces;
  int told = 0;
  for (int i = 0; reader.next_piece(511, piece); ++i) {
    pieces.emplace_back(piece);
    const char32_t missing = reader.missing_character(piece.size());
    EXPECT_EQ(missing, i % 7 ? char32_t{0x1F600} : 0) << i;  // U+1F600, the grinning face
    // Only where it stands: not in the piece's first four bytes.
    EXPECT_EQ(reader.missing_character(4), 0) << i;
    told += missing != 0;
  }
  EXPECT_EQ(pieces, expected);
  EXPECT_EQ(told, 30000 - 30000 / 7 - 1);
}

TEST(DosTextReader, MissingFileDoesNotOpen) {
  DosTextReader reader;
  EXPECT_FALSE(reader.open("/nonexistent/tembo/file"));
  std::string_view piece;
  EXPECT_FALSE(reader.next_piece(511, piece));
}

}  // namespace
}  // namespace tembo
