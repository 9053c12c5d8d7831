/*
 * Checks how the packed words of a DOS file time become text, and what an unreadable file gives.
 */
#include "definition/writer.h"

#include <gtest/gtest.h>

namespace tembo {
namespace {

TEST(TimestampText, PrintsTheDosWords) {
  // Seconds are stored halved, so 28 prints as 56; the third row holds the largest year, 80 + 127
  // = 207.
  const struct {
    DosFileTime time;
    const char* text;
  } cases[] = {
      {{(15 << 9) | (6 << 5) | 1, (12 << 11) | (34 << 5) | 28}, "95-06-01 12:34:56"},
      {{(21 << 9) | (1 << 5) | 2, (3 << 11) | (4 << 5) | 3}, "101-01-02 03:04:06"},
      {{(127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29}, "207-12-31 23:59:58"},
      {{0, 0}, "80-00-00 00:00:00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(timestamp_text(c.time), c.text);
  }
}

TEST(FileTimestampText, UnreadableTimeGivesZeroWords) {
  EXPECT_EQ(file_timestamp_text("/nonexistent/tembo/KEYS.SET"), "80-00-00 00:00:00");
}

}  // namespace
}  // namespace tembo
