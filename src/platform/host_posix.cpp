// The POSIX host.
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <langinfo.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <clocale>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "platform/file_copy.h"
#include "platform/host.h"
#include "platform/leftovers.h"
#include "platform/message.h"
#include "platform/output.h"
#include "platform/path.h"

namespace tembo {

namespace {

// A terminal that shows UTF-8 gets the text converted from code page 932;
// files and pipes get the bytes as they are.
struct Terminal {
  iconv_t converter = reinterpret_cast<iconv_t>(-1);
  bool converts() const { return converter != reinterpret_cast<iconv_t>(-1); }
};
Terminal terminals[2];  // standard output, standard error

// Appends the UTF-8 of `data`, whole characters, to `shown`.
void convert(Terminal& terminal, const char* data, std::size_t size, std::string& shown) {
  std::string in(data, size);
  char* from = in.data();
  std::size_t left = in.size();
  char block[4096];
  while (left != 0) {
    char* to = block;
    std::size_t room = sizeof block;
    const std::size_t done = iconv(terminal.converter, &from, &left, &to, &room);
    const int why = done == static_cast<std::size_t>(-1) ? errno : 0;
    shown.append(block, to - block);
    if (why == EILSEQ) {
      // No character of code page 932: shown as one question mark.
      shown += '?';
      ++from, --left;
    } else if (why == EINVAL) {
      // A character cut short: no character of code page 932 either.
      shown += '?';
      ++from, --left;
    }
  }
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

bool is_held_by_another_program(const std::string&) { return false; }

namespace {

std::int64_t nanoseconds(const struct timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

FileStamp stamp_of(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size), nanoseconds(status.st_mtim),
          nanoseconds(status.st_ctim), static_cast<std::uint32_t>(status.st_nlink)};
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
  if (lstat(host_path.c_str(), &status) != 0) return false;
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
  // Without waiting, and only a regular file: a FIFO put in the file's
  // place after the checks must not block the program.
  const int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat status;
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

long read_bytes(int handle, char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t count = read(handle, buffer, size);
    if (count >= 0 || errno != EINTR) return static_cast<long>(count);
  }
}

void close_file(int handle) { ::close(handle); }

namespace {

// The directory that holds `path`, without a separator at its end ("/" for
// the root).
std::string parent_directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::string_view TEMPORARY_PREFIX = ".tembo-";

}  // namespace

std::vector<std::string> temporary_files_beside(const std::string& target) {
  const std::string directory = parent_directory(target);
  std::vector<std::string> found;
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name = entry->d_name;
      if (name.size() == TEMPORARY_PREFIX.size() + 6 && name.substr(0, TEMPORARY_PREFIX.size()) == TEMPORARY_PREFIX) {
        found.push_back((directory == "/" ? "" : directory) + "/" + std::string(name));
      }
    }
    closedir(listing);
  }
  std::sort(found.begin(), found.end());
  return found;
}

std::uint64_t space_needed_beside(const std::string& target, std::uint64_t bytes, int files) {
  struct statvfs disk;
  if (statvfs(parent_directory(target).c_str(), &disk) != 0) return 0;
  const std::uint64_t block = disk.f_frsize != 0 ? disk.f_frsize : disk.f_bsize;
  if (block == 0) return 0;
  // Root may use the blocks kept back for it.
  const std::uint64_t free_blocks = geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  const std::uint64_t needed = static_cast<std::uint64_t>(files) * ((bytes + block - 1) / block);
  return needed > free_blocks ? (needed - free_blocks) * block : 0;
}

std::string command_to_allow_writing(const std::string& host_path) {
  std::string quoted = "'";
  for (char byte : host_path) quoted += byte == '\'' ? std::string("'\\''") : std::string(1, byte);
  return "chmod u+w " + quoted + "'";
}

int create_file_beside(const std::string& target, std::string& temporary) {
  std::string name = parent_directory(target) + "/" + std::string(TEMPORARY_PREFIX) + "XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return -1;
  struct stat status;
  struct stat made;
  // A file system without modes (FAT) gives every file the same: the new
  // file has the target's permissions, as far as it has any.
  const bool keeps_modes = fstat(fd, &made) == 0 && (made.st_mode & 07777) == 0600;
  if (keeps_modes && stat(target.c_str(), &status) == 0) {
    // The new file must have the target's permissions, or not be made.
    if (fchmod(fd, status.st_mode & 07777) != 0) {
      ::close(fd);
      unlink(name.c_str());
      return -1;
    }
    if (fchown(fd, status.st_uid, status.st_gid) != 0) {
      // Kept by whoever runs it: only root may give a file away.
    }
  }
  temporary = name;
  return fd;
}

int create_new_file(const std::string& path, bool& taken) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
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

namespace {

// The older backup under a free name beside it, so that it can be put back;
// false when it cannot be moved. `stash` stays empty when there is none.
bool stash_older_backup(const std::string& backup, std::string& stash) {
  struct stat status;
  if (lstat(backup.c_str(), &status) != 0) return errno == ENOENT;
  std::string name = parent_directory(backup) + "/.tembo-XXXXXX";
  const int fd = mkstemp(name.data());
  if (fd < 0) return false;
  ::close(fd);
  if (rename(backup.c_str(), name.c_str()) != 0) {
    unlink(name.c_str());
    return false;
  }
  stash = name;
  return true;
}

void put_back_older_backup(const std::string& stash, const std::string& backup) {
  if (!stash.empty()) rename(stash.c_str(), backup.c_str());
}

}  // namespace

ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& old_copy, const std::string& backup,
                                      std::string&) {
  // The copy becomes the backup, so the target is never missing; an older
  // backup waits under a free name until the target is replaced.
  std::string stash;
  if (!stash_older_backup(backup, stash)) return ReplaceFailure::BACKUP;
  if (rename(old_copy.c_str(), backup.c_str()) != 0) {
    put_back_older_backup(stash, backup);
    return ReplaceFailure::BACKUP;
  }
  if (rename(replacement.c_str(), target.c_str()) != 0) {
    rename(backup.c_str(), old_copy.c_str());
    put_back_older_backup(stash, backup);
    return ReplaceFailure::REPLACE;
  }
  if (!stash.empty()) unlink(stash.c_str());
  // The new names too reach the disk.
  const int directory = open(parent_directory(target).c_str(), O_RDONLY | O_CLOEXEC);
  const bool flushed = directory >= 0 && fsync(directory) == 0;
  if (directory >= 0) ::close(directory);
  return flushed ? ReplaceFailure::NONE : ReplaceFailure::NAMES_NOT_FLUSHED;
}

bool may_create_beside(const std::string& target) {
  return faccessat(AT_FDCWD, parent_directory(target).c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool is_marked_read_only(const std::string& host_path) {
  struct stat status;
  return stat(host_path.c_str(), &status) == 0 && (status.st_mode & S_IWUSR) == 0;
}

bool may_write_file(const std::string& host_path) {
  // An immutable file refuses writing even to root (EPERM).
  return faccessat(AT_FDCWD, host_path.c_str(), W_OK, AT_EACCESS) == 0;
}

namespace {

// True for a file or directory that no one may rename or remove entries of:
// immutable, or append-only (Linux's attributes).
bool is_fixed(const std::string& path, int open_flags) {
#ifdef __linux__
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW | open_flags);
  int flags = 0;
  const bool fixed = fd >= 0 && ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                     (flags & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
  if (fd >= 0) ::close(fd);
  return fixed;
#else
  (void)path, (void)open_flags;
  return false;
#endif
}

}  // namespace

bool may_replace_entry(const std::string& host_path) {
  const std::string directory_path = parent_directory(host_path);
  struct stat directory;
  if (stat(directory_path.c_str(), &directory) != 0 || is_fixed(directory_path, O_DIRECTORY)) {
    return false;
  }
  struct stat status;
  if (lstat(host_path.c_str(), &status) != 0) return errno == ENOENT;
  if (S_ISDIR(status.st_mode)) return false;
  if (S_ISREG(status.st_mode) && is_fixed(host_path, 0)) return false;
  // In a sticky directory only the file's owner, the directory's owner and
  // root may rename or remove it.
  const uid_t user = geteuid();
  return !(directory.st_mode & S_ISVTX) || user == 0 || user == status.st_uid ||
         user == directory.st_uid;
}

std::string long_name_path(const std::string& host_path) { return host_path; }

void pause_milliseconds(int milliseconds) {
  struct timespec wait = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
  }
}

bool remove_file(const std::string& path) { return unlink(path.c_str()) == 0; }

void remove_path_now(const char* path) {
  if (unlink(path) == 0 || rmdir(path) == 0 || errno != ENOTEMPTY) return;
  // A private directory in which an editor left files of its own (a swap
  // file, a backup): those go too.
  if (DIR* directory = opendir(path)) {
    while (const dirent* entry = readdir(directory)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      unlinkat(dirfd(directory), entry->d_name, 0);
    }
    closedir(directory);
  }
  rmdir(path);
}

namespace {

volatile sig_atomic_t running_child = 0;

extern "C" void pass_to_child(int signal_number) {
  if (running_child > 0) kill(static_cast<pid_t>(running_child), signal_number);
}

// Starts `argv` with stdout and stderr on `output` and `error` where they
// are not -1; -1 when it cannot be started, else its exit status.
int run_and_wait(const std::vector<std::string>& argv, int output, int error, bool pass_interrupts) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction pass {};
  pass.sa_handler = pass_to_child;
  pass.sa_flags = SA_RESTART;
  struct sigaction before_int;
  struct sigaction before_quit;
  struct sigaction before_term;
  struct sigaction before_hup;
  if (pass_interrupts) {
    // The child has them: the terminal sends Ctrl-C to it as well, and an
    // end asked of this program is passed on. Its own status then tells.
    sigaction(SIGINT, &ignore, &before_int);
    sigaction(SIGQUIT, &ignore, &before_quit);
    sigaction(SIGTERM, &pass, &before_term);
    sigaction(SIGHUP, &pass, &before_hup);
  }
  const pid_t child = fork();
  if (child == 0) {
    if (pass_interrupts) {
      sigaction(SIGINT, &before_int, nullptr);
      sigaction(SIGQUIT, &before_quit, nullptr);
      signal(SIGTERM, SIG_DFL);
      signal(SIGHUP, SIG_DFL);
    }
    if (output >= 0) dup2(output, STDOUT_FILENO);
    if (error >= 0) dup2(error, STDERR_FILENO);
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    execv(words[0], words.data());
    _exit(127);
  }
  int status = 0;
  running_child = child;
  pid_t waited_for = -1;
  while (child > 0 && (waited_for = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  const bool waited = child > 0 && waited_for == child;
  running_child = 0;
  if (pass_interrupts) {
    sigaction(SIGINT, &before_int, nullptr);
    sigaction(SIGQUIT, &before_quit, nullptr);
    sigaction(SIGTERM, &before_term, nullptr);
    sigaction(SIGHUP, &before_hup, nullptr);
  }
  if (!waited) return -1;
  if (!WIFEXITED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

}  // namespace

std::string user_editor() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return "vi";
}

int run_editor(const std::string& editor, long long line, const std::string& file) {
  std::vector<std::string> argv = {"/bin/sh", "-c", editor + " \"$@\"", editor};
  if (line > 0) argv.push_back("+" + std::to_string(line));
  argv.push_back(file);
  return run_and_wait(argv, -1, -1, true);
}

bool make_private_directory(std::string& path) {
  const char* base = std::getenv("TMPDIR");
  std::string name = std::string(base && *base ? base : "/tmp") + "/tembo-edit-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) return false;
  path = name;
  return true;
}

bool editor_takes_utf8() {
  setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
}

bool convert_text(std::string_view text, bool to_utf8, std::string& converted) {
  const iconv_t converter = to_utf8 ? iconv_open("UTF-8", "CP932") : iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1)) return false;
  std::string in(text);
  converted.assign(in.size() * 3 + 16, '\0');
  char* from = in.data();
  std::size_t left = in.size();
  char* to = converted.data();
  std::size_t room = converted.size();
  const bool done = iconv(converter, &from, &left, &to, &room) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  converted.resize(converted.size() - room);
  return done;
}


namespace {

// The message of an interrupt, in the bytes that standard error shows,
// made before any interrupt can come.
char interrupt_message[1024];
std::size_t interrupt_message_size = 0;

extern "C" void on_interrupt(int signal_number) {
  remove_leftovers();
  if (interrupt_message_size != 0) {
    [[maybe_unused]] const ssize_t written =
        write(STDERR_FILENO, interrupt_message, interrupt_message_size);
  }
  // The handler was reset: the signal, raised again, ends the program as
  // interrupted once the handler returns.
  raise(signal_number);
}

constexpr int INTERRUPTS[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void guard_interrupts(const Message& message) {
  // Converted on its own, so that the terminal's state is not touched.
  std::string shown;
  if (!(terminals[1].converts() && message_in_utf8(message, shown))) shown = message.bytes();
  interrupt_message_size = std::min(shown.size(), sizeof interrupt_message);
  std::memcpy(interrupt_message, shown.data(), interrupt_message_size);
  // A write that fails says so, whether its reader went away or a file
  // size limit stops it.
  signal(SIGPIPE, SIG_IGN);
  signal(SIGXFSZ, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int number : INTERRUPTS) sigaddset(&action.sa_mask, number);
  for (int number : INTERRUPTS) {
    // An interrupt ignored by whoever started the program stays ignored.
    struct sigaction before;
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

namespace {

bool deferred = false;

void block_interrupts(int how) {
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int number : INTERRUPTS) sigaddset(&interrupts, number);
  sigprocmask(how, &interrupts, nullptr);
}

}  // namespace

void hold_interrupts() { block_interrupts(SIG_BLOCK); }

void release_interrupts() {
  if (!deferred) block_interrupts(SIG_UNBLOCK);
}

void defer_interrupts() {
  deferred = true;
  block_interrupts(SIG_BLOCK);
}

int stream_handle(Stream stream) {
  return stream == Stream::STANDARD_OUTPUT ? STDOUT_FILENO : STDERR_FILENO;
}

bool converts_for_screen(Stream stream) {
  return terminals[stream == Stream::STANDARD_OUTPUT ? 0 : 1].converts();
}


bool show_on_screen(Stream stream, const char* data, std::size_t size, bool users) {
  Terminal& terminal = terminals[stream == Stream::STANDARD_OUTPUT ? 0 : 1];
  std::string shown;
  append_in_utf8({data, size}, users, shown, [&](std::string_view piece, std::string& out) {
    convert(terminal, piece.data(), piece.size(), out);
    return true;
  });
  return write_all(stream_handle(stream), shown.data(), shown.size());
}


}  // namespace tembo
