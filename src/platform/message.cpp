/*
 * Builds a message from runs of bytes marked as the user's or the program's own, and gives it back
 * as plain bytes, code page 932 or UTF-8. Both conversions walk the runs in order, and the mark
 * decides how each run is treated. The checks on raw bytes need no message.
 */
#include "platform/message.h"

#include "platform/code_page.h"

namespace tembo {

void Message::append(std::string_view bytes, bool users) {
  if (bytes.empty()) return;
  // Neighbours with the same mark merge, so a character split between two appends is converted
  // whole.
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

bool is_utf8(std::string_view bytes) {
  const auto* byte = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size;) {
    const unsigned char lead = byte[i];
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2
                               : lead >= 0xE0 && lead <= 0xEF                ? 3
                               : lead >= 0xF0 && lead <= 0xF4                ? 4
                                                                              : 0;
    // Also guarantees that byte[i + 1] exists for the range checks below; a lone E3 at the end
    // fails here.
    if (length == 0 || i + length > size) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte[i + k] & 0xC0) != 0x80) return false;
    }
    // No overlong forms, surrogates or values past U+10FFFF.
    if ((lead == 0xE0 && byte[i + 1] < 0xA0) || (lead == 0xED && byte[i + 1] > 0x9F) ||
        (lead == 0xF0 && byte[i + 1] < 0x90) || (lead == 0xF4 && byte[i + 1] > 0x8F)) {
      return false;
    }
    i += length;
  }
  return true;
}

// The slash counts: "ab/c" gives 3, then 1 for the rest. Neither UTF-8 nor code page 932 has 0x2F
// inside a longer character, so no character is cut.
std::size_t user_piece_length(std::string_view bytes) {
  const std::size_t slash = bytes.find('/');
  return slash == std::string_view::npos ? bytes.size() : slash + 1;
}

std::string message_in_cp932(const Message& text) {
  std::string bytes;
  for (const Message::Part& part : text.parts()) bytes += part.users ? name_in_cp932(part.bytes) : part.bytes;
  return bytes;
}

bool message_in_utf8(const Message& text, std::string& utf8) {
  utf8.clear();
  const auto convert = [](std::string_view piece, std::string& out) {
    std::string converted;
    if (!convert_text(piece, "UTF-8", "CP932", converted)) return false;
    out += converted;
    return true;
  };
  // A failure leaves the earlier parts in `utf8`, so its content counts only on true.
  for (const Message::Part& part : text.parts()) {
    if (!append_in_utf8(part.bytes, part.users, utf8, convert)) return false;
  }
  return true;
}

}  // namespace tembo
