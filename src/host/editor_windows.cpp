// The user's editor on Windows, started with CreateProcessA.
#include "host/editor.h"

#include <windows.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/host_windows.h"
#include "host/path.h"

namespace tembo {

namespace {

bool interrupted_while_editing = false;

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

// Runs `command_line` and waits for it, Ctrl-C left to it meanwhile; its
// exit code, or -1.
int run_command_line(std::string command_line) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  // Ctrl-C reaches the child, which shares the console, from before it
  // starts: the program ends as interrupted once the child has ended, as
  // it does when Ctrl-C or Ctrl-Break ended the child. (A console editor
  // that reads Ctrl-C as a key makes no interrupt of it; one pressed in
  // the console while Notepad is open is the user's.)
  leave_interrupts_to_child(true);
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    leave_interrupts_to_child(false);
    return -1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  const bool asked = leave_interrupts_to_child(false);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  if (asked || code == STATUS_INTERRUPTED) interrupted_while_editing = true;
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
  return run_command_line(command);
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

bool is_private_directory(const std::string& directory) {
  char base[MAX_PATH];
  const DWORD size = GetTempPathA(sizeof base, base);
  if (size == 0 || size >= sizeof base) return false;
  // GetTempFileNameA's names: the prefix, four hexadecimal digits, .tmp.
  const std::string parent = base;
  const std::string name = directory.substr(std::min(directory.size(), parent.size()));
  const DWORD attributes = GetFileAttributesA(directory.c_str());
  return directory.size() == parent.size() + 11 && upper_case_names(directory.substr(0, parent.size())) ==
         upper_case_names(parent) && upper_case_names(name.substr(0, 3)) == "TME" &&
         upper_case_names(name.substr(7)) == ".TMP" && attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::string private_file_path(const std::string& directory, const std::string& name) {
  return directory + "\\" + name;
}

// Quoted where the command prompt would split or change it: a blank and
// the characters that cmd /? lists as needing quotes, but not the second
// byte of a double-byte character (ー is 0x81 0x5B). (A % is expanded even
// within quotes, and the prompt has no way out of that.)
std::string shell_word(const std::string& path) {
  constexpr std::string_view SPECIAL = " &()[]{}^=;!'+,`~";
  for (std::size_t at = 0; at < path.size(); at += is_double_byte_at(path, at) ? 2 : 1) {
    if (SPECIAL.find(path[at]) != std::string_view::npos) return "\"" + path + "\"";
  }
  return path;
}

int end_asked_while_editing() { return interrupted_while_editing ? SIGINT : 0; }

}  // namespace tembo
