// Key notation: any token reads without harm; a code formats to at most 8
// bytes, and a code that the notation carries reads back as itself.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "keys/notation.h"

namespace {

bool named_key(unsigned number) {
  return number == 8 || number == 9 || number == 13 || number == 27 ||
         (number >= 33 && number <= 47) || (number >= 96 && number <= 107);
}

// Undefined and bad codes, and codes whose modifier holds only shift and
// ctrl, plus the named-key flag exactly for a named key other than space.
bool carried(tembo::KeyCode code) {
  if (code == tembo::KEY_UNDEFINED || code == tembo::KEY_BAD_CHARACTER) return true;
  const unsigned modifier = code >> 8;
  const unsigned number = code & 0xFF;
  if (modifier & ~0x15u) return false;
  return (modifier & 0x01) ? named_key(number) : number <= 32;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view token(reinterpret_cast<const char*>(data), size);
  const tembo::KeyCode read = tembo::parse_key_notation(token);
  if (tembo::format_key_code(read).size() > 8) std::abort();

  if (size >= 2) {
    const tembo::KeyCode code = static_cast<tembo::KeyCode>(data[0] << 8 | data[1]);
    const std::string text = tembo::format_key_code(code);
    if (text.size() > 8) std::abort();
    if (carried(code) && tembo::parse_key_notation(text) != code) std::abort();
  }
  return 0;
}
