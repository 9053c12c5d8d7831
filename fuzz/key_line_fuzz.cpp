// Key line: decoding any line of the key line's length and encoding it again
// gives a line of that length: the tag, then each digit in small letters,
// any other byte as '0'.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "settings/key_line.h"

namespace {

char expected_digit(char byte) {
  if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f')) return byte;
  if (byte >= 'A' && byte <= 'F') return static_cast<char>(byte - 'A' + 'a');
  return '0';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string line(tembo::KEY_LINE_TAG);
  line.append(reinterpret_cast<const char*>(data), std::min(size, tembo::KEY_LINE_DIGITS));
  line.resize(tembo::KEY_LINE_BYTES, 'f');

  const std::string again = tembo::encode_key_line(tembo::decode_key_line(line));
  if (again.size() != tembo::KEY_LINE_BYTES) std::abort();
  if (again.compare(0, tembo::KEY_LINE_TAG.size(), tembo::KEY_LINE_TAG) != 0) std::abort();
  for (std::size_t i = tembo::KEY_LINE_TAG.size(); i < line.size(); ++i) {
    if (again[i] != expected_digit(line[i])) std::abort();
  }
  return 0;
}
