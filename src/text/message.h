// A message: the programs' own code page 932 text, told apart from the
// user's own bytes in it (a path, a line as read), which may be UTF-8.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tembo {

// A text for standard error or output in which the user's own bytes (a
// path, a line as read) are told apart from the programs' own code page 932
// text: a terminal that shows UTF-8 gets the user's bytes as they are when
// they are UTF-8 already. Files and pipes get every byte as it is.
// Whose bytes a part of a message holds: the programs' own (code page
// 932), a name of the user's (a path, which may be UTF-8: a code page 932
// file gets it converted), or a line of the user's as read from a text
// (which a code page 932 file gets byte for byte).
enum class Source { OURS, USERS_NAME, USERS_LINE };

class Message {
 public:
  struct Part {
    std::string bytes;
    Source source = Source::OURS;
    bool users() const { return source != Source::OURS; }
  };
  // `bytes` as a part of the same kind as `part`.
  static Message like(const Part& part, std::string_view bytes) {
    Message text;
    text.append(bytes, part.source);
    return text;
  }
  Message() = default;
  Message(std::string_view own) { append(own, Source::OURS); }
  Message(const char* own) : Message(std::string_view(own)) {}
  Message(const std::string& own) : Message(std::string_view(own)) {}

  Message& operator+=(const Message& more) {
    for (const Part& part : more.parts_) append(part.bytes, part.source);
    return *this;
  }
  friend Message operator+(Message text, const Message& more) { return text += more; }

  const std::vector<Part>& parts() const { return parts_; }
  // All the bytes, as a file gets them.
  std::string bytes() const;

 private:
  friend Message user_text(std::string_view bytes);
  friend Message user_line(std::string_view bytes);
  void append(std::string_view bytes, Source source);
  std::vector<Part> parts_;
};

// The user's own bytes in a message.
Message user_text(std::string_view bytes);

// A line of the user's as read from a text, in a message.
Message user_line(std::string_view bytes);

// The length of the UTF-8 character at `p` (of `size` bytes, at least 1)
// and its value: 0 for a byte that begins none (no overlong forms,
// surrogates or values past U+10FFFF), UTF8_CUT_SHORT for one that the
// bytes end in.
inline constexpr std::size_t UTF8_CUT_SHORT = static_cast<std::size_t>(-1);
std::size_t utf8_character(const unsigned char* p, std::size_t size, char32_t& character);

// True when `bytes` are UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view bytes);

// The length of the first piece of the user's bytes as a UTF-8 reader
// takes them: a component of a path with its '/', or all the rest. A
// folder named in UTF-8 may hold a file named in code page 932.
std::size_t user_piece_length(std::string_view bytes);

// The message as a code page 932 file holds it: the user's names in it
// converted (name_in_cp932).
std::string message_in_cp932(const Message& text);

// Writes `text` to `out` with every LF turned into CR LF. Returns the
// number of bytes written, which `out` must have room for (2 x text).
std::size_t to_dos_text(std::string_view text, char* out);

// `text` with every LF as CR LF.
std::string dos_text(std::string_view text);
Message dos_message(const Message& text);

}  // namespace tembo
