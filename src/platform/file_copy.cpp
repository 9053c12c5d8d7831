#include "platform/host.h"

namespace tembo {

bool copy_file_bytes(int from, int to, std::int64_t count) {
  char block[64 * 1024];
  while (count != 0) {
    const std::size_t want = count < 0 || count > static_cast<std::int64_t>(sizeof block)
                                 ? sizeof block
                                 : static_cast<std::size_t>(count);
    const long got = read_bytes(from, block, want);
    if (got < 0) return false;
    if (got == 0) return count < 0;
    if (!write_file_bytes(to, block, static_cast<std::size_t>(got))) return false;
    if (count > 0) count -= got;
  }
  return true;
}

bool read_exactly(int from, char* data, std::size_t size) {
  while (size != 0) {
    const long got = read_bytes(from, data, size);
    if (got <= 0) return false;
    data += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

}  // namespace tembo
