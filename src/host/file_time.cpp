/*
 * Clamps a calendar time to the years FAT can hold, then shifts its fields together into two
 * words.
 */
#include "host/file_time.h"

namespace tembo {

DosFileTime pack_dos_file_time(int year, int month, int day, int hour,
                               int minute, int second) {
  if (year < 1980) {
    year = 1980, month = 1, day = 1, hour = 0, minute = 0, second = 0;
  } else if (year > 2107) {
    year = 2107, month = 12, day = 31, hour = 23, minute = 59, second = 58;
  }
  DosFileTime packed;
  packed.date = static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
  // Halving drops an odd second: 57 is kept as 28 and reads back as 56.
  packed.time = static_cast<std::uint16_t>(hour << 11 | minute << 5 | second / 2);
  return packed;
}

}  // namespace tembo
