// The function catalogue: the 224 operations of the input method, their
// places in the key line, their descriptions and their ten groups.
#pragma once

#include <string_view>

#include "keys/key_code.h"

namespace tembo {

inline constexpr int POSITION_COUNT = FUNCTION_COUNT;

struct CatalogueEntry {
  int position;                  // 0 to 223: the entry's place in the key line
  int number;                    // 1 to 224: the number the definition text shows
  std::string_view label;        // the number in three columns and ':', "  1:"
  std::string_view description;  // Shift_JIS
};

// `position` 0 to 223.
const CatalogueEntry& entry_at_position(int position);

// `number` 1 to 224.
const CatalogueEntry& entry_for_number(int number);

// The heading of the group that begins at `number`, three lines with their
// line ends; the empty text for a number that begins no group.
std::string_view group_heading_before(int number);

// The ten groups, in the order of their numbers: 0 for the group that
// begins at 1, ... 9 for the reserved ones.
inline constexpr int GROUP_COUNT = 10;
int group_of(int number);

// A group's title, as its heading shows it: "[1]  変換操作".
std::string_view group_title(int group);

}  // namespace tembo
