// Standard output and standard error, written as DOS text (CR LF line
// ends) on every host.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tembo {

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

enum class Stream;

// Writes bytes as they are to a standard stream (converted, for a screen);
// false when any was refused. write_user_bytes: the user's own bytes.
bool write_bytes(Stream stream, const char* data, std::size_t size);
bool write_user_bytes(Stream stream, const char* data, std::size_t size);

// Writes `text` to standard error at once, LF as CR LF.
void write_error(const Message& text);

// `text` with every LF as CR LF.
std::string dos_text(std::string_view text);

}  // namespace tembo
