// Files as the host opens, reads, writes, stamps and removes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/file_time.h"

namespace tembo {

// True only for a regular file that can be opened for reading.
bool is_readable_regular_file(const std::string& host_path);

// True when another program holds the file open so that it can be neither
// read nor renamed (Windows' sharing modes); never on POSIX.
bool is_held_by_another_program(const std::string& host_path);

// When the last component of `host_path` is a symbolic link: true, with
// the absolute path of the file it finally leads to in `target`. False for
// any other file, and on hosts without such links.
bool symbolic_link_target(const std::string& host_path, std::string& target);

// What tells one file from another, its size and its count of names. POSIX:
// device and inode. Windows: volume serial number and file index. Whether
// a file changed meanwhile is told by its bytes, never by its clock, which
// a FAT disk keeps to two seconds.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::int64_t size = -1;
  std::uint32_t names = 0;
};
inline bool same_file(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.file == b.file;
}
bool stamp_of_open_file(int handle, FileStamp& stamp);
// The file that `host_path` finally leads to.
bool stamp_of_file(const std::string& host_path, FileStamp& stamp);
// The directory entry itself: a symbolic link is not followed. False when
// there is none.
bool stamp_of_entry(const std::string& host_path, FileStamp& stamp);

// The file's last write, as local time in DOS date and time words.
// Returns false, leaving both words 0, when the time cannot be read.
bool read_file_time(const std::string& host_path, DosFileTime& time);

// Raw binary reading. open_for_reading returns -1 when the file cannot be
// opened; read_bytes returns the count read, 0 at the end, -1 on error.
int open_for_reading(const std::string& host_path);
long read_bytes(int handle, char* buffer, std::size_t size);
void close_file(int handle);

// A file that must not exist yet: created empty for writing, or -1, with
// `taken` true when the name was already taken.
int create_new_file(const std::string& path, bool& taken);
// One raw write: the count of bytes written, -1 on an error (a write that
// a signal interrupted is tried again).
long write_some(int handle, const char* data, std::size_t size);
// Makes what was written reach the disk itself.
bool flush_file_to_disk(int handle);

// Waits a little, for a file that another program holds.
void pause_milliseconds(int milliseconds);

bool remove_file(const std::string& path);

}  // namespace tembo
