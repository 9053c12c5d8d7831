/*
 * Loops over the host's single reads and writes, which may move fewer bytes than asked, until the
 * whole size is done or a call fails.
 */
#include "platform/file_copy.h"

#include "platform/host.h"

namespace tembo {

bool write_all(int handle, const char* data, std::size_t size) {
  while (size != 0) {
    const long count = write_some(handle, data, size);
    // A count of 0 fails too, or the loop might never end.
    if (count <= 0) return false;
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

bool write_file_bytes(int handle, const char* data, std::size_t size) {
  return write_all(handle, data, size);
}

CopyResult copy_file_bytes(int from, int to, std::int64_t count) {
  char block[64 * 1024];
  while (count != 0) {
    // A count of 100000 asks for 65536 bytes first, then 34464 if that read was full.
    const std::size_t want = count < 0 || count > static_cast<std::int64_t>(sizeof block)
                                 ? sizeof block
                                 : static_cast<std::size_t>(count);
    const long got = read_bytes(from, block, want);
    if (got < 0) return CopyResult::READ_FAILED;
    if (got == 0) return count < 0 ? CopyResult::DONE : CopyResult::SHORT;
    if (!write_file_bytes(to, block, static_cast<std::size_t>(got))) {
      return CopyResult::WRITE_FAILED;
    }
    // A negative count stays as it is, so only a read of 0 ends that copy well.
    if (count > 0) count -= got;
  }
  return CopyResult::DONE;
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
