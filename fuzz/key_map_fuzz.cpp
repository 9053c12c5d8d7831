// The key map over any key table: every key of every operation is on the
// page exactly once, in a cell or in the list of keys without one, and the
// free cells and the bound ones add up to the map's cells.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "keys/key_code.h"
#include "map/key_map.h"

namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t found = 0;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += what.size()) {
    ++found;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Two bytes a code, first and second key of operations 1, 2, ...; the
  // rest have no keys.
  tembo::KeyTable table{};
  std::size_t bound = 0;
  for (int number = 1; number <= tembo::FUNCTION_COUNT; ++number) {
    tembo::KeyCode* keys[] = {&table[number].first, &table[number].second};
    for (tembo::KeyCode* key : keys) {
      const std::size_t at = 2 * (2 * (number - 1) + (key == keys[1]));
      *key = at + 1 < size ? static_cast<tembo::KeyCode>(data[at] << 8 | data[at + 1])
                           : tembo::KEY_UNDEFINED;
      bound += *key != tembo::KEY_UNDEFINED;
    }
  }
  const std::string page = tembo::key_map_page("/X.SET", "80-00-00 00:00:00", table);
  // Entries in cells are <div class="gN">; rows of the list, like the one
  // row of the group colours, <tr><td class="gN">.
  if (count(page, "<div class=\"g") + count(page, "<tr><td class=\"g") - 1 != bound) std::abort();
  // 64 rows of 4 columns; the character keys lack 2 each.
  if (count(page, "<td class=\"none\">") != 64) std::abort();
  if (count(page, " id=\"k") != 192) std::abort();
  if (page.find("<p>空きキー: " + std::to_string(count(page, "<td class=\"free\"")) + " / 192</p>") ==
      std::string::npos) {
    std::abort();
  }
  return 0;
}
