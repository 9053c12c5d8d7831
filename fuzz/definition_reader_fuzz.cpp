// The definition reader over arbitrary bytes: every piece either fills its
// slot or is a comment, or the reading stops at one of the three faults,
// and a piece reads the same whether or not the line end is given.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "definition/reader.h"
#include "keys/notation.h"
#include "dos_text_model.h"
#include "io/dos_reader.h"
#include "messages/tembo_messages.h"

namespace {

// The same bytes read by their mark, one of the three put before them as
// the first byte chooses: whatever the text, the decoding where it stands
// keeps every piece within its bytes, and a character told missing lies in
// its piece. A text in ASCII reads as it would without the mark.
void read_by_mark(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  static const std::string MARKS[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", ""};
  const std::string& mark = MARKS[data[0] % 4];
  std::string bytes = mark + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  const MemoryFile file(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  tembo::DosTextReader reader;
  if (!reader.open(file.path(), tembo::TextForm::BY_MARK)) std::abort();
  const std::size_t max_bytes = tembo::DEFINITION_PIECE_BYTES;
  std::string read;
  std::string_view piece;
  while (reader.next_piece(max_bytes, piece)) {
    if (piece.empty() || piece.size() > max_bytes) std::abort();
    if (reader.missing_character(piece.size()) > 0x10FFFF) std::abort();
    read += piece;
  }
  const std::string body = bytes.substr(mark.size());
  const bool ascii = data[0] % 4 == 0 && std::all_of(body.begin(), body.end(), [](char byte) {
    return static_cast<unsigned char>(byte) < 0x80 && byte != '\r' && byte != 0x1A;
  });
  if (ascii && read != body) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  read_by_mark(data, size);
  const MemoryFile file(data, size);
  const std::size_t max_bytes = tembo::DEFINITION_PIECE_BYTES;
  const std::vector<std::string> expected = dos_text_pieces(data, size, max_bytes);

  tembo::DosTextReader reader;
  if (!reader.open(file.path())) std::abort();
  tembo::KeyTable table{};
  std::string_view piece;
  std::size_t count = 0;
  while (reader.next_piece(max_bytes, piece)) {
    if (count >= expected.size() || piece != expected[count]) std::abort();
    ++count;

    const tembo::DefinitionLine line = tembo::parse_definition_line(piece);
    // The line end is no part of a field.
    if (piece.back() == '\n') {
      const tembo::DefinitionLine unended = tembo::parse_definition_line(piece.substr(0, piece.size() - 1));
      if (!piece.starts_with(';') && (unended.fault != line.fault || unended.keys != line.keys ||
                                      unended.number != line.number)) {
        std::abort();
      }
    }
    if (line.fault != tembo::LineFault::NONE) {
      if (tembo::line_fault_message(line.fault).bytes().empty() || line.assigns) std::abort();
      return 0;  // the reader reports this line and stops
    }
    if (line.assigns) {
      if (line.number < 0 || line.number > tembo::FUNCTION_COUNT) std::abort();
      // The tokens stand where the line says, and read as its keys.
      if (line.first_at + line.first_size > piece.size() ||
          line.second_at + line.second_size > piece.size() ||
          tembo::parse_key_notation(piece.substr(line.first_at, line.first_size)) != line.keys.first ||
          tembo::parse_key_notation(piece.substr(line.second_at, line.second_size)) != line.keys.second) {
        std::abort();
      }
      // A number of digits alone names an operation, or none; the line end
      // changes nothing of it.
      const tembo::Unread why = tembo::unread_fault(piece, line);
      if (why != tembo::Unread::NOT_AN_OPERATION && line.number < 1) std::abort();
      if (piece.back() == '\n' && !piece.starts_with(';') &&
          tembo::unread_fault(piece.substr(0, piece.size() - 1), line) != why) {
        std::abort();
      }
      table[line.number] = line.keys;
    }
  }
  if (count != expected.size()) std::abort();
  return 0;
}
