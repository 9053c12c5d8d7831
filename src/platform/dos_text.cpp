/*
 * Turns text with LF line ends into DOS text for the standard streams, and reads DOS text files
 * back with LF. Standard output gathers in one static buffer, which is drained when it is full, on
 * flush_output and before a user's part of a message, so the parts keep their order. A failed
 * write is remembered in output_failed, and flush_output reports it. Error messages skip that
 * buffer. On the reading side, fill keeps the reader's own buffer supplied and next_piece cuts
 * pieces out of it in place.
 */
#include "platform/dos_text.h"

#include <algorithm>
#include <cstring>

#include "platform/host.h"

namespace tembo {

namespace {

constexpr char CTRL_Z = 0x1A;

// Appends `text` to `out` with every LF turned into CR LF. Returns the
// number of bytes written, which `out` must have room for (2 x text).
std::size_t to_dos_text(std::string_view text, char* out) {
  // Only LF is looked for, so the text must not hold CR LF already: "a\r\n" would come out as
  // "a\r\r\n".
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
  // Emptied after a failure too; otherwise write_output would find no room and loop forever.
  output_used = 0;
}

}  // namespace

bool DosTextReader::open(const std::string& host_path) {
  close();
  handle_ = open_for_reading(host_path);
  buffer_offset_ = piece_offset_ = 0;
  begin_ = end_ = 0;
  at_end_ = handle_ < 0;
  failed_ = false;
  ctrl_z_ = after_ctrl_z_ = false;
  return handle_ >= 0;
}

void DosTextReader::close() {
  if (handle_ >= 0) close_file(handle_);
  handle_ = -1;
  at_end_ = true;
}

void DosTextReader::fill(std::size_t wanted) {
  buffer_offset_ += begin_;
  // The unread bytes move to the front, which overwrites the piece handed out last.
  std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  while (!at_end_ && end_ < wanted) {
    const long count = read_bytes(handle_, buffer_ + end_, BUFFER_BYTES - end_);
    // Zero is the plain end of the file, a negative count an error. Either way the bytes read
    // before stay and are still handed out.
    if (count <= 0) {
      at_end_ = true;
      failed_ = count < 0;
      break;
    }
    // A Ctrl-Z ends the file: nothing after it is read.
    if (const char* z = static_cast<const char*>(std::memchr(buffer_ + end_, CTRL_Z, count))) {
      const char* const stop = buffer_ + end_ + count;
      ctrl_z_ = true;
      // The search starts at the Ctrl-Z itself, so a run of them up to the end of the block counts
      // as nothing after it.
      after_ctrl_z_ = std::find_if(z, stop, [](char byte) { return byte != CTRL_Z; }) != stop;
      end_ = z - buffer_;
      at_end_ = true;
    } else {
      end_ += static_cast<std::size_t>(count);
    }
  }
}

bool DosTextReader::next_piece(std::size_t max_bytes, std::string_view& piece) {
  // A CR LF pair is one byte of the piece, so up to max_bytes + 1 raw bytes
  // can make one.
  if (end_ - begin_ <= max_bytes && !at_end_) fill(max_bytes + 1);
  char* const p = buffer_ + begin_;
  const std::size_t window = std::min(end_ - begin_, max_bytes + 1);
  if (window == 0) return false;

  const char* lf = static_cast<const char*>(std::memchr(p, '\n', window));
  std::size_t raw = std::min(window, max_bytes);
  std::size_t length = raw;
  // lf[-1] is read only when the LF stands at index max_bytes, so it lies within the window.
  if (lf && (static_cast<std::size_t>(lf - p) < max_bytes || lf[-1] == '\r')) {
    raw = length = lf - p + 1;
    if (raw >= 2 && p[raw - 2] == '\r') {
      p[raw - 2] = '\n';
      length = raw - 1;
    }
  }
  // Taken before begin_ moves on; `raw` counts the dropped CR too, so offsets stay those of the
  // file.
  piece_offset_ = buffer_offset_ + begin_;
  begin_ += raw;
  piece = std::string_view(p, length);
  return true;
}

bool DosTextReader::text_after_ctrl_z() {
  // The block that held the Ctrl-Z may have settled the answer already; if not, the rest of the
  // file is read.
  if (!ctrl_z_ || after_ctrl_z_ || handle_ < 0) return after_ctrl_z_;
  char block[4096];
  for (long count; (count = read_bytes(handle_, block, sizeof block)) > 0;) {
    if (std::find_if(block, block + count, [](char byte) { return byte != CTRL_Z; }) != block + count) {
      return after_ctrl_z_ = true;
    }
  }
  return false;
}

bool DosTextReader::at_end_of_file() {
  if (begin_ == end_ && !at_end_) fill(1);
  return begin_ == end_;
}

void write_output(std::string_view text) {
  while (!text.empty()) {
    // Each byte may become two; take what surely fits.
    const std::size_t room = (OUTPUT_BUFFER_BYTES - output_used) / 2;
    // Also reached with one byte free, which an LF would not fit into.
    if (room == 0) {
      drain_output();
      continue;
    }
    const std::size_t take = std::min(room, text.size());
    output_used += to_dos_text(text.substr(0, take), output_buffer + output_used);
    text.remove_prefix(take);
  }
}

bool flush_output() {
  drain_output();
  return !output_failed;
}

std::string dos_text(std::string_view text) {
  // Sized for a text of nothing but LFs, then cut to what was written: "a\n" reserves 4 bytes and
  // keeps 3.
  std::string dos(text.size() * 2, '\0');
  dos.resize(to_dos_text(text, dos.data()));
  return dos;
}

void Message::append(std::string_view bytes, bool users) {
  if (bytes.empty()) return;
  // Neighbours of the same kind are joined, so the parts alternate between the program's bytes and
  // the user's.
  if (!parts_.empty() && parts_.back().users == users) {
    parts_.back().bytes += bytes;
  } else {
    parts_.push_back({std::string(bytes), users});
  }
}

std::string Message::bytes() const {
  std::string all;
  for (const Part& part : parts_) all += part.bytes;
  return all;
}

Message user_text(std::string_view bytes) {
  Message text;
  text.append(bytes, true);
  return text;
}

void write_output_message(const Message& text) {
  for (const Message::Part& part : text.parts()) {
    if (!part.users) {
      write_output(part.bytes);
      continue;
    }
    // The user's bytes bypass the buffer, so what was written earlier must go out first.
    drain_output();
    const std::string dos = dos_text(part.bytes);
    if (!output_failed && !write_user_bytes(Stream::STANDARD_OUTPUT, dos.data(), dos.size())) {
      output_failed = true;
    }
  }
}

void write_error(const Message& text) {
  for (const Message::Part& part : text.parts()) {
    const std::string dos = dos_text(part.bytes);
    if (part.users) {
      write_user_bytes(Stream::STANDARD_ERROR, dos.data(), dos.size());
    } else {
      write_bytes(Stream::STANDARD_ERROR, dos.data(), dos.size());
    }
  }
}

void end_program(const Message& message, int status) {
  // Standard output's buffer is not drained here; a caller that wants it written calls
  // flush_output first.
  write_error(message);
  exit_process(status);
}

void end_cannot_open(std::string_view shown_path) {
  end_program("\n" + user_text(shown_path) + " をオープンできません。\n", STATUS_ERROR);
}

void end_held(std::string_view shown_path) {
  // The message says that the settings file was not changed, so this may be called only before
  // anything is written to it.
  end_program("\n" + user_text(shown_path) +
                  " は他のプログラムが使用中です。そのプログラムを閉じてから、もう一度実行してください。"
                  "設定ファイルは変更していません。\n",
              STATUS_ERROR);
}

}  // namespace tembo
