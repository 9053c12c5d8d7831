/*
 * Reads a file as DOS text, in pieces: CR LF becomes LF and a Ctrl-Z ends the text. next_piece
 * takes bytes from a buffer that fill compacts and tops up, so a piece points into that buffer and
 * holds only until the next read.
 */
#include "platform/dos_reader.h"

#include <algorithm>
#include <cstring>

#include "platform/files.h"

namespace tembo {

namespace {

constexpr char CTRL_Z = 0x1A;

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
  // The offset must advance before begin_ is zeroed, or piece_offset_ would lose its place in the
  // file.
  buffer_offset_ += begin_;
  std::memmove(buffer_, buffer_ + begin_, end_ - begin_);
  end_ -= begin_;
  begin_ = 0;
  while (!at_end_ && end_ < wanted) {
    const long count = read_bytes(handle_, buffer_ + end_, BUFFER_BYTES - end_);
    if (count <= 0) {
      at_end_ = true;
      failed_ = count < 0;
      break;
    }
    // A Ctrl-Z ends the file: nothing after it is read.
    if (const char* z = static_cast<const char*>(std::memchr(buffer_ + end_, CTRL_Z, count))) {
      const char* const stop = buffer_ + end_ + count;
      ctrl_z_ = true;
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
  // With max_bytes 4, "abc\r\n" has its LF at index 4 and still fits, as the pair shrinks to
  // "abc\n". "abcd\n" does not: it gives "abcd", then "\n".
  if (lf && (static_cast<std::size_t>(lf - p) < max_bytes || lf[-1] == '\r')) {
    raw = length = lf - p + 1;
    if (raw >= 2 && p[raw - 2] == '\r') {
      p[raw - 2] = '\n';
      length = raw - 1;
    }
  }
  piece_offset_ = buffer_offset_ + begin_;
  begin_ += raw;
  piece = std::string_view(p, length);
  return true;
}

// Reads on from the handle past what fill saw, so it must come before close; further Ctrl-Z bytes
// do not count as text.
bool DosTextReader::text_after_ctrl_z() {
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

}  // namespace tembo
