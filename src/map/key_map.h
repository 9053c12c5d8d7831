// The key map: which key does what, as one HTML page that every browser of
// the input method's users shows (HTML 4.01, code page 932, no script).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "keys/key_code.h"

namespace tembo {

// The four columns of the map.
inline constexpr int MODIFIER_COLUMNS = 4;
inline constexpr std::uint8_t COLUMN_MODIFIERS[MODIFIER_COLUMNS] = {
    0, KEY_FLAG_SHIFT, KEY_FLAG_CTRL, KEY_FLAG_SHIFT | KEY_FLAG_CTRL};

// One row: a key that the notation can name, without modifiers, and which
// of its columns are keys at all (a character key goes only with CTRL).
struct MapRow {
  KeyCode key;
  bool column_exists[MODIFIER_COLUMNS];
};

// The rows in the order of the map: the character keys @ to _, the space,
// then the named keys by number.
std::vector<MapRow> map_rows();

// The key of a row's column.
KeyCode key_in_column(const MapRow& row, int column);

// The page for the keys of `table`, with LF line ends: heading with path
// and time stamp, the map, the group colours, the keys that have no cell,
// and the count of free cells.
std::string key_map_page(std::string_view shown_path, std::string_view timestamp,
                         const KeyTable& table);

}  // namespace tembo
