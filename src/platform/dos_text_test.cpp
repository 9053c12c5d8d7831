/*
 * Writes known bytes to a scratch file, reads them back piece by piece and compares the result
 * with what a DOS text reader should see; a separate table checks how calendar times are packed
 * into DOS date and time words. The cases on translation, long lines and large files go through
 * pieces_of, which takes raw bytes and a piece limit. The offset and missing-file cases drive a
 * reader directly, since they need its position or its answer to a failed open.
 */
#include "platform/dos_reader.h"
#include "platform/ending.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/file_time.h"
#include "scratch_file.h"

namespace tembo {
namespace {

// Writes `bytes` to a scratch file and reads it back in pieces of at most
// `max_bytes` bytes.
std::vector<std::string> pieces_of(const std::string& bytes, std::size_t max_bytes) {
  const ScratchFile file(bytes);
  std::vector<std::string> pieces;
  DosTextReader reader;
  EXPECT_TRUE(reader.open(file.path()));
  // The view lasts only until the next call, so each piece is copied into a string before the loop
  // goes on.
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
  // The four letters fill the piece, so the line end arrives alone, still joined to a single LF.
  EXPECT_EQ(pieces_of("abcd\r\n", 4), (Pieces{"abcd", "\n"}));
  EXPECT_EQ(pieces_of("abcd\n", 4), (Pieces{"abcd", "\n"}));
  // A CR in the last place is settled by the byte after it: here d, so it stays a CR and fills the
  // fourth place.
  EXPECT_EQ(pieces_of("abc\rd", 4), (Pieces{"abc\r", "d"}));
}

TEST(DosTextReader, StreamsFilesLargerThanItsBuffer) {
  // Lines that straddle the reader's internal refills come out whole.
  std::string bytes;
  Pieces expected;
  // About 489,000 bytes in all, several times the 64 KiB buffer, while no line comes near 1799
  // bytes, so a split piece could only come from a refill.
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
    // Taken before the line is added, in raw bytes: the lines begin at 0, 1, 4 and 8, as a CR LF
    // counts as two although the piece holds one LF.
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

TEST(DosTextReader, MissingFileDoesNotOpen) {
  DosTextReader reader;
  EXPECT_FALSE(reader.open("/nonexistent/tembo/file"));
  std::string_view piece;
  EXPECT_FALSE(reader.next_piece(511, piece));
}

TEST(DosFileTime, PacksAndClampsToTheFatRange) {
  const struct {
    int year, month, day, hour, minute, second;
    // The date is (year - 1980) << 9 | month << 5 | day; the time is hour << 11 | minute << 5 |
    // second / 2, so 56 seconds give 28 and 7 give 3. Years outside 1980 to 2107 take the first or
    // last time that fits.
    unsigned date, time;
  } cases[] = {
      {1995, 6, 1, 12, 34, 56, (15u << 9) | (6 << 5) | 1, (12u << 11) | (34 << 5) | 28},
      {2001, 1, 2, 3, 4, 7, (21u << 9) | (1 << 5) | 2, (3u << 11) | (4 << 5) | 3},
      {1980, 1, 1, 0, 0, 0, (0u << 9) | (1 << 5) | 1, 0},
      {1979, 12, 31, 23, 59, 59, (0u << 9) | (1 << 5) | 1, 0},
      {2107, 12, 31, 23, 59, 59, (127u << 9) | (12 << 5) | 31, (23u << 11) | (59 << 5) | 29},
      {2108, 1, 1, 0, 0, 0, (127u << 9) | (12 << 5) | 31, (23u << 11) | (59 << 5) | 29},
  };
  for (const auto& c : cases) {
    const DosFileTime packed =
        pack_dos_file_time(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(packed.date, c.date) << c.year;
    EXPECT_EQ(packed.time, c.time) << c.year;
  }
}

}  // namespace
}  // namespace tembo
