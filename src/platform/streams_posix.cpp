// The standard streams on POSIX: a terminal that shows UTF-8 gets code
// page 932 converted.
#include "platform/streams.h"

#include <fcntl.h>
#include <signal.h>
#include <iconv.h>
#include <langinfo.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/file_copy.h"
#include "platform/message.h"

namespace tembo {

namespace {

// A terminal that shows UTF-8 gets the text converted from code page 932;
// files and pipes get the bytes as they are.
struct Terminal {
  iconv_t converter = reinterpret_cast<iconv_t>(-1);
  bool converts() const { return converter != reinterpret_cast<iconv_t>(-1); }
};
Terminal terminals[2];  // standard output, standard error

// Appends the UTF-8 of `data`, whole characters, to `shown`.
void convert(Terminal& terminal, const char* data, std::size_t size, std::string& shown) {
  std::string in(data, size);
  char* from = in.data();
  std::size_t left = in.size();
  char block[4096];
  while (left != 0) {
    char* to = block;
    std::size_t room = sizeof block;
    const std::size_t done = iconv(terminal.converter, &from, &left, &to, &room);
    const int why = done == static_cast<std::size_t>(-1) ? errno : 0;
    shown.append(block, to - block);
    if (why == EILSEQ) {
      // No character of code page 932: shown as one question mark.
      shown += '?';
      ++from, --left;
    } else if (why == EINVAL) {
      // A character cut short: no character of code page 932 either.
      shown += '?';
      ++from, --left;
    }
  }
}

// A write to a closed pipe or past the file-size limit fails (EPIPE, EFBIG)
// and is reported as every failed write is, instead of ending the program
// by the signal with its output cut. A handler, unlike SIG_IGN, is gone in
// a program started later (the editor); one that the caller ignored stays.
extern "C" void fail_the_write(int) {}

void take_write_signals() {
  for (const int number : {SIGPIPE, SIGXFSZ}) {
    struct sigaction before {};
    if (sigaction(number, nullptr, &before) == 0 && before.sa_handler == SIG_DFL) {
      struct sigaction failing {};
      failing.sa_handler = fail_the_write;
      failing.sa_flags = SA_RESTART;
      sigemptyset(&failing.sa_mask);
      sigaction(number, &failing, nullptr);
    }
  }
}

}  // namespace

void prepare_standard_streams() {
  take_write_signals();
  const bool terminal[2] = {isatty(STDOUT_FILENO) == 1, isatty(STDERR_FILENO) == 1};
  if (terminal[0] || terminal[1]) {
    setlocale(LC_CTYPE, "");
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) {
      for (int i = 0; i < 2; ++i) {
        if (terminal[i]) terminals[i].converter = iconv_open("UTF-8", "CP932");
      }
    }
  }
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      // A read-only handle in the closed slot: writes to it fail, and no
      // file opened later lands there.
      const int placeholder = open("/dev/null", O_RDONLY);
      if (placeholder >= 0 && placeholder != fd) {
        dup2(placeholder, fd);
        ::close(placeholder);
      }
    }
  }
}

int stream_handle(Stream stream) {
  return stream == Stream::STANDARD_OUTPUT ? STDOUT_FILENO : STDERR_FILENO;
}

bool converts_for_screen(Stream stream) {
  return terminals[stream == Stream::STANDARD_OUTPUT ? 0 : 1].converts();
}


bool show_on_screen(Stream stream, const char* data, std::size_t size, bool users) {
  Terminal& terminal = terminals[stream == Stream::STANDARD_OUTPUT ? 0 : 1];
  std::string shown;
  append_in_utf8({data, size}, users, shown, [&](std::string_view piece, std::string& out) {
    convert(terminal, piece.data(), piece.size(), out);
    return true;
  });
  return write_all(stream_handle(stream), shown.data(), shown.size());
}

}  // namespace tembo
