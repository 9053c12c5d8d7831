// The key map: which key does what, as one HTML page that every browser of
// the input method's users shows (HTML 4.01, code page 932, no script).
#pragma once

#include <string>
#include <string_view>

#include "keys/key_code.h"

namespace tembo {

// The page for the keys of `table`, with LF line ends: heading with path
// and time stamp, the map, the group colours, the keys that have no cell,
// and the count of free cells.
std::string key_map_page(std::string_view shown_path, std::string_view timestamp,
                         const KeyTable& table);

}  // namespace tembo
