// Files on POSIX.
#include "host/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <string>

namespace tembo {

// Opening the file tests the permission to read it, and fstat then tells the type of the very file
// opened, whatever the path names by then.
bool is_readable_regular_file(const std::string& host_path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  return regular;
}

bool is_held_by_another_program(const std::string&) { return false; }

namespace {

FileStamp stamp_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size), static_cast<std::uint32_t>(status.st_nlink)};
}

}  // namespace

bool stamp_of_open_file(int handle, FileStamp& stamp) {
  struct stat status;
  if (fstat(handle, &status) != 0) return false;
  stamp = stamp_of(status);
  return true;
}

bool stamp_of_file(const std::string& host_path, FileStamp& stamp) {
  struct stat status;
  if (stat(host_path.c_str(), &status) != 0) return false;
  stamp = stamp_of(status);
  return true;
}

bool stamp_of_entry(const std::string& host_path, FileStamp& stamp) {
  struct stat status;
  // lstat succeeds for a link whose target is gone, where stat would fail, so such a link still
  // counts as an entry.
  if (lstat(host_path.c_str(), &status) != 0) return false;
  stamp = stamp_of(status);
  return true;
}

bool symbolic_link_target(const std::string& host_path, std::string& target) {
  struct stat status;
  if (lstat(host_path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
  char resolved[PATH_MAX];
  // realpath follows the whole chain and needs the file at its end to exist: a dangling link gives
  // false and leaves target as it was.
  if (realpath(host_path.c_str(), resolved) == nullptr) return false;
  target = resolved;
  return true;
}

bool read_file_time(const std::string& host_path, DosFileTime& time) {
  time = DosFileTime{};
  struct stat status;
  if (stat(host_path.c_str(), &status) != 0) return false;
  // localtime_r, unlike localtime, is not required to set the time zone from the environment, so
  // that is done first.
  tzset();
  struct tm local;
  if (localtime_r(&status.st_mtime, &local) == nullptr) return false;
  // tm_year counts from 1900 and tm_mon from 0: June 1995 arrives as 95 and 5.
  time = pack_dos_file_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour, local.tm_min, local.tm_sec);
  return true;
}

int open_for_reading(const std::string& host_path) {
  // Without waiting, and only a regular file: a FIFO put in the file's
  // place after the checks must not block the program.
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat status;
  // A directory opens for reading too and is turned away here, as is a FIFO.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long read_bytes(int handle, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = read(handle, buffer, size);
    // EINTR means that the signal came before any byte was read, so the call can be repeated
    // without losing data. A short count is returned as it is, for the caller to go on from.
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

void close_file(int handle) { ::close(handle); }

int create_new_file(const std::string& path, bool& taken) {
  // O_EXCL makes the test for the name and the creation one step, so no other program can take the
  // name in between; a symbolic link counts as taken, even a dangling one.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  // errno tells something only after a failure, so fd is tested first.
  taken = fd < 0 && errno == EEXIST;
  return fd;
}

long write_some(int handle, const char* data, std::size_t size) {
  for (;;) {
    const ssize_t count = write(handle, data, size);
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

bool flush_file_to_disk(int handle) { return fsync(handle) == 0; }

void pause_milliseconds(int milliseconds) {
  // The nanoseconds must stay below one second: 1500 becomes 1 second and 500000000 nanoseconds.
  struct timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  // An interrupted nanosleep stores the time still left in wait, so the next round sleeps only the
  // rest.
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

}  // namespace tembo
