// DOS file time: the date and time words that the FAT file system keeps.
#pragma once

#include <cstdint>

namespace tembo {

struct DosFileTime {
  std::uint16_t date = 0;  // bits 9-15 year - 1980, 5-8 month, 0-4 day
  std::uint16_t time = 0;  // bits 11-15 hour, 5-10 minute, 0-4 second / 2
};

// Packs a calendar time (full year, month 1-12, ...) into DOS words.
// Times before 1980 become 1980-01-01 00:00:00 and times after 2107 become
// 2107-12-31 23:59:58, as FAT stores them.
DosFileTime pack_dos_file_time(int year, int month, int day, int hour,
                               int minute, int second);

}  // namespace tembo
