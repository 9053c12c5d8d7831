// Copying between open files, made of the host's reads and writes, the
// same on every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tembo {

// Writes all bytes, by the host's raw writes; false when any is refused.
bool write_all(int handle, const char* data, std::size_t size);

// Copies `count` bytes from `from` to `to`, or all that is left when
// `count` is -1. SHORT when fewer bytes are left.
enum class CopyResult { DONE, READ_FAILED, WRITE_FAILED, SHORT };
CopyResult copy_file_bytes(int from, int to, std::int64_t count);
// Whether two open files hold the same bytes from where they stand to
// their ends.
enum class CompareResult { SAME, DIFFERENT, READ_FAILED };
CompareResult compare_file_bytes(int a, int b);

// The bytes of the file at `path`: as many as could be read, none where
// it cannot be opened.
std::string read_whole_file(const std::string& path);

// `bytes` as the whole of a new file at `path`, made in place of any file
// of that name; false when it could not be made or written.
bool write_whole_file(const std::string& path, std::string_view bytes);

// Reads exactly `size` bytes, or fails.
bool read_exactly(int from, char* data, std::size_t size);

}  // namespace tembo
