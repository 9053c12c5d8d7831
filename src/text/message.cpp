/*
 * Holds messages as runs of bytes marked with their source, and turns them into the bytes that an
 * output needs. Text comes in through append, which the Message operators, user_text and user_line
 * use. dos_message keeps the marks, while message_in_cp932 drops them as it converts the names, so
 * line ends must be turned before that step if both are wanted on a Message. The UTF-8 functions
 * tell whether a user's bytes can be decoded, one character at a time.
 */
#include "text/message.h"

#include <cstring>

#include "text/code_page.h"

namespace tembo {

void Message::append(std::string_view bytes, Source source) {
  if (bytes.empty()) return;
  // Neighbours of one source become one part, so a name appended in two pieces is later converted
  // whole, even if a character was split between them.
  if (!parts_.empty() && parts_.back().source == source) {
    parts_.back().bytes += bytes;
  } else {
    parts_.push_back({std::string(bytes), source});
  }
}

std::string Message::bytes() const {
  std::string all;
  for (const Part& part : parts_) all += part.bytes;
  return all;
}

Message user_text(std::string_view bytes) {
  Message text;
  text.append(bytes, Source::USERS_NAME);
  return text;
}

Message user_line(std::string_view bytes) {
  Message text;
  text.append(bytes, Source::USERS_LINE);
  return text;
}

std::size_t utf8_character(const unsigned char* p, std::size_t size, char32_t& character) {
  const unsigned char lead = p[0];
  if (lead < 0x80) {
    character = lead;
    return 1;
  }
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0) return 0;
  // Four lead bytes narrow the range of the second byte: E0 and F0 to refuse overlong forms, ED
  // surrogates, F4 values past U+10FFFF.
  const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  // Keeps the lead byte's value bits: E3 81 82 gives 3, then C1, then 3042 (hexadecimal).
  character = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    // Reached only when the bytes so far are valid: E3 81 alone is cut short, but E3 41 gives 0.
    if (k == size) return UTF8_CUT_SHORT;
    const unsigned char next = p[k];
    if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF)) return 0;
    character = character << 6 | (next & 0x3F);
  }
  return length;
}

bool is_utf8(std::string_view bytes) {
  const auto* byte = reinterpret_cast<const unsigned char*>(bytes.data());
  char32_t character = 0;
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = utf8_character(byte + i, bytes.size() - i, character);
    if (length == 0 || length == UTF8_CUT_SHORT) return false;
    i += length;
  }
  return true;
}

std::size_t user_piece_length(std::string_view bytes) {
  const std::size_t slash = bytes.find('/');
  return slash == std::string_view::npos ? bytes.size() : slash + 1;
}

std::string message_in_cp932(const Message& text) {
  std::string bytes;
  for (const Message::Part& part : text.parts()) {
    bytes += part.source == Source::USERS_NAME ? name_in_cp932(part.bytes) : part.bytes;
  }
  return bytes;
}

std::size_t to_dos_text(std::string_view text, char* out) {
  char* start = out;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    // A plain byte search is enough in code page 932 and UTF-8: neither has the byte 0A inside a
    // longer character.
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

std::string dos_text(std::string_view text) {
  // Twice the size is the worst case, a text of LFs alone; the resize then trims to what was
  // written.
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

}  // namespace tembo
