// The definition conversion: a definition text, as written and perhaps
// edited, back into a settings file's key line.
#pragma once

#include <cstddef>
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "keys/key_code.h"
#include "platform/dos_reader.h"
#include "platform/ending.h"
#include "platform/path.h"

namespace tembo {

// Definition files are read through a line buffer of 512 bytes: a piece of
// a line is at most this long.
inline constexpr std::size_t DEFINITION_PIECE_BYTES = 512 - 1;  // one byte for the terminator

// Reads the definition file at `path` and writes its key line, and a line
// end, to standard output. Ends the program on any error in the file.
void convert_definition_file(const ResolvedPath& path);

// Where a slot's keys were named: the line number and the line as read
// (its line end included), of the last line that named it; line 0 for a
// slot that no line names.
struct DefinitionSource {
  long long line_number = 0;
  std::string line;
};
using DefinitionSources = std::array<DefinitionSource, FUNCTION_COUNT + 1>;

// Why a line that tembo reads loosely names no operation for a reader that
// must not pass over what a person wrote.
enum class Unread {
  NONE,
  NOT_AN_OPERATION,  // the function number is not ASCII digits, 1 to 224
  TEXT_AFTER_KEYS,   // the second key is followed by more than a comment
  LONE_CR,           // a CR that ends no line: CR-only line ends
  TOO_LONG,          // longer than one piece of the line buffer
  MALFORMED_KEY,     // a key with more than its notation ("[BS]x", "[BS")
  AFTER_CTRL_Z,      // text after the Ctrl-Z that ends the file
};

struct UnreadLine {
  long long line_number = 0;
  std::string line;  // as read
  Unread why = Unread::NONE;
};

// The reading of tembo-apply, which writes the settings file. On top of
// tembo's rules: a key written exactly as tembo writes the operation's
// present key, and a whole line exactly as tembo writes it for the present
// keys, keep the present codes; every line that is no comment and names no
// operation is listed. Lines are counted as an editor counts them: a line
// longer than one piece is one line, named by its first piece, and none of
// it is read.
struct StrictReading {
  const KeyTable* present = nullptr;  // the settings file's keys now
  DefinitionSources sources;          // where each operation was named
  std::vector<UnreadLine> unread;     // in the order of the text
};

// The table that the definition file fills. Ends the program with the
// message and the place of the first faulty line, status 255. A UTF-8
// byte-order mark at the very start of the file is read as nothing.
KeyTable read_definition_file(const ResolvedPath& path, StrictReading* strict = nullptr);

// The place of a line in a definition file as its messages show it:
// "%s (%d) : %s", the line as read.
Message definition_place(const ResolvedPath& path, long long line_number, std::string_view line);

// What one line of a definition text holds.
enum class LineFault { NONE, FUNCTION_NUMBER, FIRST_KEY, SECOND_KEY };

struct DefinitionLine {
  LineFault fault = LineFault::NONE;
  bool assigns = false;  // false for a comment line
  int number = 0;
  KeyAssignment keys;
  // Where the ':' after the number and the two key tokens stand in the line.
  std::size_t colon_at = 0, first_at = 0, first_size = 0, second_at = 0, second_size = 0;
};

// Reads one piece of a definition text, its line end included if it has one.
DefinitionLine parse_definition_line(std::string_view line);

// Reads one piece into `table`: a comment changes nothing, an assignment
// replaces its slot, a faulty line changes nothing and says why.
LineFault read_definition_line(std::string_view line, KeyTable& table);

// For a line that assigns keys: why a reader that must not pass over what a
// person wrote cannot take it (NOT_AN_OPERATION, TEXT_AFTER_KEYS), or NONE.
Unread unread_fault(std::string_view piece, const DefinitionLine& read);

// The message for a fault, as written to standard error.
std::string_view line_fault_message(LineFault fault);

}  // namespace tembo
