// The POSIX host.
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/host.h"
#include "platform/path.h"

namespace tembo {

namespace {

// A terminal that shows UTF-8 gets the text converted from code page 932;
// files and pipes get the bytes as they are.
struct Terminal {
  iconv_t converter = reinterpret_cast<iconv_t>(-1);
  char pending[4];           // a character cut by the end of the last write
  std::size_t pending_size = 0;
  bool converts() const { return converter != reinterpret_cast<iconv_t>(-1); }
};
Terminal terminals[2];  // standard output, standard error

bool write_all(int fd, const char* data, std::size_t size) {
  while (size != 0) {
    const ssize_t count = write(fd, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

bool write_converted(Terminal& terminal, int fd, const char* data, std::size_t size) {
  std::string in(terminal.pending, terminal.pending_size);
  in.append(data, size);
  terminal.pending_size = 0;
  char* from = in.data();
  std::size_t left = in.size();
  char block[4096];
  while (left != 0) {
    char* to = block;
    std::size_t room = sizeof block;
    const std::size_t done = iconv(terminal.converter, &from, &left, &to, &room);
    const int why = done == static_cast<std::size_t>(-1) ? errno : 0;
    if (!write_all(fd, block, to - block)) return false;
    if (why == EILSEQ) {
      // No character of code page 932: shown as one question mark.
      if (!write_all(fd, "?", 1)) return false;
      ++from, --left;
    } else if (why == EINVAL) {
      // The first byte of a character whose second comes with the next write.
      std::memcpy(terminal.pending, from, left);
      terminal.pending_size = left;
      left = 0;
    }
  }
  return true;
}

}  // namespace

void prepare_standard_streams() {
  const bool terminal[2] = {isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
  if (terminal[0] || terminal[1]) {
    setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
      for (int i = 0; i < 2; ++i) {
        if (terminal[i]) terminals[i].converter = iconv_open("UTF-8", "CP932");
      }
    }
  }
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // A read-only handle in the closed slot: writes to it fail, and no
      // file opened later lands there.
      const int placeholder = open("/dev/null", O_RDONLY);
      if (placeholder >= 0 && placeholder != fd) {
        dup2(placeholder, fd);
        ::close(placeholder);
      }
    }
  }
}

bool make_full_path(const char* argument, std::string& full) {
  if (argument[0] == '/') {
    full = lexical_full_path("/", argument);
    return true;
  }
  char directory[PATH_MAX];
  if (getcwd(directory, sizeof directory) == nullptr) return false;
  full = lexical_full_path(directory, argument);
  return true;
}

bool is_readable_regular_file(const std::string& host_path) {
  // Without O_NONBLOCK, opening a FIFO would wait for a writer.
  const int fd = open(host_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat status;
  const bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  ::close(fd);
  return regular;
}

namespace {

FileStamp stamp_of(const struct stat& status) {
  return {static_cast<std::int64_t>(status.st_size), static_cast<std::int64_t>(status.st_mtim.tv_sec),
          static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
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

bool symbolic_link_target(const std::string& host_path, std::string& target) {
  struct stat status;
  if (lstat(host_path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return false;
  char resolved[PATH_MAX];
  if (realpath(host_path.c_str(), resolved) == nullptr) return false;
  target = resolved;
  return true;
}

bool read_file_time(const std::string& host_path, DosFileTime& time) {
  time = DosFileTime{};
  struct stat status;
  if (stat(host_path.c_str(), &status) != 0) return false;
  tzset();
  struct tm local;
  if (localtime_r(&status.st_mtime, &local) == nullptr) return false;
  time = pack_dos_file_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                            local.tm_hour, local.tm_min, local.tm_sec);
  return true;
}

int open_for_reading(const std::string& host_path) {
  return open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
}

long read_bytes(int handle, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = read(handle, buffer, size);
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

void close_file(int handle) { ::close(handle); }

namespace {

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int create_file_beside(const std::string& target, std::string& temporary) {
  std::string name = directory_of(target) + "/.tembo-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return -1;
  struct stat status;
  if (stat(target.c_str(), &status) == 0) {
    fchmod(fd, status.st_mode & 07777);
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Kept by whoever runs it: only root may give a file away.
    }
  }
  temporary = name;
  return fd;
}

bool write_file_bytes(int handle, const char* data, std::size_t size) {
  return write_all(handle, data, size);
}

bool flush_file_to_disk(int handle) { return fsync(handle) == 0; }

ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& old_copy, const std::string& backup,
                                      std::string&) {
  // The copy becomes the backup, so the target is never missing.
  if (rename(old_copy.c_str(), backup.c_str()) != 0) return ReplaceFailure::BACKUP;
  if (rename(replacement.c_str(), target.c_str()) != 0) return ReplaceFailure::REPLACE;
  const int directory = open(directory_of(target).c_str(), O_RDONLY | O_CLOEXEC);
  if (directory >= 0) {
    fsync(directory);  // the new names too reach the disk
    ::close(directory);
  }
  return ReplaceFailure::NONE;
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

bool write_bytes(Stream stream, const char* data, std::size_t size) {
  const bool output = stream == Stream::STANDARD_OUTPUT;
  Terminal& terminal = terminals[output ? 0 : 1];
  const int fd = output ? STDOUT_FILENO : STDERR_FILENO;
  return terminal.converts() ? write_converted(terminal, fd, data, size)
                             : write_all(fd, data, size);
}

void exit_process(int status) { std::exit(status); }

}  // namespace tembo
