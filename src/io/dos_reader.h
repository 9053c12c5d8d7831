// Files read as the DOS text mode reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tembo {

// Reads a file as DOS text in pieces, as a fixed line buffer of N bytes
// reads it: at most N - 1 bytes a piece, the line end included, a longer
// line arriving as several pieces. A Ctrl-Z byte ends the file, CR LF
// becomes LF and a lone CR stays. Memory stays the same whatever the file's
// size; a piece is handed out in place and lasts until the next call.
//
// A text read by its mark: a UTF-8 or UTF-16 byte-order mark at its very
// start (as Windows' Notepad writes them) makes it a text in that encoding,
// read as code page 932, the mark itself read as nothing. A character that
// code page 932 has not stands as NO_CP932_FORM and is told by
// missing_character(); bytes that are no UTF-8 stand as they are. A text
// without a mark is read byte for byte.
enum class TextForm { BYTES, BY_MARK };

class DosTextReader {
 public:
  DosTextReader() = default;
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;
  ~DosTextReader() { close(); }

  bool open(const std::string& host_path, TextForm form = TextForm::BYTES);
  void close();

  // The next piece of at most `max_bytes` bytes (at least 2), or false at
  // the end of the file. A read error ends the file too, and is kept.
  bool next_piece(std::size_t max_bytes, std::string_view& piece);

  // The open file's handle, -1 when none is open.
  int handle() const { return handle_; }

  // True when no byte is left to read. Like next_piece, it may read on, and
  // the last piece is then gone.
  bool at_end_of_file();

  // True when reading the file failed: what was read is not all of it.
  bool failed() const { return failed_; }

  // True when a Ctrl-Z ended the file and bytes other than more Ctrl-Z
  // follow it: text that a DOS reader never sees. Reads the rest of the
  // file to tell; call it at the end.
  bool text_after_ctrl_z();

  // Where in the file the last piece began, counted in raw bytes. A piece's
  // bytes stand in the file as they are, but for a CR before its final LF.
  // (In a text read from UTF-8 or UTF-16, counted in the bytes read.)
  std::uint64_t piece_offset() const { return piece_offset_; }

  // The first character that code page 932 has not among the first `length`
  // bytes of the last piece; 0 when there is none.
  char32_t missing_character(std::size_t length);

 private:
  enum class Encoding { BYTES, UTF8, UTF16LE, UTF16BE };
  struct Missing {
    std::uint64_t offset;  // where its NO_CP932_FORM stands, in the bytes read
    char32_t character;
  };
  void fill(std::size_t wanted);
  void take_mark(std::size_t& count);
  std::size_t decode(std::size_t size, bool last);
  std::size_t put(char32_t character, char* out, std::uint64_t offset);

  static constexpr std::size_t BUFFER_BYTES = 64 * 1024;
  int handle_ = -1;
  std::uint64_t buffer_offset_ = 0;  // where in the file buffer_[0] stands
  std::uint64_t piece_offset_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool at_end_ = false;  // nothing more to read from the file
  bool failed_ = false;
  bool ctrl_z_ = false;        // a Ctrl-Z ended the file
  bool after_ctrl_z_ = false;  // and another byte followed it in its block
  bool by_mark_ = false;       // the mark is still to be looked for
  Encoding encoding_ = Encoding::BYTES;
  std::size_t pending_ = 0;  // bytes of a character cut short, after end_
  std::deque<Missing> missing_;
  char buffer_[BUFFER_BYTES];
};

}  // namespace tembo
