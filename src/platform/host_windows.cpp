// The Windows host.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "platform/host.h"

namespace tembo {

namespace {

// A handle for reading, or INVALID_HANDLE_VALUE. Devices such as NUL and
// CON open too; directories do not.
HANDLE open_handle(const std::string& host_path) {
  return CreateFileA(host_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

void prepare_standard_streams() {
  // Line ends are translated by TEMBO itself, as on every host.
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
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
  FILETIME local;
  if (!got || !FileTimeToLocalFileTime(&written, &local)) return false;
  WORD date = 0;
  WORD clock = 0;
  if (FileTimeToDosDateTime(&local, &date, &clock)) {
    time.date = date;
    time.time = clock;
    return true;
  }
  // Outside the years 1980 to 2107: clamped as FAT stores such times.
  SYSTEMTIME calendar;
  if (!FileTimeToSystemTime(&local, &calendar)) return false;
  time = pack_dos_file_time(calendar.wYear, calendar.wMonth, calendar.wDay, calendar.wHour,
                            calendar.wMinute, calendar.wSecond);
  return true;
}

int open_for_reading(const std::string& host_path) {
  return _open(host_path.c_str(), _O_RDONLY | _O_BINARY);
}

long read_bytes(int handle, char* buffer, std::size_t size) {
  return _read(handle, buffer, static_cast<unsigned>(size));
}

void close_file(int handle) { _close(handle); }


int create_file_beside(const std::string& target, std::string& temporary) {
  const std::size_t separator = target.find_last_of("\\/");
  const std::string directory =
      separator == std::string::npos ? std::string(".") : target.substr(0, separator + 1);
  char name[MAX_PATH];
  if (GetTempFileNameA(directory.c_str(), "tmb", 0, name) == 0) return -1;
  const int fd = _open(name, _O_WRONLY | _O_BINARY | _O_TRUNC);
  if (fd < 0) {
    DeleteFileA(name);
    return -1;
  }
  temporary = name;
  return fd;
}

bool write_file_bytes(int handle, const char* data, std::size_t size) {
  while (size != 0) {
    const int count = _write(handle, data, static_cast<unsigned>(size));
    if (count <= 0) return false;
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return true;
}

bool flush_file_to_disk(int handle) { return _commit(handle) == 0; }

ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& backup) {
  // The system's own replacement keeps the target's attributes, and moves
  // its old content to the backup name, replacing an older backup.
  if (ReplaceFileA(target.c_str(), replacement.c_str(), backup.c_str(), 0, nullptr, nullptr)) {
    return ReplaceFailure::NONE;
  }
  // This one failure leaves the old content under the backup name only:
  // give the target its name back.
  if (GetLastError() == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    MoveFileExA(backup.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING);
  }
  return ReplaceFailure::REPLACE;
}

bool remove_file(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

bool write_bytes(Stream stream, const char* data, std::size_t size) {
  return write_file_bytes(stream == Stream::STANDARD_OUTPUT ? 1 : 2, data, size);
}

void exit_process(int status) { std::exit(status); }

}  // namespace tembo
