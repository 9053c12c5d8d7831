// A stand-in for the user's editor in the tests of tembo-edit on Windows:
//   stand-in-editor FILE
// makes operation 40's first key ^Q, as a person would in Notepad, and
// ends with status 0.
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const HANDLE in = CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (in == INVALID_HANDLE_VALUE) return 1;
  std::string text;
  char block[4096];
  DWORD count = 0;
  while (ReadFile(in, block, sizeof block, &count, nullptr) && count != 0) text.append(block, count);
  CloseHandle(in);
  const std::string from = " 40:\t^H";
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return 3;
  text.replace(at, from.size(), " 40:\t^Q");
  const HANDLE out = CreateFileA(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
  if (out == INVALID_HANDLE_VALUE) return 1;
  const bool written = WriteFile(out, text.data(), static_cast<DWORD>(text.size()), &count, nullptr) &&
                       count == text.size();
  CloseHandle(out);
  return written ? 0 : 1;
}
