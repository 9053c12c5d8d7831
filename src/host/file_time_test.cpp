/*
 * Runs pack_dos_file_time over a table of times inside the FAT range, at its ends and one second
 * beyond each, with the expected words spelled out as shifted fields.
 */
#include "host/file_time.h"

#include <gtest/gtest.h>

namespace tembo {
namespace {

TEST(DosFileTime, PacksAndClampsToTheFatRange) {
  // Second 7 packs as 3, and 59 as 29, the same as the 58 that clamping sets.
  const struct {
    int year, month, day, hour, minute, second;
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
