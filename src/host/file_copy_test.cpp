/*
 * Checks copy_file_bytes on real files and, outside Windows, on a pipe: the result, the bytes that
 * arrive and where the source handle is left. For ordinary files copy_from does the whole round,
 * from writing the source to a scratch file to reading the copy back and removing it. The tests of
 * read errors and short reads make their own source handles, since copy_from opens a regular file
 * for reading.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#ifdef _WIN32
#include <io.h>
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <string>

#include "host/file_copy.h"
#include "host/files.h"
#include "host/replace.h"
#include "scratch_file.h"

namespace tembo {
namespace {

// Equal to the block inside copy_file_bytes, so that the sizes tested fall just before, on and
// just after its edge; the two must change together.
constexpr std::int64_t BLOCK = 64 * 1024;

std::string numbered_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  // i * 7 alone repeats every 256 bytes, which would make all blocks alike. With i / 251 added, a
  // byte one block further on differs by 261 or 262, that is 5 or 6 modulo 256, so a repeated or
  // misplaced block shows.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  return bytes;
}

// Copies `count` bytes of a file holding `source`; gives what reached the
// copy, and the byte that the source handle reads next (-1 at its end).
struct Copied {
  CopyResult result;
  std::string bytes;
  int next;
};

Copied copy_from(const std::string& source, std::int64_t count) {
  const ScratchFile from_file(source);
  const ScratchFile to_file("");
  const int from = open_for_reading(from_file.path());
  std::string temporary;
  const int to = create_file_beside(to_file.path(), temporary);
  EXPECT_GE(from, 0);
  EXPECT_GE(to, 0);
  Copied copied{copy_file_bytes(from, to, count), "", -1};
  char next = 0;
  // Read from the same handle after the copy, this shows whether the copy took more than its
  // count. The cast keeps a byte of 0xFF at 255, apart from the -1 that marks the end.
  if (read_bytes(from, &next, 1) == 1) copied.next = static_cast<unsigned char>(next);
  close_file(from);
  close_file(to);
  copied.bytes = read_file(temporary);
  remove_file(temporary);
  return copied;
}

TEST(CopyFileBytes, CopiesExactlyTheCountAcrossBlocks) {
  const std::string source = numbered_bytes(3 * BLOCK + 17);
  const std::int64_t sizes[] = {0, 1, BLOCK - 1, BLOCK, BLOCK + 1, 2 * BLOCK + 5,
                                static_cast<std::int64_t>(source.size())};
  for (const std::int64_t count : sizes) {
    const Copied copied = copy_from(source, count);
    EXPECT_EQ(copied.result, CopyResult::DONE) << count;
    EXPECT_TRUE(copied.bytes == source.substr(0, count)) << count << ": " << copied.bytes.size();
    const int next = count < static_cast<std::int64_t>(source.size())
                         ? static_cast<unsigned char>(source[count])
                         : -1;
    EXPECT_EQ(copied.next, next) << count;
  }
}

TEST(CopyFileBytes, AllThatIsLeft) {
  for (const std::size_t size : {std::size_t{0}, std::size_t{BLOCK}, std::size_t{2 * BLOCK + 3}}) {
    const std::string source = numbered_bytes(size);
    const Copied copied = copy_from(source, -1);
    EXPECT_EQ(copied.result, CopyResult::DONE) << size;
    EXPECT_TRUE(copied.bytes == source) << size;
  }
}

TEST(CopyFileBytes, FailsWhenFewerBytesAreLeft) {
  // 11 is asked for as it is, while BLOCK + 11 is first cut to a full block; both get 10 bytes and
  // then meet the end, with the 10 bytes already written.
  for (const std::int64_t count : {std::int64_t{11}, BLOCK + 11}) {
    const Copied copied = copy_from(numbered_bytes(10), count);
    EXPECT_EQ(copied.result, CopyResult::SHORT) << count;
    EXPECT_TRUE(copied.bytes == numbered_bytes(10)) << count;
  }
}

TEST(CopyFileBytes, FailsOnAReadError) {
  // A handle open for writing only cannot be read.
  const ScratchFile from_file(numbered_bytes(100));
  const ScratchFile to_file("");
  const int from = open(from_file.path().c_str(), O_WRONLY);
  ASSERT_GE(from, 0);
  std::string temporary;
  const int to = create_file_beside(to_file.path(), temporary);
  // Both ways of counting are tried, to the end and by a number, as a read error must not be taken
  // for the end in either.
  EXPECT_EQ(copy_file_bytes(from, to, -1), CopyResult::READ_FAILED);
  EXPECT_EQ(copy_file_bytes(from, to, 10), CopyResult::READ_FAILED);
  close(from);
  close_file(to);
  remove_file(temporary);
}

#ifndef _WIN32
TEST(CopyFileBytes, TakesShortReads) {
  // A pipe hands out what has been written so far, not whole blocks.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string source = numbered_bytes(50000);
  const pid_t writer = fork();
  if (writer == 0) {
    for (std::size_t at = 0; at < source.size(); at += 1000) {
      // The child leaves by _exit, so that it runs none of the exit handlers it inherited from the
      // test program.
      if (write(ends[1], source.data() + at, 1000) != 1000) _exit(1);
      usleep(100);
    }
    _exit(0);
  }
  // While the parent held this end open, a read could never see the end of the pipe, and a child
  // that stopped early would leave the copy waiting.
  close(ends[1]);
  const ScratchFile to_file("");
  std::string temporary;
  const int to = create_file_beside(to_file.path(), temporary);
  // 45500 is no multiple of 1000, so the copy has to stop inside one of the child's pieces, with
  // 4500 bytes of the source not asked for.
  EXPECT_EQ(copy_file_bytes(ends[0], to, 45500), CopyResult::DONE);
  close(ends[0]);
  close_file(to);
  EXPECT_TRUE(read_file(temporary) == source.substr(0, 45500));
  remove_file(temporary);
  int status = 0;
  waitpid(writer, &status, 0);
}
#endif

}  // namespace
}  // namespace tembo
