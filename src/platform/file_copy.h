// Copying between open files, made of the host's reads and writes, the
// same on every host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tembo {

// Copies `count` bytes from `from` to `to`, or all that is left when
// `count` is -1. SHORT when fewer bytes are left.
enum class CopyResult { DONE, READ_FAILED, WRITE_FAILED, SHORT };
CopyResult copy_file_bytes(int from, int to, std::int64_t count);
// Reads exactly `size` bytes, or fails.
bool read_exactly(int from, char* data, std::size_t size);

}  // namespace tembo
