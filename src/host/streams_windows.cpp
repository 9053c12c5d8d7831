// The standard streams on Windows: a console is written in UTF-16.
#include "host/streams.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "host/file_copy.h"
#include "host/host_windows.h"

namespace tembo {

namespace {

using WriteConsoleFunction = BOOL(WINAPI*)(HANDLE, const void*, DWORD, LPDWORD, LPVOID);

// A console is written in UTF-16, from code page 932, so that a console of
// any code page shows the text; files and pipes get the bytes as they are.
// Windows 95 to Me have no working WriteConsoleW: there, the bytes too.
struct Console {
  HANDLE handle = INVALID_HANDLE_VALUE;
  WriteConsoleFunction write = nullptr;
};
Console consoles[2];  // standard output, standard error

}  // namespace

void prepare_standard_streams(Carries, Carries) {
  // Line ends are translated by TEMBO itself, as on every host.
  _setmode(1, _O_BINARY);
  _setmode(2, _O_BINARY);
  const auto write = kernel_function<WriteConsoleFunction>("WriteConsoleW");
  for (int fd : {1, 2}) {
    Console& console = consoles[fd - 1];
    console.handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    if (write && console.handle != INVALID_HANDLE_VALUE && GetConsoleMode(console.handle, &mode)) {
      console.write = write;
    }
  }
}

int stream_handle(Stream stream) { return stream == Stream::STANDARD_OUTPUT ? 1 : 2; }

// Words are the system's own code page with CR LF, as DOS text is.
bool writes_dos_lines(Stream) { return true; }

bool converts_for_screen(Stream stream) { return consoles[stream_handle(stream) - 1].write != nullptr; }

bool show_on_screen(Stream stream, const char* data, std::size_t size, bool) {
  // Names and lines on Windows are in the ANSI code page, as the rest.
  Console& console = consoles[stream_handle(stream) - 1];
  std::wstring wide(size, L'\0');
  const int count = MultiByteToWideChar(932, 0, data, static_cast<int>(size), wide.data(),
                                        static_cast<int>(wide.size()));
  DWORD written = 0;
  if (count > 0 &&
      console.write(console.handle, wide.data(), static_cast<DWORD>(count), &written, nullptr)) {
    return true;
  }
  if (GetLastError() != ERROR_CALL_NOT_IMPLEMENTED && count > 0) return false;
  // Windows 95 to Me: the bytes as they are, from now on.
  console.write = nullptr;
  return write_all(stream_handle(stream), data, size);
}

}  // namespace tembo
