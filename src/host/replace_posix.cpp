// Replacing a file on POSIX: renames within its directory, which is
// flushed after.
#include "host/replace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/editor.h"

namespace tembo {

namespace {

// The directory that holds `path`, without a separator at its end ("/" for
// the root).
std::string parent_directory(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

constexpr std::string_view TEMPORARY_PREFIX = ".tembo-";
constexpr std::string_view NEW_PREFIX = ".tbnew-";
constexpr std::string_view OLDER_BACKUP_PREFIX = ".tbbak-";
constexpr std::size_t RANDOM_PART = 6;  // mkstemp's XXXXXX: letters and digits

std::string_view prefix_of(TemporaryRole role) {
  switch (role) {
    case TemporaryRole::NEW: return NEW_PREFIX;
    case TemporaryRole::OLDER_BACKUP: return OLDER_BACKUP_PREFIX;
    case TemporaryRole::COPY: break;
  }
  return TEMPORARY_PREFIX;
}

// A name beside the target made from `role`'s prefix, for mkstemp.
std::string temporary_template(const std::string& target, TemporaryRole role) {
  return parent_directory(target) + "/" + std::string(prefix_of(role)) + std::string(RANDOM_PART, 'X');
}

}  // namespace

std::vector<TemporaryFile> temporary_files_beside(const std::string& target) {
  const std::string directory = parent_directory(target);
  std::vector<TemporaryFile> found;
  if (DIR* listing = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(listing)) {
      const std::string_view name = entry->d_name;
      for (const TemporaryRole role : {TemporaryRole::COPY, TemporaryRole::NEW, TemporaryRole::OLDER_BACKUP}) {
        const std::string_view prefix = prefix_of(role);
        if (name.size() == prefix.size() + RANDOM_PART && name.substr(0, prefix.size()) == prefix &&
            name.substr(prefix.size()).find('-') == std::string_view::npos) {
          found.push_back({(directory == "/" ? "" : directory) + "/" + std::string(name), role});
        }
      }
    }
    closedir(listing);
  }
  std::sort(found.begin(), found.end(),
            [](const TemporaryFile& a, const TemporaryFile& b) { return a.path < b.path; });
  return found;
}

std::uint64_t space_needed_beside(const std::string& target, std::uint64_t bytes, int files) {
  struct statvfs disk;
  // A disk that counts no blocks at all (fusefat on FAT12) cannot tell.
  if (statvfs(parent_directory(target).c_str(), &disk) != 0 || disk.f_blocks == 0) return 0;
  const std::uint64_t block = disk.f_frsize != 0 ? disk.f_frsize : disk.f_bsize;
  if (block == 0) return 0;
  // Root may use the blocks kept back for it.
  const std::uint64_t free_blocks = geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
  const std::uint64_t needed = static_cast<std::uint64_t>(files) * ((bytes + block - 1) / block);
  return needed > free_blocks ? (needed - free_blocks) * block : 0;
}

std::string command_to_allow_writing(const std::string& host_path) { return "chmod u+w " + shell_word(host_path); }

std::string command_to_move(const std::string& from, const std::string& to) {
  return "mv " + shell_word(from) + " " + shell_word(to);
}

bool move_over(const std::string& from, const std::string& to) { return rename(from.c_str(), to.c_str()) == 0; }

int create_file_beside(const std::string& target, std::string& temporary, TemporaryRole role) {
  std::string name = temporary_template(target, role);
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

namespace {

// The older backup under a free name beside it, so that it can be put back;
// false when it cannot be moved. `stash` stays empty when there is none.
// The name tells what it holds: a run killed before the target is
// replaced leaves the older backup there alone.
bool stash_older_backup(const std::string& backup, std::string& stash) {
  struct stat status;
  if (lstat(backup.c_str(), &status) != 0) return errno == ENOENT;
  std::string name = temporary_template(backup, TemporaryRole::OLDER_BACKUP);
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

// The older backup back under its name; where it cannot be, its name is
// left over, the only copy of that version.
void put_back_older_backup(const std::string& stash, const std::string& backup,
                           std::vector<TemporaryFile>& left_over) {
  if (!stash.empty() && rename(stash.c_str(), backup.c_str()) != 0) {
    left_over.push_back({stash, TemporaryRole::OLDER_BACKUP});
  }
}

}  // namespace

ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& old_copy, const std::string& backup,
                                      std::string&, std::vector<TemporaryFile>& left_over) {
  // The copy becomes the backup, so the target is never missing; an older
  // backup waits under a free name until the target is replaced.
  std::string stash;
  if (!stash_older_backup(backup, stash)) return ReplaceFailure::BACKUP;
  if (rename(old_copy.c_str(), backup.c_str()) != 0) {
    put_back_older_backup(stash, backup, left_over);
    return ReplaceFailure::BACKUP;
  }
  if (rename(replacement.c_str(), target.c_str()) != 0) {
    rename(backup.c_str(), old_copy.c_str());
    put_back_older_backup(stash, backup, left_over);
    return ReplaceFailure::REPLACE;
  }
  if (!stash.empty() && unlink(stash.c_str()) != 0 && errno != ENOENT) {
    left_over.push_back({stash, TemporaryRole::OLDER_BACKUP});
  }
  // The new names too reach the disk.
  const int directory = open(parent_directory(target).c_str(), O_RDONLY | O_CLOEXEC);
  const bool flushed = directory >= 0 && fsync(directory) == 0;
  if (directory >= 0) ::close(directory);
  return flushed ? ReplaceFailure::NONE : ReplaceFailure::NAMES_NOT_FLUSHED;
}

bool may_create_beside(const std::string& target, int files) {
  const std::string directory = parent_directory(target);
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
  struct statvfs disk;
  if (statvfs(directory.c_str(), &disk) != 0 || disk.f_files == 0) return true;
  // Root may use the inodes kept back for it.
  const std::uint64_t free_inodes = geteuid() == 0 ? disk.f_ffree : disk.f_favail;
  return free_inodes >= static_cast<std::uint64_t>(files);
}

bool is_marked_read_only(const std::string& host_path) {
  struct stat status;
  return stat(host_path.c_str(), &status) == 0 && (status.st_mode & S_IWUSR) == 0;
}

bool may_change_mode(const std::string& host_path) {
  struct stat status;
  return geteuid() == 0 || (stat(host_path.c_str(), &status) == 0 && status.st_uid == geteuid());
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

}  // namespace tembo
