// Replacing a file on Windows: ReplaceFileA where the system has it, else
// copies and moves.
#include "host/replace.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "text/ascii.h"
#include "host/editor.h"
#include "host/host_windows.h"
#include "host/path.h"

namespace tembo {

namespace {

// A file that another program has open for a moment (a virus scanner, a
// search index, another run's look at it) refuses to be moved: tried again
// for about a second.
constexpr int TRIES = 20;
constexpr DWORD TRY_PAUSE_MILLISECONDS = 50;

bool is_passing_refusal(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED || error == ERROR_LOCK_VIOLATION;
}

BOOL WINAPI move_file(LPCSTR from, LPCSTR to) {
  for (int tries = 1;; ++tries) {
    if (MoveFileA(from, to)) return TRUE;
    const DWORD error = GetLastError();
    if (tries == TRIES || !is_passing_refusal(error)) return FALSE;
    Sleep(TRY_PAUSE_MILLISECONDS);
    SetLastError(error);
  }
}

// The directory that holds `path` with its separator at the end, as
// GetTempFileNameA takes it; "." for a path without one.
std::string directory_with_separator(const std::string& path) {
  const std::size_t start = last_component_start(path);
  return start == 0 ? std::string(".") : path.substr(0, start);
}

bool is_directory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// GetTempFileNameA makes names of 14 bytes more than the directory ("\\",
// "tmbXXXX.TMP" and the terminator) within MAX_PATH; a longer directory
// would get a name cut short.
bool has_room_for_temporary_names(const std::string& beside) {
  return directory_with_separator(beside).size() + 14 <= MAX_PATH;
}

// Removes a file even when it is read-only, and while another program
// holds it for a moment; false when it is still there.
bool delete_file(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  for (int tries = 1; !DeleteFileA(path.c_str()); ++tries) {
    if (tries == TRIES || !is_passing_refusal(GetLastError())) return !exists(path);
    Sleep(TRY_PAUSE_MILLISECONDS);
  }
  return true;
}

// A file of the moment removed after a replacement, or named as left over.
void remove_after_replacing(const std::string& path, std::vector<TemporaryFile>& left_over) {
  if (!DeleteFileA(path.c_str()) && exists(path)) left_over.push_back({path, TemporaryRole::COPY});
}

// The names' prefixes, each telling what its file holds, in 8.3 names
// that Windows 95 makes: TMBXXXX.TMP, TMNXXXX.TMP, TBKXXXX.TMP.
const char* prefix_of(TemporaryRole role) {
  switch (role) {
    case TemporaryRole::NEW: return "tmn";
    case TemporaryRole::OLDER_BACKUP: return "tbk";
    case TemporaryRole::COPY: break;
  }
  return "tmb";
}

// A free name beside `path`: made by the system, then given up.
bool free_name_beside(const std::string& path, std::string& name, TemporaryRole role = TemporaryRole::COPY) {
  char buffer[MAX_PATH];
  if (!has_room_for_temporary_names(path) ||
      GetTempFileNameA(directory_with_separator(path).c_str(), prefix_of(role), 0, buffer) == 0) {
    return false;
  }
  DeleteFileA(buffer);
  name = buffer;
  return true;
}

// The older backup under a free name beside it, so that it can be put back
// when the target is not replaced; `stash` stays empty when there is none.
bool stash_older_backup(const std::string& backup, std::string& stash, MoveFileFunction move) {
  if (!exists(backup)) return true;
  std::string name;
  if (!free_name_beside(backup, name, TemporaryRole::OLDER_BACKUP) || !move(backup.c_str(), name.c_str())) {
    return false;
  }
  stash = name;
  return true;
}

// The older backup back under its name, in place of a new one; where it
// cannot be, its name is left over, the only copy of that version.
void put_back_older_backup(const std::string& stash, const std::string& backup, MoveFileFunction move,
                           std::vector<TemporaryFile>& left_over) {
  if (stash.empty()) return;
  delete_file(backup);
  if (!move(stash.c_str(), backup.c_str())) left_over.push_back({stash, TemporaryRole::OLDER_BACKUP});
}

// The file's content on the disk itself.
bool flush_named_file(const std::string& path) {
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(handle) != 0;
  return CloseHandle(handle) && flushed;
}

// ReplaceFileA, on Windows 2000 and later.
ReplaceFileFunction system_replace_file() { return kernel_function<ReplaceFileFunction>("ReplaceFileA"); }

}  // namespace

std::vector<TemporaryFile> temporary_files_beside(const std::string& target) {
  const std::string directory = directory_with_separator(target);
  std::vector<TemporaryFile> found;
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((directory + "t*.tmp").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string prefix = std::string(entry.cFileName).substr(0, 3);
    for (char& byte : prefix) byte = ascii_lower(byte);
    for (const TemporaryRole role : {TemporaryRole::COPY, TemporaryRole::NEW, TemporaryRole::OLDER_BACKUP}) {
      if (prefix == prefix_of(role)) found.push_back({directory + entry.cFileName, role});
    }
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end(),
            [](const TemporaryFile& a, const TemporaryFile& b) { return a.path < b.path; });
  return found;
}

std::uint64_t space_needed_beside(const std::string& target, std::uint64_t bytes, int files) {
  // GetDiskFreeSpaceA takes the root of a drive or share on every Windows
  // from 95 on; beyond 2 GB Windows 95 reports 2 GB, which is room enough.
  const std::size_t root = root_length(target);
  if (root == 0) return 0;
  std::string volume = target.substr(0, root);
  if (volume.back() != '\\' && volume.back() != '/') volume += '\\';
  DWORD sectors = 0, sector_bytes = 0, free_clusters = 0, clusters = 0;
  if (!GetDiskFreeSpaceA(volume.c_str(), &sectors, &sector_bytes, &free_clusters, &clusters)) return 0;
  const std::uint64_t cluster = static_cast<std::uint64_t>(sectors) * sector_bytes;
  if (cluster == 0) return 0;
  const std::uint64_t needed = static_cast<std::uint64_t>(files) * ((bytes + cluster - 1) / cluster);
  return needed > free_clusters ? (needed - free_clusters) * cluster : 0;
}

std::string command_to_allow_writing(const std::string& host_path) { return "ATTRIB -R \"" + host_path + "\""; }

std::string command_to_move(const std::string& from, const std::string& to) {
  return "MOVE " + shell_word(from) + " " + shell_word(to);
}

bool move_over(const std::string& from, const std::string& to) {
  if (exists(to)) delete_file(to);
  return move_file(from.c_str(), to.c_str()) != 0;
}

int create_file_beside(const std::string& target, std::string& temporary, TemporaryRole role) {
  char name[MAX_PATH];
  if (!has_room_for_temporary_names(target) ||
      GetTempFileNameA(directory_with_separator(target).c_str(), prefix_of(role), 0, name) == 0) {
    return -1;
  }
  // Open so that it can be removed while it is open: a Ctrl-C while the
  // copy is written or flushed removes it from the console's thread, and
  // it goes as the program ends (but on Windows 95, 98 and Me).
  const HANDLE handle = create_sharing_delete(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, TRUNCATE_EXISTING);
  const int fd = handle == INVALID_HANDLE_VALUE
                     ? -1
                     : _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    DeleteFileA(name);
    return -1;
  }
  temporary = name;
  return fd;
}

ReplaceFailure replace_by_copy_and_move(const std::string& target,
                                        const std::string& replacement,
                                        const std::string& old_copy, const std::string& backup,
                                        std::string& moved_aside, std::vector<TemporaryFile>& left_over,
                                        MoveFileFunction move) {
  std::string stash;
  if (is_directory(backup) || !stash_older_backup(backup, stash, move)) return ReplaceFailure::BACKUP;
  if (!CopyFileA(old_copy.c_str(), backup.c_str(), FALSE) || !flush_named_file(backup)) {
    put_back_older_backup(stash, backup, move, left_over);
    if (stash.empty()) DeleteFileA(backup.c_str());
    return ReplaceFailure::BACKUP;
  }
  // Undoes the new backup: the target is as it was.
  const auto undone = [&] {
    if (stash.empty()) {
      DeleteFileA(backup.c_str());
    } else {
      put_back_older_backup(stash, backup, move, left_over);
    }
    return ReplaceFailure::REPLACE;
  };
  std::string aside;
  if (!free_name_beside(target, aside) || !move(target.c_str(), aside.c_str())) return undone();
  if (!move(replacement.c_str(), target.c_str())) {
    if (move(aside.c_str(), target.c_str())) return undone();
    moved_aside = aside;
    if (!stash.empty()) left_over.push_back({stash, TemporaryRole::OLDER_BACKUP});
    return ReplaceFailure::NOT_RESTORED;
  }
  remove_after_replacing(aside, left_over);
  // The old copy is the run's own, removed again as the run ends.
  DeleteFileA(old_copy.c_str());
  if (!stash.empty() && !delete_file(stash)) left_over.push_back({stash, TemporaryRole::OLDER_BACKUP});
  return ReplaceFailure::NONE;
}

ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& old_copy, const std::string& backup,
                                      std::string& moved_aside, std::vector<TemporaryFile>& left_over) {
  static const ReplaceFileFunction replace_file = system_replace_file();
  return replace_keeping_backup_with(replace_file, target, replacement, old_copy, backup, moved_aside, left_over);
}

ReplaceFailure replace_keeping_backup_with(ReplaceFileFunction replace_file, const std::string& target,
                                           const std::string& replacement, const std::string& old_copy,
                                           const std::string& backup, std::string& moved_aside,
                                           std::vector<TemporaryFile>& left_over) {
  // The system's own replacement keeps the target's attributes, and moves
  // its old content to the backup name. An older backup waits under a free
  // name until the target is replaced.
  if (replace_file == nullptr) {
    return replace_by_copy_and_move(target, replacement, old_copy, backup, moved_aside, left_over, move_file);
  }
  std::string stash;
  if (is_directory(backup) || !stash_older_backup(backup, stash, move_file)) {
    return ReplaceFailure::BACKUP;
  }
  // These refusals leave every file under its own name: tried again.
  DWORD error = 0;
  for (int tries = 1;; ++tries) {
    if (replace_file(target.c_str(), replacement.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
      DeleteFileA(old_copy.c_str());  // the system moved the target itself to the backup
      if (!stash.empty() && !delete_file(stash)) left_over.push_back({stash, TemporaryRole::OLDER_BACKUP});
      return ReplaceFailure::NONE;
    }
    error = GetLastError();
    if (tries == TRIES || !(is_passing_refusal(error) || error == ERROR_UNABLE_TO_REMOVE_REPLACED)) break;
    Sleep(TRY_PAUSE_MILLISECONDS);
  }
  switch (error) {
    case ERROR_CALL_NOT_IMPLEMENTED:  // exported, but not on this system
      put_back_older_backup(stash, backup, move_file, left_over);
      return replace_by_copy_and_move(target, replacement, old_copy, backup, moved_aside, left_over, move_file);
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      // The old content is under the backup name only: give the target its
      // name back. MoveFileA fails while the target's name is taken, which
      // is as it should be.
      if (!move_file(backup.c_str(), target.c_str())) {
        moved_aside = backup;
        if (!stash.empty()) left_over.push_back({stash, TemporaryRole::OLDER_BACKUP});
        return ReplaceFailure::NOT_RESTORED;
      }
      put_back_older_backup(stash, backup, move_file, left_over);
      return ReplaceFailure::REPLACE;
    default:
      // A backup made before the failure goes; the target is as it was.
      if (exists(target)) {
        if (stash.empty()) {
          DeleteFileA(backup.c_str());
        } else {
          put_back_older_backup(stash, backup, move_file, left_over);
        }
      }
      return ReplaceFailure::REPLACE;
  }
}

bool may_create_beside(const std::string& target, int) {
  return has_room_for_temporary_names(target) && is_directory(directory_with_separator(target));
}

bool is_marked_read_only(const std::string& host_path) { return !may_write_file(host_path); }

bool may_change_mode(const std::string&) { return true; }

bool may_write_file(const std::string& host_path) {
  const DWORD attributes = GetFileAttributesA(host_path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_READONLY);
}

bool may_replace_entry(const std::string& host_path) {
  const DWORD attributes = GetFileAttributesA(host_path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
  }
  return !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace tembo
