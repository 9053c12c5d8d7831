// Host services: the few things that differ between POSIX and Windows.
// One implementation per host (host_posix.cpp, host_windows.cpp); nothing
// outside this directory calls a host API directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/file_time.h"

namespace tembo {

// Makes sure standard output and standard error are usable handles in
// binary mode. A closed one is replaced by a handle that refuses writes,
// so that output to it is reported as failed and no file opened later can
// take its place.
void prepare_standard_streams();

// The absolute host spelling of `argument`, or false when the host cannot
// make one (current directory gone, say). No length limit is applied here.
bool make_full_path(const char* argument, std::string& full);

// True only for a regular file that can be opened for reading.
bool is_readable_regular_file(const std::string& host_path);

// When the last component of `host_path` is a symbolic link: true, with
// the absolute path of the file it finally leads to in `target`. False for
// any other file, and on hosts without such links.
bool symbolic_link_target(const std::string& host_path, std::string& target);

// What tells that a file has changed: its size and its last write.
struct FileStamp {
  std::int64_t size = -1;
  std::int64_t written_seconds = 0;
  std::int64_t written_nanoseconds = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
bool stamp_of_open_file(int handle, FileStamp& stamp);
bool stamp_of_file(const std::string& host_path, FileStamp& stamp);

// The file's last write, as local time in DOS date and time words.
// Returns false, leaving both words 0, when the time cannot be read.
bool read_file_time(const std::string& host_path, DosFileTime& time);

// Raw binary reading. open_for_reading returns -1 when the file cannot be
// opened; read_bytes returns the count read, 0 at the end, -1 on error.
int open_for_reading(const std::string& host_path);
long read_bytes(int handle, char* buffer, std::size_t size);
void close_file(int handle);

// Replacing a file so that it always holds either its old or its new
// content. First a new file beside it: created empty for writing, with the
// target's permissions where the host has them; its name in `temporary`.
// -1 when it cannot be made.
int create_file_beside(const std::string& target, std::string& temporary);
bool write_file_bytes(int handle, const char* data, std::size_t size);
// Makes what was written reach the disk itself.
bool flush_file_to_disk(int handle);

// Made of the calls above, the same on every host (file_copy.cpp).
// Copies `count` bytes from `from` to `to`, or all that is left when
// `count` is -1. SHORT when fewer bytes are left.
enum class CopyResult { DONE, READ_FAILED, WRITE_FAILED, SHORT };
CopyResult copy_file_bytes(int from, int to, std::int64_t count);
// Reads exactly `size` bytes, or fails.
bool read_exactly(int from, char* data, std::size_t size);

enum class ReplaceFailure {
  NONE,
  BACKUP,        // no backup made; the target is as it was
  REPLACE,       // the target is as it was (the backup may be made)
  NOT_RESTORED,  // the target's name is free: its old content stands under
                 // the name `moved_aside` and in the backup
};

// Puts `replacement` in the place of `target`, whose old content stays as
// `backup` (an older file there is replaced). `old_copy`, beside the
// target, holds that old content as read; it becomes the backup where the
// host does not make the backup itself, and is gone on success. On failure
// `replacement` and `old_copy` still exist, and the target is as it was
// but for NOT_RESTORED, which only a host without an atomic replacement
// can give.
ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& old_copy, const std::string& backup,
                                      std::string& moved_aside);

bool remove_file(const std::string& path);

enum class Stream { STANDARD_OUTPUT, STANDARD_ERROR };

// Writes all bytes as they are; false when the host refused any of them.
bool write_bytes(Stream stream, const char* data, std::size_t size);

[[noreturn]] void exit_process(int status);

}  // namespace tembo
