// A stand-in for the user's editor in the tests of tembo-edit on Windows:
//   stand-in-editor [/unicode] FILE
// makes operation 40's first key ^Q, as a person would in Notepad, and
// ends with status 0; a text where it is ^Q already is left as it is.
// With /unicode it saves as Notepad's "Unicode" does: UTF-16 with its mark.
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

}  // namespace

int main(int argc, char** argv) {
  const bool unicode = argc == 3 && std::string(argv[1]) == "/unicode";
  if (argc != 2 && !unicode) return 2;
  const char* path = argv[argc - 1];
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
