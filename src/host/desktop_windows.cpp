// The Open dialog and the browser on Windows. COMDLG32.DLL and SHELL32.DLL
// are loaded only when they are needed, so that the program imports
// nothing but KERNEL32 and MSVCRT, as every Windows from 95 on has them.
#include "host/desktop.h"

#include <windows.h>

#include <string>

#include "host/host_windows.h"

namespace tembo {

namespace {

// A function of the library `library`, which stays loaded; nothing where
// either is missing.
template <typename Function>
Function library_function(const char* library, const char* name) {
  const HMODULE module = LoadLibraryA(library);
  return module ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

std::string chosen_file(const OpenDialog& dialog) {
  return chosen_file_with(library_function<OpenFileFunction>("COMDLG32.DLL", "GetOpenFileNameA"), dialog);
}

std::string chosen_file_with(OpenFileFunction open, const OpenDialog& dialog) {
  if (!open) return std::string();
  // "設定ファイル (*.SET)" NUL "*.SET" NUL NUL.
  std::string filter = std::string(dialog.kind) + " (" + std::string(dialog.pattern) + ")";
  filter += '\0';
  filter += dialog.pattern;
  filter += '\0';
  filter += '\0';
  const std::string title(dialog.title);
  char file[MAX_PATH] = "";
  OPENFILENAMEA asked;
  ZeroMemory(&asked, sizeof asked);
  // The size that Windows 95 and NT 4.0 know, without the fields of 2000.
  asked.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  asked.hwndOwner = nullptr;
  asked.lpstrFilter = filter.c_str();
  asked.nFilterIndex = 1;
  asked.lpstrFile = file;
  asked.nMaxFile = sizeof file;
  asked.lpstrTitle = title.c_str();
  asked.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
  if (!open(&asked)) return std::string();
  return file;
}

bool open_document(const std::string& host_path) {
  return open_document_with(library_function<ShellExecuteFunction>("SHELL32.DLL", "ShellExecuteA"), host_path);
}

bool open_document_with(ShellExecuteFunction execute, const std::string& host_path) {
  if (!execute) return false;
  // Above 32 is success.
  return reinterpret_cast<INT_PTR>(execute(nullptr, "open", host_path.c_str(), nullptr, nullptr, SW_SHOWNORMAL)) > 32;
}

}  // namespace tembo
