// Files on Windows.
#include "host/files.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <string>

#include "host/host_windows.h"

namespace tembo {

namespace {

// A handle for reading, or INVALID_HANDLE_VALUE. Devices such as NUL and
// CON open too; directories do not. It lets others rename the file
// meanwhile where the system allows that (not 95, 98 and Me, which refuse
// the flag).
HANDLE open_handle(const std::string& host_path) {
  return create_sharing_delete(host_path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING);
}

using LocalTimeFunction = BOOL(WINAPI*)(const TIME_ZONE_INFORMATION*, const SYSTEMTIME*, SYSTEMTIME*);

}  // namespace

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

HANDLE create_sharing_delete(const char* path, DWORD access, DWORD share, DWORD disposition,
                             CreateFileFunction create) {
  const HANDLE handle =
      create(path, access, share | FILE_SHARE_DELETE, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_INVALID_PARAMETER) return handle;
  return create(path, access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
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
          information.nNumberOfLinks};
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

void pause_milliseconds(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool remove_file(const std::string& path) { return DeleteFileA(path.c_str()) != 0; }

}  // namespace tembo
