// What a program started from Explorer uses of the desktop: the system's
// Open dialog, and the user's browser. POSIX: neither.
#pragma once

#include <string>
#include <string_view>

namespace tembo {

// What the Open dialog shows: its title, the name of the files it lists,
// and their pattern ("*.SET").
struct OpenDialog {
  std::string_view title;
  std::string_view kind;
  std::string_view pattern;
};

// The file that the user chose in the system's Open dialog (Windows:
// GetOpenFileNameA of COMDLG32.DLL, taken at run time), as the host spells
// it; empty when the user chose none or there is no such dialog.
std::string chosen_file(const OpenDialog& dialog);

// Opens the page `host_path` as the system opens a document (Windows:
// ShellExecuteA of SHELL32.DLL, taken at run time): in the user's browser.
// False when it could not.
bool open_document(const std::string& host_path);

}  // namespace tembo
