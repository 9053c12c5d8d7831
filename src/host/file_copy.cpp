/*
 * Loops over the host's single reads and writes, each of which may move fewer bytes than asked,
 * until a whole request is met or fails. Copying goes through one stack block, which write_all
 * empties before the next read; comparing fills its two blocks first, so that short reads at
 * different places do not pass for a difference. Handles passed in stay open, standing where the
 * last read or write left them, while the functions that take a path open and close their own.
 */
#include "host/file_copy.h"

#include <cstring>

#include "host/files.h"

namespace tembo {

bool write_all(int handle, const char* data, std::size_t size) {
  while (size != 0) {
    const long count = write_some(handle, data, size);
    // A count of 0 ends it too, since repeating a write that makes no progress could go on for
    // ever.
    if (count <= 0) return false;
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

CopyResult copy_file_bytes(int from, int to, std::int64_t count) {
  char block[64 * 1024];
  while (count != 0) {
    // For a count of 65537 the first request is 65536 bytes and the second 1, so that nothing past
    // the count is taken from the source. A negative count is never lowered and asks for full
    // blocks up to the end.
    const std::size_t want = count < 0 || count > static_cast<std::int64_t>(sizeof block)
                                 ? sizeof block
                                 : static_cast<std::size_t>(count);
    const long got = read_bytes(from, block, want);
    if (got < 0) return CopyResult::READ_FAILED;
    if (got == 0) return count < 0 ? CopyResult::DONE : CopyResult::SHORT;
    if (!write_all(to, block, static_cast<std::size_t>(got))) {
      return CopyResult::WRITE_FAILED;
    }
    if (count > 0) count -= got;
  }
  return CopyResult::DONE;
}

namespace {

// As many bytes as there are, up to `size`: fewer only at the end. -1 on
// an error.
long read_full(int from, char* data, std::size_t size) {
  std::size_t got = 0;
  while (got < size) {
    const long count = read_bytes(from, data + got, size - got);
    if (count < 0) return -1;
    if (count == 0) break;
    got += static_cast<std::size_t>(count);
  }
  return static_cast<long>(got);
}

}  // namespace

CompareResult compare_file_bytes(int a, int b) {
  static constexpr std::size_t BLOCK = 16 * 1024;
  char first[BLOCK];
  char second[BLOCK];
  for (;;) {
    const long got_first = read_full(a, first, BLOCK);
    const long got_second = read_full(b, second, BLOCK);
    if (got_first < 0 || got_second < 0) return CompareResult::READ_FAILED;
    // The counts are compared first: memcmp then sees only bytes that both reads filled.
    if (got_first != got_second || std::memcmp(first, second, static_cast<std::size_t>(got_first)) != 0) {
      return CompareResult::DIFFERENT;
    }
    if (got_first == 0) return CompareResult::SAME;
  }
}

std::string read_whole_file(const std::string& path) {
  std::string bytes;
  const int handle = open_for_reading(path);
  if (handle < 0) return bytes;
  char block[64 * 1024];
  for (long count; (count = read_bytes(handle, block, sizeof block)) > 0;) bytes.append(block, count);
  close_file(handle);
  return bytes;
}

bool write_whole_file(const std::string& path, std::string_view bytes) {
  bool taken = false;
  // The result is not needed: a missing file is no obstacle, and one that could not be removed
  // makes create_new_file fail.
  remove_file(path);
  const int handle = create_new_file(path, taken);
  if (handle < 0) return false;
  const bool written = write_all(handle, bytes.data(), bytes.size());
  close_file(handle);
  return written;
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
