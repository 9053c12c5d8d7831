// The standard streams on POSIX: a terminal that shows UTF-8 gets code
// page 932 converted.
#include "host/streams.h"

#include <fcntl.h>
#include <signal.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "text/code_page.h"
#include "host/file_copy.h"
#include "text/message.h"
#include "host/path.h"

namespace tembo {

namespace {

// A terminal gets the text in its locale's character set: converted from
// code page 932, and a name of the user's in UTF-8 from UTF-8 (as it is on
// a UTF-8 terminal). A Shift_JIS terminal, a file and a pipe get the bytes.
const iconv_t NO_CONVERTER = reinterpret_cast<iconv_t>(-1);

struct Terminal {
  iconv_t from_cp932 = NO_CONVERTER;
  iconv_t from_utf8 = NO_CONVERTER;  // none on a UTF-8 terminal: names as they are
  bool converts() const { return from_cp932 != NO_CONVERTER; }
};
Terminal terminals[2];  // standard output, standard error
bool words[2] = {false, false};  // the stream carries WORDS

// The length of the character at the start of `text` in code page 932
// or, `utf8`, in UTF-8: what one '?' stands for when it cannot be shown.
std::size_t character_length(std::string_view text, bool utf8) {
  // A byte that begins no whole character stands alone: a separator after
  // it is never taken into it.
  if (!utf8) return is_double_byte_at(text, 0) ? 2 : 1;
  char32_t character = 0;
  const std::size_t length =
      utf8_character(reinterpret_cast<const unsigned char*>(text.data()), text.size(), character);
  return length == 0 || length == UTF8_CUT_SHORT ? 1 : length;
}

// Appends `text` converted, whole characters, to `shown`; a character that
// the terminal cannot show becomes one question mark.
void convert(iconv_t converter, std::string_view text, bool utf8, std::string& shown) {
  std::string in(text);
  char* from = in.data();
  std::size_t left = in.size();
  char block[4096];
  while (left != 0) {
    char* to = block;
    std::size_t room = sizeof block;
    const std::size_t done = iconv(converter, &from, &left, &to, &room);
    const int why = done == static_cast<std::size_t>(-1) ? errno : 0;
    shown.append(block, to - block);
    if (why == EILSEQ || why == EINVAL) {
      shown += '?';
      const std::size_t skipped = character_length({from, left}, utf8);
      from += skipped, left -= skipped;
    }
  }
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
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

void prepare_standard_streams(Carries output, Carries error) {
  take_write_signals();
  words[0] = output == Carries::WORDS;
  words[1] = error == Carries::WORDS;
  // Words go in the locale's characters wherever they go, as to a terminal.
  const bool terminal[2] = {words[0] || isatty(STDOUT_FILENO) == 1, words[1] || isatty(STDERR_FILENO) == 1};
  if (terminal[0] || terminal[1]) {
    if (const std::string charset = locale_charset(); !charset.empty()) {
      for (int i = 0; i < 2; ++i) {
        if (!terminal[i]) continue;
        terminals[i].from_cp932 = iconv_open(charset.c_str(), "CP932");
        if (charset != "UTF-8") terminals[i].from_utf8 = iconv_open(charset.c_str(), "UTF-8");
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

bool writes_dos_lines(Stream stream) { return !words[stream == Stream::STANDARD_OUTPUT ? 0 : 1]; }


bool converts_for_screen(Stream stream) {
  return terminals[stream == Stream::STANDARD_OUTPUT ? 0 : 1].converts();
}


std::string screen_bytes(Stream stream, std::string_view bytes, bool users) {
  const Terminal& terminal = terminals[stream == Stream::STANDARD_OUTPUT ? 0 : 1];
  std::string shown;
  while (!bytes.empty()) {
    const std::string_view piece = users ? bytes.substr(0, user_piece_length(bytes)) : bytes;
    bytes.remove_prefix(piece.size());
    if (!(users && is_utf8(piece))) {
      convert(terminal.from_cp932, piece, false, shown);
    } else if (terminal.from_utf8 == NO_CONVERTER) {
      shown += piece;
    } else {
      convert(terminal.from_utf8, piece, true, shown);
    }
  }
  return shown;
}

bool show_on_screen(Stream stream, const char* data, std::size_t size, bool users) {
  const std::string shown = screen_bytes(stream, {data, size}, users);
  return write_all(stream_handle(stream), shown.data(), shown.size());
}

}  // namespace tembo
