// A stand-in for the user's editor in the tests of tembo-edit on Windows:
//   stand-in-editor [/unicode | /ctrl-c-ends MARKER | /ctrl-c-kept MARKER | /waits MARKER] FILE
// makes operation 40's first key ^Q, as a person would in Notepad, and
// ends with status 0; a text where it is ^Q already is left as it is.
// With /unicode it saves as Notepad's "Unicode" does: UTF-16 with its mark.
// A console editor and Ctrl-C, once MARKER is made to say it waits for one:
// /ctrl-c-ends saves and is then ended by it as Windows ends a program
// that leaves Ctrl-C to the system (Wine ends such a program with status 0
// instead); /ctrl-c-kept takes it as a key, and saves half a second after
// it, as a person goes on typing.
// Either ends with status 4 when none comes within a minute.
// /waits makes MARKER and edits once it is removed, as a person edits while
// other programs work; status 4 when it stays a minute.
#include <windows.h>

#include <string>

namespace {

const std::string UTF16_MARK = "\xFF\xFE";

// Code page 932 to UTF-16 (little-endian, with its mark), and back.
std::string converted(const std::string& text, bool to_utf16) {
  if (to_utf16) {
    std::wstring wide(text.size() + 1, L'\0');
    const int count = MultiByteToWideChar(932, 0, text.data(), static_cast<int>(text.size()), &wide[0],
                                          static_cast<int>(wide.size()));
    return UTF16_MARK + std::string(reinterpret_cast<const char*>(wide.data()), count * 2);
  }
  const std::wstring wide(reinterpret_cast<const wchar_t*>(text.data() + 2), (text.size() - 2) / 2);
  std::string narrow(wide.size() * 2 + 1, '\0');
  const int count = WideCharToMultiByte(932, 0, wide.data(), static_cast<int>(wide.size()), &narrow[0],
                                        static_cast<int>(narrow.size()), nullptr, nullptr);
  return narrow.substr(0, count);
}

HANDLE ctrl_c_came = nullptr;

BOOL WINAPI take_as_a_key(DWORD event) {
  if (event != CTRL_C_EVENT) return FALSE;
  SetEvent(ctrl_c_came);
  return TRUE;
}

bool make_marker(const char* path) {
  const HANDLE marker = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (marker == INVALID_HANDLE_VALUE) return false;
  CloseHandle(marker);
  return true;
}

// Operation 40's first key made ^Q in the text at `path`: 0, or the
// status that says why not.
int edit(const char* path, bool unicode) {
  const HANDLE in = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return 1;
  std::string text;
  char block[4096];
  DWORD count = 0;
  while (ReadFile(in, block, sizeof block, &count, nullptr) && count != 0) text.append(block, count);
  CloseHandle(in);
  if (text.compare(0, 2, UTF16_MARK) == 0) text = converted(text, false);
  const std::string from = " 40:\t^H";
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return text.find(" 40:\t^Q") == std::string::npos ? 3 : 0;
  text.replace(at, from.size(), " 40:\t^Q");
  if (unicode) text = converted(text, true);
  const HANDLE out = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  const bool written = WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) &&
                       count == text.size();
  CloseHandle(out);
  return written ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 2 ? argv[1] : "";
  if (!(argc == 2 || (argc == 3 && mode == "/unicode") ||
        (argc == 4 && (mode == "/ctrl-c-ends" || mode == "/ctrl-c-kept" || mode == "/waits")))) {
    return 2;
  }
  const char* path = argv[argc - 1];
  if (mode == "/waits") {
    if (!make_marker(argv[2])) return 1;
    for (int waited = 0; GetFileAttributesA(argv[2]) != INVALID_FILE_ATTRIBUTES; waited += 50) {
      if (waited >= 60000) return 4;
      Sleep(50);
    }
    return edit(path, false);
  }
  if (mode == "/ctrl-c-ends" || mode == "/ctrl-c-kept") {
    const bool ends = mode == "/ctrl-c-ends";
    if (ends && edit(path, false) != 0) return 1;
    ctrl_c_came = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!SetConsoleCtrlHandler(take_as_a_key, TRUE) || !make_marker(argv[2])) return 1;
    if (WaitForSingleObject(ctrl_c_came, 60000) != WAIT_OBJECT_0) return 4;
    // From the main thread, once the console's thread is done: Wine may fail
    // a program that ends from that thread.
    Sleep(ends ? 100 : 500);
    if (ends) ExitProcess(0xC000013A);  // STATUS_CONTROL_C_EXIT
    return edit(path, false);
  }
  return edit(path, mode == "/unicode");
}
