// The Windows host's own pieces: helpers that its files share, and the
// parts of the replacement that its tests reach.
#pragma once

#include <windows.h>
#include <commdlg.h>

#include <cstddef>
#include <string>
#include <vector>

#include "host/desktop.h"
#include "host/path.h"
#include "host/replace.h"

namespace tembo {

// A function of KERNEL32 that Windows 95, 98 and Me lack or only stub,
// looked up when it is first needed; nothing where it is missing. Each is
// named only in such a look-up, so that a program can be run as if on those
// systems.
template <typename Function>
Function kernel_function(const char* name) {
  const HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
  return kernel ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(kernel, name)))
                : nullptr;
}

// Where the components of a full path begin: after "C:\" or after
// "\\server\share\".
inline std::size_t root_length(const std::string& path) {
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

inline bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The status of a program that Ctrl-C or Ctrl-Break ended
// (STATUS_CONTROL_C_EXIT); an interrupted run ends with it too.
constexpr DWORD STATUS_INTERRUPTED = 0xC000013A;

// While a child runs (true) and after (false): the console's interrupts
// are the child's meanwhile, which shares the console, and end this
// program only once the child has ended. After (false): true when one came.
bool leave_interrupts_to_child(bool child);

using CreateFileFunction = HANDLE(WINAPI*)(LPCSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE);

// CreateFileA with FILE_SHARE_DELETE added to `share`, so that others may
// rename or remove the file while it is open; where the system refuses the
// flag, as Windows 95, 98 and Me do, the same open without it. `create` is
// CreateFileA; another in tests.
HANDLE create_sharing_delete(const char* path, DWORD access, DWORD share, DWORD disposition,
                             CreateFileFunction create = CreateFileA);

using MoveFileFunction = BOOL(WINAPI*)(LPCSTR from, LPCSTR to);
using ReplaceFileFunction = BOOL(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, DWORD, LPVOID, LPVOID);

// replace_keeping_backup with `replace_file` as the system's ReplaceFileA
// (nothing where it is missing): another in tests.
ReplaceFailure replace_keeping_backup_with(ReplaceFileFunction replace_file, const std::string& target,
                                           const std::string& replacement, const std::string& old_copy,
                                           const std::string& backup, std::string& moved_aside,
                                           std::vector<TemporaryFile>& left_over);

// The replacement made of what Windows 95, 98 and Me have, where ReplaceFile
// is missing or not implemented: the old copy is copied to the backup and
// flushed, the target is moved aside under a free name, and the
// replacement is moved into its name; the moved-aside file and the old copy
// go last. If the replacement cannot take the name, the target is moved
// back. Between the two moves the target's name is free for a moment; its
// content stands in the backup throughout. `move` is MoveFileA, tried again
// while another program holds the file for a moment; another in tests.
ReplaceFailure replace_by_copy_and_move(const std::string& target,
                                        const std::string& replacement,
                                        const std::string& old_copy, const std::string& backup,
                                        std::string& moved_aside, std::vector<TemporaryFile>& left_over,
                                        MoveFileFunction move = MoveFileA);

using OpenFileFunction = BOOL(WINAPI*)(LPOPENFILENAMEA);
using ShellExecuteFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

// chosen_file and open_document with `open` as the system's
// GetOpenFileNameA and `execute` as its ShellExecuteA (nothing where it is
// missing): others in tests.
std::string chosen_file_with(OpenFileFunction open, const OpenDialog& dialog);
bool open_document_with(ShellExecuteFunction execute, const std::string& host_path);

}  // namespace tembo
