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
#include "io/dos_reader.h"
#include "host/path.h"

namespace tembo {

// Definition files are read through a line buffer of 512 bytes: a piece of
// a line is at most this long.
inline constexpr std::size_t DEFINITION_PIECE_BYTES = 512 - 1;  // one byte for the terminator

// Why a line cannot be read, even loosely.
enum class LineFault { NONE, FUNCTION_NUMBER, FIRST_KEY, SECOND_KEY };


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
  NO_CP932_FORM,     // a character that code page 932 has not, before any comment
};

struct UnreadLine {
  long long line_number = 0;
  std::string line;  // as read
  Unread why = Unread::NONE;
  char32_t character = 0;  // for NO_CP932_FORM
};

// The reading of tembo-apply, which writes the settings file. On top of
// tembo's rules: a key written exactly as tembo writes the operation's
// present key, and a whole line exactly as tembo writes it for the present
// keys, keep the present codes; every line that is no comment and names no
// operation is listed. Lines are counted as an editor counts them: a line
// longer than one piece is one line, named by its first piece, and none of
// it is read.
// A line that names an operation that an earlier line named with other
// keys; `earlier` is the line number of the first that named it.
struct RepeatedLine {
  int number = 0;
  long long earlier = 0;
  std::string earlier_line;
  long long line_number = 0;
  std::string line;
};

// The header that tembo writes on the first line: the settings file's path
// and its last write, "YY-MM-DD HH:MM:SS", when the text was written. Found
// on any line, as a person may have moved or copied it.
struct DefinitionHeader {
  std::string path;
  std::string timestamp;
};

// How the lines of tembo-edit's record of the keys a text was made from
// begin (edit/base_record.h).
inline constexpr std::string_view BASE_RECORD_TAG = ";@BASE ";

struct StrictReading {
  const KeyTable* present = nullptr;  // the settings file's keys now
  DefinitionSources sources;          // where each operation was named
  std::vector<UnreadLine> unread;     // in the order of the text
  std::vector<RepeatedLine> repeated;  // in the order of the text
  std::vector<DefinitionHeader> headers;  // every line that carries one
  bool base_record = false;  // a line of tembo-edit's record of the keys given
};

// Why a definition file gave no table: a line with a fault (the first),
// or a file that could not be read to its end.
struct ReadFault {
  LineFault fault = LineFault::NONE;
  bool unreadable = false;
  long long line_number = 0;
  std::string line;  // as read
  bool failed() const { return unreadable || fault != LineFault::NONE; }
};

// Fills `table` from the definition file; on a fault, says which. The file
// is read by its mark: a UTF-8 or UTF-16 text is read as the same text in
// code page 932, and the mark is read as nothing.
ReadFault read_definition_file(const ResolvedPath& path, KeyTable& table, StrictReading* strict = nullptr);

// Reads the definition file at `path` and writes its key line, and a line
// end, to standard output (buffered); nothing when the file has a fault,
// which is returned.
ReadFault convert_definition_file(const ResolvedPath& path);

// Every header in the definition file, wherever it stands; false when the
// file cannot be read.
bool definition_headers(const ResolvedPath& path, std::vector<DefinitionHeader>& headers);

// What one line of a definition text holds.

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

}  // namespace tembo
