/*
 * Gathers standard output in one fixed buffer and hands it to the host in blocks, with DOS line
 * ends where the stream takes them. Message parts marked as the user's go past the buffer with
 * their source, so the buffer is drained before them to keep the order. A failed write is
 * remembered for good: later buffered output is dropped, and flush_output() tells of it. Paged
 * messages are cut at their page breaks, with a wait for a key between pages.
 */
#include "io/output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "text/code_page.h"
#include "host/console_window.h"
#include "host/file_copy.h"
#include "host/path.h"
#include "host/streams.h"
#include "words/words.h"

namespace tembo {

namespace {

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
  // Emptied after a failure too: write_output() loops until there is room, and would never end on
  // a full buffer.
  output_used = 0;
}

}  // namespace

void write_output(std::string_view text) {
  while (!text.empty()) {
    // Each byte may become two; take what surely fits.
    const std::size_t room = (OUTPUT_BUFFER_BYTES - output_used) / 2;
    // With 32767 of the 32768 bytes used, room is 1 / 2 = 0; after the drain it is 16384.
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

// Converts nothing: the text must already have the line ends its stream takes.
void write_message_bytes(Stream stream, const Message& text) {
  for (const Message::Part& part : text.parts()) {
    write_stream(stream, part.bytes.data(), part.bytes.size(), part.source);
  }
  end_stream_message(stream);
}

void write_output_message(const Message& text) {
  for (const Message::Part& part : text.parts()) {
    if (!part.users()) {
      write_output(part.bytes);
      continue;
    }
    drain_output();
    const std::string dos = writes_dos_lines(Stream::STANDARD_OUTPUT) ? dos_text(part.bytes) : part.bytes;
    if (!output_failed && !write_stream(Stream::STANDARD_OUTPUT, dos.data(), dos.size(), part.source)) {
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
  // Break offsets count over the whole text, not per part, and must ascend. With parts of 5 and 7
  // bytes and a break at 8, the first page gets 5 + 3 bytes and the second the last 4.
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
  // Converted before the breaks are sought, as their offsets must fit the bytes that pages() cuts.
  const Message dos = writes_dos_lines(stream) ? dos_message(text) : text;
  const ConsoleSize size = console_size(stream);
  const std::vector<std::size_t> breaks = page_breaks(dos.bytes(), size.columns, size.rows);
  if (breaks.empty()) {
    write_message_bytes(stream, dos);
    return;
  }
  bool first = true;
  for (const Message& page : pages(dos, breaks)) {
    if (!first) pause_for_key(stream, say(Said::MORE_PROMPT).bytes());
    first = false;
    write_message_bytes(stream, page);
  }
}

}  // namespace

void write_error_paged(const Message& text) { write_paged(Stream::STANDARD_ERROR, text); }

void write_output_paged(const Message& text) {
  // With no rows to fill, the message is not paged and its plain parts wait in the buffer.
  if (console_size(Stream::STANDARD_OUTPUT).rows == 0) {
    write_output_message(text);
    return;
  }
  // Pages bypass the buffer, so what it holds must go out first.
  drain_output();
  write_paged(Stream::STANDARD_OUTPUT, text);
}

}  // namespace tembo
