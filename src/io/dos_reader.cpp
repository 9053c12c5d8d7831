#include "io/dos_reader.h"

#include <algorithm>
#include <cstring>

#include "text/code_page.h"
#include "host/files.h"
#include "text/message.h"

namespace tembo {

namespace {

constexpr char CTRL_Z = 0x1A;

}  // namespace

bool DosTextReader::open(const std::string& host_path, TextForm form) {
  close();
  handle_ = open_for_reading(host_path);
  buffer_offset_ = piece_offset_ = 0;
  begin_ = end_ = pending_ = 0;
  at_end_ = handle_ < 0;
  failed_ = false;
  ctrl_z_ = after_ctrl_z_ = false;
  by_mark_ = form == TextForm::BY_MARK;
  encoding_ = Encoding::BYTES;
  missing_.clear();
  return handle_ >= 0;
}

void DosTextReader::take_mark(std::size_t& count) {
  by_mark_ = false;
  const auto starts = [&](std::string_view mark) {
    return count >= mark.size() && std::memcmp(buffer_, mark.data(), mark.size()) == 0;
  };
  std::size_t mark = 0;
  if (starts("\xEF\xBB\xBF")) {
    encoding_ = Encoding::UTF8, mark = 3;
  } else if (starts("\xFF\xFE")) {
    encoding_ = Encoding::UTF16LE, mark = 2;
  } else if (starts("\xFE\xFF")) {
    encoding_ = Encoding::UTF16BE, mark = 2;
  }
  std::memmove(buffer_, buffer_ + mark, count - mark);
  count -= mark;
}

namespace {

// The code page 932 forms of the characters of the Basic Multilingual
// Plane that the texts read so far held, each asked of the host once: a
// text holds few, and asking for each character made a UTF-8 or UTF-16
// text many times slower to read than its twin in code page 932.
// 0: not asked yet; else the length (1 or 2, 3 for none) over the bytes.
std::uint32_t known_forms[0x10000];

// The bits that no ASCII unit of UTF-16 has, for four units as they stand
// in memory, whatever the host's byte order.
std::uint64_t not_ascii_units(bool little) {
  const unsigned char in_little[8] = {0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF};
  const unsigned char in_big[8] = {0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80, 0xFF, 0x80};
  std::uint64_t mask = 0;
  std::memcpy(&mask, little ? in_little : in_big, sizeof mask);
  return mask;
}

// Writes the form of a character whose form is known already, and moves
// `out` past it; false for any other.
inline bool put_known(char32_t character, char*& out) {
  if (character > 0xFFFF) return false;
  const std::uint32_t known = known_forms[character];
  const std::uint32_t length = known >> 16;
  if (length != 1 && length != 2) return false;
  out[0] = static_cast<char>(known >> 8 & 0xFF);
  if (length == 2) out[1] = static_cast<char>(known & 0xFF);
  out += length;
  return true;
}

}  // namespace

std::size_t DosTextReader::put(char32_t character, char* out, std::uint64_t offset) {
  std::uint32_t known = character <= 0xFFFF ? known_forms[character] : 0;
  if (known == 0) {
    char form[2] = {0, 0};
    const std::size_t length = cp932_of(character, form);
    known = static_cast<std::uint32_t>(length == 0 ? 3 : length) << 16 |
            static_cast<unsigned char>(form[0]) << 8 | static_cast<unsigned char>(form[1]);
    if (character <= 0xFFFF) known_forms[character] = known;
  }
  const std::size_t length = known >> 16;
  if (length == 3) {
    missing_.push_back({offset, character});
    out[0] = NO_CP932_FORM[0];
    out[1] = NO_CP932_FORM[1];
    return 2;
  }
  out[0] = static_cast<char>(known >> 8 & 0xFF);
  if (length == 2) out[1] = static_cast<char>(known & 0xFF);
  return length;
}

// A character never takes more bytes in code page 932 than it came in, so
// the text is decoded where it stands.
std::size_t DosTextReader::decode(std::size_t size, bool last) {
  const auto* in = reinterpret_cast<const unsigned char*>(buffer_ + end_);
  char* const start = buffer_ + end_;
  char* out = start;
  const std::uint64_t base = buffer_offset_ + end_;
  const auto offset = [&] { return base + static_cast<std::uint64_t>(out - start); };
  std::size_t i = 0;
  if (encoding_ == Encoding::UTF8) {
    constexpr std::uint64_t HIGH_BITS = 0x8080808080808080u;  // the same in either byte order
    while (i < size) {
      // A run of ASCII, eight bytes at a time.
      for (std::uint64_t bytes; size - i >= 8 && (std::memcpy(&bytes, in + i, 8), (bytes & HIGH_BITS) == 0); i += 8) {
        std::memmove(out, in + i, 8);  // where it stands, or a little before
        out += 8;
      }
      if (i == size) break;
      if (in[i] < 0x80) {
        *out++ = static_cast<char>(in[i++]);
        continue;
      }
      char32_t character = 0;
      const std::size_t length = utf8_character(in + i, size - i, character);
      if (length == UTF8_CUT_SHORT && !last) break;
      if (length == 1 || length == 0 || length == UTF8_CUT_SHORT) {
        *out++ = static_cast<char>(in[i++]);  // a byte of no UTF-8: as it is
      } else {
        if (!put_known(character, out)) out += put(character, out, offset());
        i += length;
      }
    }
  } else {
    const bool little = encoding_ == Encoding::UTF16LE;
    const auto unit = [&](std::size_t at) -> char32_t {
      return little ? in[at] | in[at + 1] << 8 : in[at] << 8 | in[at + 1];
    };
    const std::size_t low = little ? 0 : 1;
    const std::uint64_t not_ascii = not_ascii_units(little);
    while (i < size) {
      // A run of ASCII, most of any text, four units at a time.
      for (std::uint64_t units; size - i >= 8 && (std::memcpy(&units, in + i, 8), (units & not_ascii) == 0);
           i += 8) {
        out[0] = static_cast<char>(in[i + low]);
        out[1] = static_cast<char>(in[i + 2 + low]);
        out[2] = static_cast<char>(in[i + 4 + low]);
        out[3] = static_cast<char>(in[i + 6 + low]);
        out += 4;
      }
      if (i == size) break;
      if (size - i < 2) {
        if (!last) break;
        out += put(0xFFFD, out, offset());  // half a character at the end
        ++i;
        continue;
      }
      char32_t character = unit(i);
      std::size_t length = 2;
      if (character < 0x80) {
        *out++ = static_cast<char>(character);
        i += 2;
        continue;
      }
      if (character >= 0xD800 && character <= 0xDBFF) {
        if (size - i < 4 && !last) break;
        if (size - i >= 4 && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
          character = 0x10000 + ((character - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
          length = 4;
        }
      }
      if (!put_known(character, out)) out += put(character, out, offset());
      i += length;
    }
  }
  pending_ = size - i;
  std::memmove(out, in + i, pending_);
  return static_cast<std::size_t>(out - start);
}

char32_t DosTextReader::missing_character(std::size_t length) {
  while (!missing_.empty() && missing_.front().offset < piece_offset_) missing_.pop_front();
  if (!missing_.empty() && missing_.front().offset < piece_offset_ + length) return missing_.front().character;
  return 0;
}

void DosTextReader::close() {
  if (handle_ >= 0) close_file(handle_);
  handle_ = -1;
  at_end_ = true;
}

void DosTextReader::fill(std::size_t wanted) {
  buffer_offset_ += begin_;
  std::memmove(buffer_, buffer_ + begin_, end_ - begin_ + pending_);
  end_ -= begin_;
  begin_ = 0;
  while (!at_end_ && end_ < wanted) {
    const long got = read_bytes(handle_, buffer_ + end_ + pending_, BUFFER_BYTES - end_ - pending_);
    if (got < 0) {
      at_end_ = failed_ = true;
      break;
    }
    std::size_t count = static_cast<std::size_t>(got);
    if (by_mark_) take_mark(count);
    if (encoding_ != Encoding::BYTES) count = decode(pending_ + count, got == 0);
    if (count == 0 && got == 0) {
      at_end_ = true;
      break;
    }
    // A Ctrl-Z ends the file: nothing after it is read.
    if (const char* z = static_cast<const char*>(std::memchr(buffer_ + end_, CTRL_Z, count))) {
      const char* const stop = buffer_ + end_ + count;
      ctrl_z_ = true;
      after_ctrl_z_ = std::find_if(z, stop, [](char byte) { return byte != CTRL_Z; }) != stop;
      end_ = z - buffer_;
      pending_ = 0;
      at_end_ = true;
    } else {
      end_ += count;
      at_end_ = got == 0;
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

bool DosTextReader::text_after_ctrl_z() {
  if (!ctrl_z_ || after_ctrl_z_ || handle_ < 0) return after_ctrl_z_;
  // In UTF-16, a Ctrl-Z comes with a NUL.
  const bool utf16 = encoding_ == Encoding::UTF16LE || encoding_ == Encoding::UTF16BE;
  const auto text = [utf16](char byte) { return byte != CTRL_Z && !(utf16 && byte == 0); };
  char block[4096];
  for (long count; (count = read_bytes(handle_, block, sizeof block)) > 0;) {
    if (std::find_if(block, block + count, text) != block + count) {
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
