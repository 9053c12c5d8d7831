// Holds a file open as another program may, sharing nothing, for a while:
//   hold-file FILE MILLISECONDS
// It makes FILE.HELD once it holds the file, and removes it at the end.
#include <windows.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const HANDLE held = CreateFileA(argv[1], GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (held == INVALID_HANDLE_VALUE) return 1;
  const std::string marker = std::string(argv[1]) + ".HELD";
  CloseHandle(CreateFileA(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                          FILE_ATTRIBUTE_NORMAL, nullptr));
  Sleep(static_cast<DWORD>(std::atoi(argv[2])));
  CloseHandle(held);
  DeleteFileA(marker.c_str());
  return 0;
}
