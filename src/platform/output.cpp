#include "platform/output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/code_page.h"
#include "platform/console_window.h"
#include "platform/file_copy.h"
#include "platform/path.h"
#include "platform/streams.h"

namespace tembo {

namespace {

// Appends `text` to `out` with every LF turned into CR LF. Returns the
// number of bytes written, which `out` must have room for (2 x text).
std::size_t to_dos_text(std::string_view text, char* out) {
  char* start = out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    const char* lf = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* stop = lf ? lf : end;
    std::memcpy(out, p, stop - p);
    out += stop - p;
    if (!lf) break;
    *out++ = '\r';
    *out++ = '\n';
    p = lf + 1;
  }
  return out - start;
}

// A lead byte whose second byte comes with the next write to a screen.
char pending_lead[2] = {0, 0};
bool has_pending_lead[2] = {false, false};

// Writes to a standard stream: the bytes as they are, or, for a screen,
// whole characters converted, a last lead byte waiting for its second.
bool write_stream(Stream stream, const char* data, std::size_t size, bool users, bool as_read = false) {
  if (!converts_for_screen(stream)) {
    // A file or a pipe gets code page 932, the user's names in it too
    // (words: as the file system spells them).
    if (!users || as_read) return write_all(stream_handle(stream), data, size);
    const std::string converted = name_in_cp932({data, size});
    return write_all(stream_handle(stream), converted.data(), converted.size());
  }
  const int index = stream == Stream::STANDARD_OUTPUT ? 0 : 1;
  std::string text;
  if (has_pending_lead[index]) text += pending_lead[index];
  has_pending_lead[index] = false;
  text.append(data, size);
  std::size_t whole = 0;
  while (whole < text.size()) {
    if (!is_shift_jis_lead_byte(static_cast<unsigned char>(text[whole]))) {
      ++whole;
    } else if (whole + 1 < text.size()) {
      // A lead byte without a valid second byte stands alone.
      whole += is_double_byte_at(text, whole) ? 2 : 1;
    } else {
      break;
    }
  }
  if (whole < text.size()) {
    pending_lead[index] = text.back();
    has_pending_lead[index] = true;
  }
  return whole == 0 || show_on_screen(stream, text.data(), whole, users);
}

// Standard output's buffer; zero-initialised, so nothing runs at start-up.
constexpr std::size_t OUTPUT_BUFFER_BYTES = 32 * 1024;
char output_buffer[OUTPUT_BUFFER_BYTES];
std::size_t output_used = 0;
bool output_failed = false;

void drain_output() {
  if (output_used != 0 && !output_failed &&
      !write_bytes(Stream::STANDARD_OUTPUT, output_buffer, output_used)) {
    output_failed = true;
  }
  output_used = 0;
}

}  // namespace

bool write_bytes(Stream stream, const char* data, std::size_t size) {
  return write_stream(stream, data, size, false);
}

bool write_user_bytes(Stream stream, const char* data, std::size_t size) {
  return write_stream(stream, data, size, true);
}

void write_output(std::string_view text) {
  while (!text.empty()) {
    // Each byte may become two; take what surely fits.
    const std::size_t room = (OUTPUT_BUFFER_BYTES - output_used) / 2;
    if (room == 0) {
      drain_output();
      continue;
    }
    const std::size_t take = std::min(room, text.size());
    if (writes_dos_lines(Stream::STANDARD_OUTPUT)) {
      output_used += to_dos_text(text.substr(0, take), output_buffer + output_used);
    } else {
      std::memcpy(output_buffer + output_used, text.data(), take);
      output_used += take;
    }
    text.remove_prefix(take);
  }
}

bool flush_output() {
  drain_output();
  return !output_failed;
}

std::string dos_text(std::string_view text) {
  std::string dos(text.size() * 2, '\0');
  dos.resize(to_dos_text(text, dos.data()));
  return dos;
}

Message dos_message(const Message& text) {
  Message dos;
  for (const Message::Part& part : text.parts()) {
    dos += Message::like(part, dos_text(part.bytes));
  }
  return dos;
}

void write_message_bytes(Stream stream, const Message& text) {
  for (const Message::Part& part : text.parts()) {
    write_stream(stream, part.bytes.data(), part.bytes.size(), part.users, part.as_read);
  }
  // A message is whole: a lead byte at its end has no second byte to wait
  // for, and is shown as the byte it is.
  if (const int index = stream == Stream::STANDARD_OUTPUT ? 0 : 1; has_pending_lead[index]) {
    has_pending_lead[index] = false;
    show_on_screen(stream, &pending_lead[index], 1, true);
  }
}

void write_output_message(const Message& text) {
  for (const Message::Part& part : text.parts()) {
    if (!part.users) {
      write_output(part.bytes);
      continue;
    }
    drain_output();
    const std::string dos = writes_dos_lines(Stream::STANDARD_OUTPUT) ? dos_text(part.bytes) : part.bytes;
    if (!output_failed && !write_user_bytes(Stream::STANDARD_OUTPUT, dos.data(), dos.size())) {
      output_failed = true;
    }
  }
}

void write_error(const Message& text) {
  write_message_bytes(Stream::STANDARD_ERROR, writes_dos_lines(Stream::STANDARD_ERROR) ? dos_message(text) : text);
}

namespace {

// `dos` (DOS text) in the parts before, between and after the page breaks,
// each part a message of its own.
std::vector<Message> pages(const Message& dos, const std::vector<std::size_t>& breaks) {
  std::vector<Message> pages(1);
  std::size_t at = 0;  // of the whole text
  std::size_t next = 0;
  for (const Message::Part& part : dos.parts()) {
    std::string_view bytes = part.bytes;
    while (!bytes.empty()) {
      const std::size_t stop = next < breaks.size() ? breaks[next] : std::string::npos;
      const std::size_t take = stop == std::string::npos ? bytes.size() : std::min(bytes.size(), stop - at);
      const std::string piece(bytes.substr(0, take));
      pages.back() += Message::like(part, piece);
      bytes.remove_prefix(take);
      at += take;
      if (at == stop) {
        pages.emplace_back();
        ++next;
      }
    }
  }
  return pages;
}

void write_paged(Stream stream, const Message& text) {
  const Message dos = writes_dos_lines(stream) ? dos_message(text) : text;
  const ConsoleSize size = console_size(stream);
  const std::vector<std::size_t> breaks = page_breaks(dos.bytes(), size.columns, size.rows);
  if (breaks.empty()) {
    write_message_bytes(stream, dos);
    return;
  }
  bool first = true;
  for (const Message& page : pages(dos, breaks)) {
    if (!first) pause_for_key(stream, MORE_PROMPT);
    first = false;
    write_message_bytes(stream, page);
  }
}

}  // namespace

void write_error_paged(const Message& text) { write_paged(Stream::STANDARD_ERROR, text); }

void write_output_paged(const Message& text) {
  if (console_size(Stream::STANDARD_OUTPUT).rows == 0) {
    write_output_message(text);
    return;
  }
  drain_output();
  write_paged(Stream::STANDARD_OUTPUT, text);
}

}  // namespace tembo
