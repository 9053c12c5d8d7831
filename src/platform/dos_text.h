// DOS text: files read as the DOS text mode reads them, and standard output
// and standard error written with CR LF line ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tembo {

// Reads a file as DOS text in pieces, as a fixed line buffer of N bytes
// reads it: at most N - 1 bytes a piece, the line end included, a longer
// line arriving as several pieces. A Ctrl-Z byte ends the file, CR LF
// becomes LF and a lone CR stays. Memory stays the same whatever the file's
// size; a piece is handed out in place and lasts until the next call.
class DosTextReader {
 public:
  DosTextReader() = default;
  DosTextReader(const DosTextReader&) = delete;
  DosTextReader& operator=(const DosTextReader&) = delete;
  ~DosTextReader() { close(); }

  bool open(const std::string& host_path);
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
  std::uint64_t piece_offset() const { return piece_offset_; }

 private:
  void fill(std::size_t wanted);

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
  char buffer_[BUFFER_BYTES];
};

// A text for standard error or output in which the user's own bytes (a
// path, a line as read) are told apart from the programs' own code page 932
// text: a terminal that shows UTF-8 gets the user's bytes as they are when
// they are UTF-8 already. Files and pipes get every byte as it is.
class Message {
 public:
  struct Part {
    std::string bytes;
    bool users = false;
  };
  Message() = default;
  Message(std::string_view own) { append(own, false); }
  Message(const char* own) : Message(std::string_view(own)) {}
  Message(const std::string& own) : Message(std::string_view(own)) {}

  Message& operator+=(const Message& more) {
    for (const Part& part : more.parts_) append(part.bytes, part.users);
    return *this;
  }
  friend Message operator+(Message text, const Message& more) { return text += more; }

  const std::vector<Part>& parts() const { return parts_; }
  // All the bytes, as a file gets them.
  std::string bytes() const;

 private:
  friend Message user_text(std::string_view bytes);
  void append(std::string_view bytes, bool users);
  std::vector<Part> parts_;
};

// The user's own bytes in a message.
Message user_text(std::string_view bytes);

// Standard output, buffered. Every LF goes out as CR LF; no other byte
// changes, a NUL included.
void write_output(std::string_view text);
void write_output_message(const Message& text);

// Writes what is buffered; false when any write to standard output failed.
bool flush_output();

// Writes `text` to standard error at once, LF as CR LF.
void write_error(const Message& text);

// `text` with every LF as CR LF.
std::string dos_text(std::string_view text);

// Status 255: the program's -1, for argument errors, files that cannot be
// opened, faulty definition files and failed output.
inline constexpr int STATUS_ERROR = 255;
// Status 1: the settings file has no usable key line.
inline constexpr int STATUS_NO_KEY_LINE = 1;

// Writes `message` to standard error and ends the program with `status`.
// Whatever is buffered for standard output is dropped.
[[noreturn]] void end_program(const Message& message, int status);

// Ends the program for a file that cannot be opened, or read to its end:
// "%s をオープンできません。", status 255.
[[noreturn]] void end_cannot_open(std::string_view shown_path);

// Ends the program for a file that another program holds: "%s は他の
// プログラムが使用中です。…", status 255.
[[noreturn]] void end_held(std::string_view shown_path);

}  // namespace tembo
