// The Windows host.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/file_copy.h"
#include "platform/output.h"
#include "platform/host_windows.h"
#include "platform/leftovers.h"
#include "platform/path.h"

namespace tembo {

namespace {

// A handle for reading, or INVALID_HANDLE_VALUE. Devices such as NUL and
// CON open too; directories do not. It lets others rename the file
// meanwhile where the system allows that (not 95, 98 and Me, which refuse
// the flag).
HANDLE open_handle(const std::string& host_path) {
  const HANDLE handle =
      CreateFileA(host_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_INVALID_PARAMETER) return handle;
  return CreateFileA(host_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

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

// Where the components of a full path begin: after "C:\" or after
// "\\server\share\".
std::size_t root_length(const std::string& path) {
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return 3;
  if (path.size() >= 2 && (path[0] == '\\' || path[0] == '/') && (path[1] == '\\' || path[1] == '/')) {
    std::size_t at = 2;
    for (int separators = 0; at < path.size() && separators < 2; ++at) {
      if (path[at] == '\\' || path[at] == '/') ++separators;
      else if (is_double_byte_at(path, at)) ++at;
    }
    return at;
  }
  return 0;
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

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// GetTempFileNameA makes names of 14 bytes more than the directory ("\\",
// "tmbXXXX.TMP" and the terminator) within MAX_PATH; a longer directory
// would get a name cut short.
bool has_room_for_temporary_names(const std::string& beside) {
  return directory_with_separator(beside).size() + 14 <= MAX_PATH;
}

// Removes a file even when it is read-only, and while another program
// holds it for a moment.
void delete_file(const std::string& path) {
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
  for (int tries = 1; !DeleteFileA(path.c_str()) && tries < TRIES; ++tries) {
    if (!is_passing_refusal(GetLastError())) return;
    Sleep(TRY_PAUSE_MILLISECONDS);
  }
}

// A free name beside `path`: made by the system, then given up.
bool free_name_beside(const std::string& path, std::string& name) {
  char buffer[MAX_PATH];
  if (!has_room_for_temporary_names(path) ||
      GetTempFileNameA(directory_with_separator(path).c_str(), "tmb", 0, buffer) == 0) {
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
  if (!free_name_beside(backup, name) || !move(backup.c_str(), name.c_str())) return false;
  stash = name;
  return true;
}

// The older backup back under its name, in place of a new one.
void put_back_older_backup(const std::string& stash, const std::string& backup,
                           MoveFileFunction move) {
  if (stash.empty()) return;
  delete_file(backup);
  move(stash.c_str(), backup.c_str());
}

// The file's content on the disk itself.
bool flush_named_file(const std::string& path) {
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const bool flushed = FlushFileBuffers(handle) != 0;
  return CloseHandle(handle) && flushed;
}

// A function of KERNEL32 that Windows 95, 98 and Me lack or only stub,
// looked up when it is first needed; nothing where it is missing. Each is
// named only here, so that a program can be run as if on those systems.
template <typename Function>
Function kernel_function(const char* name) {
  const HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  return kernel ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                : nullptr;
}

using LocalTimeFunction = BOOL(WINAPI*)(const TIME_ZONE_INFORMATION*, const SYSTEMTIME*, SYSTEMTIME*);

// ReplaceFileA, on Windows 2000 and later.
ReplaceFileFunction system_replace_file() { return kernel_function<ReplaceFileFunction>("ReplaceFileA"); }

using WriteConsoleFunction = BOOL(WINAPI*)(HANDLE, const void*, DWORD, LPDWORD, LPVOID);

// A console is written in UTF-16, from code page 932, so that a console of
// any code page shows the text; files and pipes get the bytes as they are.
// Windows 95 to Me have no working WriteConsoleW: there, the bytes too.
struct Console {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WriteConsoleFunction write = nullptr;
};
Console consoles[2];  // standard output, standard error

}  // namespace

void prepare_standard_streams() {
  // Line ends are translated by TEMBO itself, as on every host.
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  const auto write = kernel_function<WriteConsoleFunction>("WriteConsoleW");
  for (int fd : {1, 2}) {
    Console& console = consoles[fd - 1];
    console.handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (write && console.handle != INVALID_HANDLE_VALUE && GetConsoleMode(console.handle, &mode)) {
      console.write = write;
    }
  }
}

bool make_full_path(const char* argument, std::string& full) {
  char buffer[MAX_PATH * 4];
  const DWORD length = GetFullPathNameA(argument, sizeof buffer, buffer, nullptr);
  if (length == 0 || length >= sizeof buffer) return false;
  full.assign(buffer, length);
  return true;
}

bool is_readable_regular_file(const std::string& host_path) {
  const HANDLE handle = open_handle(host_path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool regular = GetFileType(handle) == FILE_TYPE_DISK &&
                       GetFileInformationByHandle(handle, &information) &&
                       !(information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  CloseHandle(handle);
  return regular;
}

bool is_held_by_another_program(const std::string& host_path) {
  // The right to rename it, beside any other handle that allows that; where
  // that right is unknown (95, 98, Me), no other handle at all, since there
  // an open file cannot be moved.
  HANDLE handle = CreateFileA(host_path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER) {
    handle = CreateFileA(host_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  }
  if (handle != INVALID_HANDLE_VALUE) {
    CloseHandle(handle);
    return false;
  }
  const DWORD error = GetLastError();
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION;
}

namespace {

FileStamp stamp_of(const BY_HANDLE_FILE_INFORMATION& information) {
  const auto wide = [](DWORD high, DWORD low) {
    return static_cast<std::uint64_t>(high) << 32 | low;
  };
  return {information.dwVolumeSerialNumber,
          wide(information.nFileIndexHigh, information.nFileIndexLow),
          static_cast<std::int64_t>(wide(information.nFileSizeHigh, information.nFileSizeLow)),
          static_cast<std::int64_t>(wide(information.ftLastWriteTime.dwHighDateTime,
                                         information.ftLastWriteTime.dwLowDateTime)),
          0, information.nNumberOfLinks};
}

bool stamp_of_handle(HANDLE handle, FileStamp& stamp) {
  BY_HANDLE_FILE_INFORMATION information;
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information)) {
    return false;
  }
  stamp = stamp_of(information);
  return true;
}

}  // namespace

bool stamp_of_open_file(int handle, FileStamp& stamp) {
  return stamp_of_handle(reinterpret_cast<HANDLE>(_get_osfhandle(handle)), stamp);
}

bool stamp_of_file(const std::string& host_path, FileStamp& stamp) {
  const HANDLE handle = open_handle(host_path);
  const bool stamped = stamp_of_handle(handle, stamp);
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  return stamped;
}

bool stamp_of_entry(const std::string& host_path, FileStamp& stamp) {
  return stamp_of_file(host_path, stamp);
}

bool symbolic_link_target(const std::string&, std::string&) {
  // Shortcuts are files of their own; the programs open what they are given.
  return false;
}

bool read_file_time(const std::string& host_path, DosFileTime& time) {
  time = DosFileTime{};
  const HANDLE handle = open_handle(host_path);
  if (handle == INVALID_HANDLE_VALUE) return false;
  FILETIME written;
  const bool got = GetFileTime(handle, nullptr, nullptr, &written);
  CloseHandle(handle);
  // Local time by the rules in force at that date (summer time included),
  // as the C library gives it on POSIX. Windows 95 to Me export
  // SystemTimeToTzSpecificLocalTime without implementing it: there the
  // present offset is applied, as FileTimeToLocalFileTime does.
  SYSTEMTIME universal;
  SYSTEMTIME calendar;
  FILETIME local;
  if (!got || !FileTimeToSystemTime(&written, &universal)) return false;
  static const LocalTimeFunction local_time = kernel_function<LocalTimeFunction>("SystemTimeToTzSpecificLocalTime");
  if (!(local_time && local_time(nullptr, &universal, &calendar)) &&
      (!FileTimeToLocalFileTime(&written, &local) || !FileTimeToSystemTime(&local, &calendar))) {
    return false;
  }
  // From the calendar, clamped as FAT stores times outside 1980 to 2107:
  // FileTimeToDosDateTime fails there on some systems and wraps the year
  // on others.
  time = pack_dos_file_time(calendar.wYear, calendar.wMonth, calendar.wDay, calendar.wHour,
                            calendar.wMinute, calendar.wSecond);
  return true;
}

int open_for_reading(const std::string& host_path) {
  const HANDLE handle = open_handle(host_path);
  if (handle == INVALID_HANDLE_VALUE) return -1;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd < 0) CloseHandle(handle);
  return fd;
}

long read_bytes(int handle, char* buffer, std::size_t size) {
  // _read takes an unsigned count and answers in an int.
  constexpr std::size_t MOST = 1u << 30;
  return _read(handle, buffer, static_cast<unsigned>(size < MOST ? size : MOST));
}

void close_file(int handle) { _close(handle); }


std::vector<std::string> temporary_files_beside(const std::string& target) {
  const std::string directory = directory_with_separator(target);
  std::vector<std::string> found;
  WIN32_FIND_DATAA entry;
  const HANDLE search = FindFirstFileA((directory + "tmb*.tmp").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    if (!(entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found.push_back(directory + entry.cFileName);
  } while (FindNextFileA(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end());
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

int create_file_beside(const std::string& target, std::string& temporary) {
  char name[MAX_PATH];
  if (!has_room_for_temporary_names(target) ||
      GetTempFileNameA(directory_with_separator(target).c_str(), "tmb", 0, name) == 0) {
    return -1;
  }
  const int fd = _open(name, _O_WRONLY | _O_BINARY | _O_TRUNC);
  if (fd < 0) {
    DeleteFileA(name);
    return -1;
  }
  temporary = name;
  return fd;
}

int create_new_file(const std::string& path, bool& taken) {
  const HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    taken = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ||
            (error == ERROR_ACCESS_DENIED && exists(path));
    return -1;
  }
  taken = false;
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    CloseHandle(handle);
    DeleteFileA(path.c_str());
  }
  return fd;
}

long write_some(int handle, const char* data, std::size_t size) {
  // _write takes an unsigned count and answers in an int.
  constexpr std::size_t MOST = 1u << 30;
  return _write(handle, data, static_cast<unsigned>(size < MOST ? size : MOST));
}

bool flush_file_to_disk(int handle) { return _commit(handle) == 0; }

ReplaceFailure replace_by_copy_and_move(const std::string& target,
                                        const std::string& replacement,
                                        const std::string& old_copy, const std::string& backup,
                                        std::string& moved_aside, MoveFileFunction move) {
  std::string stash;
  if (is_directory(backup) || !stash_older_backup(backup, stash, move)) return ReplaceFailure::BACKUP;
  if (!CopyFileA(old_copy.c_str(), backup.c_str(), FALSE) || !flush_named_file(backup)) {
    put_back_older_backup(stash, backup, move);
    if (stash.empty()) DeleteFileA(backup.c_str());
    return ReplaceFailure::BACKUP;
  }
  // Undoes the new backup: the target is as it was.
  const auto undone = [&] {
    if (stash.empty()) {
      DeleteFileA(backup.c_str());
    } else {
      put_back_older_backup(stash, backup, move);
    }
    return ReplaceFailure::REPLACE;
  };
  std::string aside;
  if (!free_name_beside(target, aside) || !move(target.c_str(), aside.c_str())) return undone();
  if (!move(replacement.c_str(), target.c_str())) {
    if (move(aside.c_str(), target.c_str())) return undone();
    moved_aside = aside;
    return ReplaceFailure::NOT_RESTORED;
  }
  DeleteFileA(aside.c_str());
  DeleteFileA(old_copy.c_str());
  if (!stash.empty()) delete_file(stash);
  return ReplaceFailure::NONE;
}

ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& old_copy, const std::string& backup,
                                      std::string& moved_aside) {
  static const ReplaceFileFunction replace_file = system_replace_file();
  return replace_keeping_backup_with(replace_file, target, replacement, old_copy, backup, moved_aside);
}

ReplaceFailure replace_keeping_backup_with(ReplaceFileFunction replace_file, const std::string& target,
                                           const std::string& replacement, const std::string& old_copy,
                                           const std::string& backup, std::string& moved_aside) {
  // The system's own replacement keeps the target's attributes, and moves
  // its old content to the backup name. An older backup waits under a free
  // name until the target is replaced.
  if (replace_file == nullptr) {
    return replace_by_copy_and_move(target, replacement, old_copy, backup, moved_aside, move_file);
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
      if (!stash.empty()) delete_file(stash);
      return ReplaceFailure::NONE;
    }
    error = GetLastError();
    if (tries == TRIES || !(is_passing_refusal(error) || error == ERROR_UNABLE_TO_REMOVE_REPLACED)) break;
    Sleep(TRY_PAUSE_MILLISECONDS);
  }
  switch (error) {
    case ERROR_CALL_NOT_IMPLEMENTED:  // exported, but not on this system
      put_back_older_backup(stash, backup, move_file);
      return replace_by_copy_and_move(target, replacement, old_copy, backup, moved_aside, move_file);
    case ERROR_UNABLE_TO_MOVE_REPLACEMENT_2:
      // The old content is under the backup name only: give the target its
      // name back. MoveFileA fails while the target's name is taken, which
      // is as it should be.
      if (!move_file(backup.c_str(), target.c_str())) {
        moved_aside = backup;
        return ReplaceFailure::NOT_RESTORED;
      }
      put_back_older_backup(stash, backup, move_file);
      return ReplaceFailure::REPLACE;
    default:
      // A backup made before the failure goes; the target is as it was.
      if (exists(target)) {
        if (stash.empty()) {
          DeleteFileA(backup.c_str());
        } else {
          put_back_older_backup(stash, backup, move_file);
        }
      }
      return ReplaceFailure::REPLACE;
  }
}

bool may_create_beside(const std::string& target) {
  return has_room_for_temporary_names(target) && is_directory(directory_with_separator(target));
}

bool is_marked_read_only(const std::string& host_path) { return !may_write_file(host_path); }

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

std::string long_name_path(const std::string& host_path) {
  // Each component as the directory holds it: FindFirstFileA gives the long
  // name for a short one on every Windows from 95 on.
  const std::size_t root = root_length(host_path);
  if (root == 0) return host_path;
  std::string path = host_path.substr(0, root);
  std::size_t start = root;
  for (std::size_t i = root; i <= host_path.size(); ++i) {
    const bool end = i == host_path.size();
    if (!end && is_double_byte_at(host_path, i)) {
      ++i;
      continue;
    }
    if (!end && host_path[i] != '\\' && host_path[i] != '/') continue;
    const std::string component = host_path.substr(start, i - start);
    WIN32_FIND_DATAA found;
    const HANDLE search = component.empty() || component == "." || component == ".."
                              ? INVALID_HANDLE_VALUE
                              : FindFirstFileA((path + component).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
      path += host_path.substr(start);  // the rest as it is
      return path;
    }
    FindClose(search);
    path += found.cFileName;
    if (!end) path += host_path[i];
    start = i + 1;
  }
  return path;
}

void pause_milliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool remove_file(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

void remove_path_now(const char* path) {
  if (DeleteFileA(path) || RemoveDirectoryA(path)) return;
  // A private directory in which an editor left files of its own.
  const std::string pattern = std::string(path) + "\\*";
  WIN32_FIND_DATAA found;
  const HANDLE search = FindFirstFileA(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::string file = std::string(path) + "\\" + found.cFileName;
    if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileA(file.c_str());
  } while (FindNextFileA(search, &found));
  FindClose(search);
  RemoveDirectoryA(path);
}

void leave_interrupts_to_child(bool child);

namespace {

// A command line for CreateProcessA: each word quoted as the C runtime
// reads it back.
std::string quoted(const std::string& word) {
  std::string text = "\"";
  std::size_t backslashes = 0;
  for (char byte : word) {
    if (byte == '\\') {
      ++backslashes;
    } else if (byte == '"') {
      text.append(backslashes * 2 + 1, '\\');
      backslashes = 0;
    } else {
      backslashes = 0;
    }
    text += byte;
  }
  text.append(backslashes, '\\');
  return text + "\"";
}

// Runs `command_line`, waits; its exit code, or -1.
int run_command_line(std::string command_line, HANDLE output, HANDLE error, bool pass_interrupts) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (output != INVALID_HANDLE_VALUE) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = output;
    startup.hStdError = error;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return -1;
  }
  // Ctrl-C reaches the child, which shares the console: it is the child's,
  // and its status then tells what it did.
  if (pass_interrupts) leave_interrupts_to_child(true);
  WaitForSingleObject(process.hProcess, INFINITE);
  if (pass_interrupts) leave_interrupts_to_child(false);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(code);
}


}  // namespace

std::string user_editor() {
  const char* value = std::getenv("EDITOR");
  return value && *value ? value : "notepad.exe";
}

int run_editor(const std::string& editor, long long line, const std::string& file) {
  std::string command = editor;
  if (line > 0) command += " +" + std::to_string(line);
  command += " " + quoted(file);
  return run_command_line(command, INVALID_HANDLE_VALUE, INVALID_HANDLE_VALUE, true);
}

bool make_private_directory(std::string& path) {
  char base[MAX_PATH];
  char name[MAX_PATH];
  const DWORD size = GetTempPathA(sizeof base, base);
  if (size == 0 || size >= sizeof base || GetTempFileNameA(base, "tme", 0, name) == 0) return false;
  DeleteFileA(name);
  if (!CreateDirectoryA(name, nullptr)) return false;
  path = name;
  return true;
}

bool editor_takes_utf8() { return false; }

bool convert_text(std::string_view text, bool, std::string& converted) {
  converted = text;
  return true;
}


namespace {

// The console's interrupts come on a thread of their own. Before
// defer_interrupts one ends the program; after it they are ignored.
enum class Interrupts { END_THE_RUN, ENDING, WAIT };
CRITICAL_SECTION interrupt_lock;
Interrupts interrupts = Interrupts::END_THE_RUN;
std::string interrupt_message;
bool guarded = false;

constexpr UINT STATUS_INTERRUPTED = 0xC000013A;  // STATUS_CONTROL_C_EXIT, as Ctrl-C ends a program

BOOL WINAPI on_console_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT && event != CTRL_CLOSE_EVENT) return FALSE;
  EnterCriticalSection(&interrupt_lock);
  const bool end = interrupts == Interrupts::END_THE_RUN;
  if (end) interrupts = Interrupts::ENDING;
  LeaveCriticalSection(&interrupt_lock);
  if (!end) return TRUE;
  remove_leftovers();
  write_bytes(Stream::STANDARD_ERROR, interrupt_message.data(), interrupt_message.size());
  ExitProcess(STATUS_INTERRUPTED);
}

}  // namespace

void guard_interrupts(const Message& message) {
  interrupt_message = message.bytes();
  InitializeCriticalSection(&interrupt_lock);
  guarded = true;
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

void leave_interrupts_to_child(bool child) {
  if (!guarded) return;
  static Interrupts before = Interrupts::END_THE_RUN;
  EnterCriticalSection(&interrupt_lock);
  if (child) {
    before = interrupts;
    if (interrupts == Interrupts::END_THE_RUN) interrupts = Interrupts::WAIT;
  } else if (interrupts == Interrupts::WAIT) {
    interrupts = before;
  }
  LeaveCriticalSection(&interrupt_lock);
}

// The console's thread waits to enter while the main thread holds it.
void hold_interrupts() {
  if (guarded) EnterCriticalSection(&interrupt_lock);
}

void release_interrupts() {
  if (guarded) LeaveCriticalSection(&interrupt_lock);
}

void defer_interrupts() {
  if (!guarded) return;
  EnterCriticalSection(&interrupt_lock);
  const bool ending = interrupts == Interrupts::ENDING;
  interrupts = Interrupts::WAIT;
  LeaveCriticalSection(&interrupt_lock);
  if (ending) Sleep(INFINITE);  // the interrupt's thread ends the program
}

int stream_handle(Stream stream) { return stream == Stream::STANDARD_OUTPUT ? 1 : 2; }

bool converts_for_screen(Stream stream) { return consoles[stream_handle(stream) - 1].write != nullptr; }

bool show_on_screen(Stream stream, const char* data, std::size_t size, bool) {
  // Names and lines on Windows are in the ANSI code page, as the rest.
  Console& console = consoles[stream_handle(stream) - 1];
  std::wstring wide(size, L'\0');
  const int count = MultiByteToWideChar(932, 0, data, static_cast<int>(size), wide.data(),
                                        static_cast<int>(wide.size()));
  DWORD written = 0;
  if (count > 0 &&
      console.write(console.handle, wide.data(), static_cast<DWORD>(count), &written, nullptr)) {
    return true;
  }
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED && count > 0) return false;
  // Windows 95 to Me: the bytes as they are, from now on.
  console.write = nullptr;
  return write_all(stream_handle(stream), data, size);
}


}  // namespace tembo
