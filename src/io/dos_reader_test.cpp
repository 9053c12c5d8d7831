#include "io/dos_reader.h"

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

// A run of ASCII that ends the text where a word of it ends reads as it is,
// with nothing after it: in UTF-8 eight bytes, in UTF-16 four units.
TEST(DosTextReader, TextThatEndsWithAWholeWordOfAsciiReadsWhole) {
  const struct {
    std::string bytes;
    std::string read;
  } cases[] = {
      {"\xEF\xBB\xBF" "40: ^H\r\n", "40: ^H\n"},
      {"\xEF\xBB\xBF" "1: -- --40: ^H\r\n", "1: -- --40: ^H\n"},
      {utf16(u"40: "), "40: "},
      {utf16(u"40: ^H\r\n"), "40: ^H\n"},
  };
  for (const auto& c : cases) {
    const ScratchFile file(c.bytes);
    DosTextReader reader;
    ASSERT_TRUE(reader.open(file.path(), TextForm::BY_MARK));
    std::string read;
    std::string_view piece;
    while (reader.next_piece(511, piece)) read += piece;
    EXPECT_EQ(read, c.read);
    EXPECT_FALSE(reader.failed());
  }
}

// Runs of ASCII are read apart from the characters between them; what is
// missing is told where it stands after them, in UTF-16 as in UTF-8.
TEST(DosTextReader, MissingCharacterAfterARunOfAsciiIsToldWhereItStands) {
  const std::string prefix = " 40:\t^H\t\t[BS]\t\t; ";
  std::u16string wide;
  std::string utf8 = "\xEF\xBB\xBF";
  for (int i = 0; i < 3000; ++i) {
    wide += u" 40:\t^H\t\t[BS]\t\t; 😀 あ\r\n";
    utf8 += prefix + "\xF0\x9F\x98\x80 \xE3\x81\x82\r\n";
  }
  for (const std::string& bytes : {utf16(wide), utf8}) {
    const ScratchFile file(bytes);
    DosTextReader reader;
    ASSERT_TRUE(reader.open(file.path(), TextForm::BY_MARK));
    std::string_view piece;
    int lines = 0;
    while (reader.next_piece(511, piece)) {
      ASSERT_EQ(piece.substr(0, prefix.size()), prefix);
      EXPECT_EQ(reader.missing_character(prefix.size()), 0) << lines;
      EXPECT_EQ(reader.missing_character(prefix.size() + 2), char32_t{0x1F600}) << lines;
      ++lines;
    }
    EXPECT_EQ(lines, 3000);
  }
}

// ASCII lines of exactly `size` bytes in all, each shorter than a piece of
// 511 bytes, and the pieces that they read as.
std::string filler(std::size_t size, Pieces& pieces) {
  std::string bytes;
  while (size - bytes.size() > 64) {
    bytes += std::string(62, 'x') + "\r\n";
    pieces.push_back(std::string(62, 'x') + "\n");
  }
  const std::size_t rest = size - bytes.size();
  if (rest == 1) bytes += "\n";
  if (rest >= 2) bytes += std::string(rest - 2, 'x') + "\r\n";
  if (rest >= 1) pieces.push_back(std::string(rest >= 2 ? rest - 2 : 0, 'x') + "\n");
  return bytes;
}

// ASCII as UTF-16 without a mark.
std::string widened(std::string_view ascii, bool little = true) {
  std::string bytes;
  for (char byte : ascii) bytes += little ? std::string{byte, '\0'} : std::string{'\0', byte};
  return bytes;
}

constexpr std::size_t BLOCK = 64 * 1024;  // what the reader reads at once

// The reader reads 64 KiB at a time: a line end, a character, a Ctrl-Z or
// the last byte of the file at the edge of what it has read comes out as
// anywhere else.
TEST(DosTextReader, ReadsAcrossTheEdgeOfABlockAsAnywhereElse) {
  const std::string geta = "〓";
  struct Case {
    std::string name;
    std::string bytes;
    Pieces expected;
    std::size_t max_bytes = 511;
    TextForm form = TextForm::BYTES;
  };
  std::vector<Case> cases;
  // CR as the block's last byte, its LF the next block's first, ending
  // lines of every length up to a whole piece (the CR LF counted once).
  for (const std::size_t max_bytes : {std::size_t{511}, std::size_t{1799}}) {
    for (const std::size_t length : {std::size_t{0}, std::size_t{5}, max_bytes - 2, max_bytes - 1}) {
      for (const bool marked : {false, true}) {
        Case c{"CR at the edge, a line of " + std::to_string(length) + " bytes" + (marked ? " in UTF-8" : ""),
               marked ? UTF8_MARK : "", {}, max_bytes, marked ? TextForm::BY_MARK : TextForm::BYTES};
        c.bytes += filler(BLOCK - 1 - length - c.bytes.size(), c.expected);
        c.bytes += std::string(length, 'y') + "\r\nz\r\n";
        c.expected.push_back(std::string(length, 'y') + "\n");
        c.expected.push_back("z\n");
        cases.push_back(c);
      }
    }
  }
  // A UTF-8 character cut by the edge: あ (3 bytes) and 😀 (4) ending one,
  // two or three bytes past it.
  for (const auto& [character, form] : {std::pair{utf8(u8"あ"), std::string("あ")}, std::pair{utf8(u8"😀"), geta}}) {
    for (std::size_t past = 1; past < character.size(); ++past) {
      Case c{"UTF-8 character " + std::to_string(past) + " bytes into the next block", UTF8_MARK, {}, 511,
             TextForm::BY_MARK};
      c.bytes += filler(BLOCK - (character.size() - past) - c.bytes.size(), c.expected);
      c.bytes += character + "\r\n";
      c.expected.push_back(form + "\n");
      cases.push_back(c);
    }
  }
  // UTF-16: a surrogate pair cut by the edge, and the text's end there.
  for (const bool little : {true, false}) {
    const std::string in = little ? " in UTF-16LE" : " in UTF-16BE";
    const std::string mark = little ? "\xFF\xFE" : "\xFE\xFF";
    const auto text = [&](std::size_t short_by, Pieces& expected) {
      // ASCII lines that end `short_by` units before the edge.
      return mark + widened(filler((BLOCK - 2) / 2 - short_by, expected), little);
    };
    Case pair{"a surrogate pair across the edge" + in, "", {}, 511, TextForm::BY_MARK};
    pair.bytes = text(1, pair.expected) + utf16(u"😀\r\n", little).substr(2);
    pair.expected.push_back(geta + "\n");
    cases.push_back(pair);
    Case odd{"a last odd byte past the edge" + in, "", {}, 511, TextForm::BY_MARK};
    odd.bytes = text(1, odd.expected) + widened("a", little) + "b";
    odd.expected.push_back("a" + geta);
    cases.push_back(odd);
    // A Ctrl-Z as the block's last unit, or as the next block's first.
    for (const bool past : {false, true}) {
      Case z{std::string("Ctrl-Z ") + (past ? "past" : "before") + " the edge" + in, "", {}, 511, TextForm::BY_MARK};
      z.bytes = text(past ? 1 : 2, z.expected) + widened("a\x1A" "b", little);
      z.expected.push_back("a");
      cases.push_back(z);
    }
  }
  // Past the first block, each read fills what the pieces handed out
  // left free, an odd number of bytes too: a unit of UTF-16 is cut there.
  for (const bool little : {true, false}) {
    Case lines{std::string("later blocks in UTF-16") + (little ? "LE" : "BE"), "", {}, 511, TextForm::BY_MARK};
    std::u16string text;
    for (int i = 0; i < 20000; ++i) {
      const std::string line = std::to_string(i) + std::string(i % 37, 'x');
      text += std::u16string(line.begin(), line.end()) + u"\r\n";
      lines.expected.push_back(line + "\n");
    }
    lines.bytes = utf16(text, little);
    cases.push_back(lines);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GE(c.bytes.size(), BLOCK);
    EXPECT_EQ(pieces_of(c.bytes, c.max_bytes, c.form), c.expected);
  }
}

// What follows a Ctrl-Z is looked at past the block that held it, a UTF-16
// Ctrl-Z with its NUL.
TEST(DosTextReader, TellsTextAfterACtrlZAtTheEdgeOfABlock) {
  const struct {
    const char* name;
    std::string bytes;
    bool text_after;
  } cases[] = {
      {"the block's last byte, nothing after", std::string(BLOCK - 1, 'x') + "\x1A", false},
      {"the block's last byte, Ctrl-Z after", std::string(BLOCK - 1, 'x') + "\x1A\x1A", false},
      {"the block's last byte, text after", std::string(BLOCK - 1, 'x') + "\x1A" + "a", true},
      {"the next block's first byte, text after", std::string(BLOCK, 'x') + "\x1A" + "a", true},
      {"UTF-16LE, the block's last unit, nothing after", "\xFF\xFE" + widened(std::string(BLOCK / 2 - 2, 'x') + "\x1A"), false},
      {"UTF-16LE, the block's last unit, Ctrl-Z after", "\xFF\xFE" + widened(std::string(BLOCK / 2 - 2, 'x') + "\x1A\x1A"), false},
      {"UTF-16LE, the block's last unit, text after", "\xFF\xFE" + widened(std::string(BLOCK / 2 - 2, 'x') + "\x1A" + "a"), true},
      {"UTF-16BE, the block's last unit, Ctrl-Z after",
       "\xFE\xFF" + widened(std::string(BLOCK / 2 - 2, 'x') + "\x1A\x1A", false), false},
      {"UTF-16BE, the block's last unit, text after",
       "\xFE\xFF" + widened(std::string(BLOCK / 2 - 2, 'x') + "\x1A" + "a", false), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ScratchFile file(c.bytes);
    DosTextReader reader;
    ASSERT_TRUE(reader.open(file.path(), TextForm::BY_MARK));
    std::string_view piece;
    std::size_t read = 0;
    while (reader.next_piece(511, piece)) read += piece.size();
    EXPECT_EQ(read, c.bytes[0] == 'x' ? c.bytes.find('\x1A') : BLOCK / 2 - 2);
    EXPECT_EQ(reader.text_after_ctrl_z(), c.text_after);
  }
}

TEST(DosTextReader, MissingFileDoesNotOpen) {
  DosTextReader reader;
  EXPECT_FALSE(reader.open("/nonexistent/tembo/file"));
  std::string_view piece;
  EXPECT_FALSE(reader.next_piece(511, piece));
}

}  // namespace
}  // namespace tembo
