#include "definition/reader.h"

#include <algorithm>
#include <array>
#include <string>

#include "io/ending.h"
#include "definition/writer.h"
#include "keys/catalogue.h"
#include "keys/notation.h"
#include "io/dos_reader.h"
#include "io/ending.h"
#include "settings/key_line.h"

namespace tembo {

namespace {

// Byte classes of a definition line's fields: blanks and tabs separate
// them, ':' ends the function number, and the comment's ';' or the line end
// ends them all.
enum : unsigned char { OTHER = 0, BLANK = 1, COLON = 2, STOP = 4 };

constexpr std::array<unsigned char, 256> BYTE_CLASSES = [] {
  std::array<unsigned char, 256> classes{};
  classes[' '] = classes['\t'] = BLANK;
  classes[':'] = COLON;
  classes[';'] = classes['\n'] = STOP;
  return classes;
}();

unsigned char class_of(char byte) { return BYTE_CLASSES[static_cast<unsigned char>(byte)]; }

// The scans below need no length: the line end stops them.

// Moves past the bytes of the classes in `mask`.
const char* skip(const char* at, unsigned char mask) {
  while (class_of(*at) & mask) ++at;
  return at;
}

// Moves up to the first byte of a class in `mask`, or to the end of the fields.
const char* skip_to(const char* at, unsigned char mask) {
  while (!(class_of(*at) & (mask | STOP))) ++at;
  return at;
}

bool is_stop(char byte) { return class_of(byte) & STOP; }

// The decimal value after blanks and tabs, with an optional sign; 0 without
// digits. Values past the catalogue's range stop growing, so nothing
// overflows. `at` ends up past the digits.
int function_number(const char*& at) {
  at = skip(at, BLANK);
  bool negative = false;
  if (*at == '+' || *at == '-') negative = *at++ == '-';
  int value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) {
    if (value <= FUNCTION_COUNT) value = value * 10 + (*at - '0');
  }
  return negative ? -value : value;
}

// The next key token: blanks and tabs before it skipped, and it runs to the
// next blank or tab, or to the end of the fields. Empty at their end.
std::string_view next_token(const char*& at) {
  at = skip(at, BLANK);
  const char* start = at;
  at = skip_to(at, BLANK);
  return std::string_view(start, at - start);
}

DefinitionLine fault(LineFault kind) {
  DefinitionLine line;
  line.fault = kind;
  return line;
}

bool is_digit(char byte) { return byte >= '0' && byte <= '9'; }

// The fields of a line that ends with its line end.
DefinitionLine parse_fields(const char* const line) {
  // Field 1, after any ':' at the start, runs up to the next ':'.
  const char* at = skip(line, COLON);
  if (is_stop(*at)) return fault(LineFault::FUNCTION_NUMBER);
  const int number = function_number(at);
  at = skip_to(at, COLON);
  if (is_stop(*at)) return fault(LineFault::FIRST_KEY);
  const char* const colon = at++;

  const std::string_view first = next_token(at);
  if (first.empty()) return fault(LineFault::FIRST_KEY);
  const std::string_view second = next_token(at);
  if (second.empty()) return fault(LineFault::SECOND_KEY);
  // A number without a slot cannot be stored.
  if (number < 0 || number > FUNCTION_COUNT) return fault(LineFault::FUNCTION_NUMBER);

  DefinitionLine result;
  result.assigns = true;
  result.number = number;
  result.keys = {parse_key_notation(first), parse_key_notation(second)};
  result.first_at = first.data() - line;
  result.first_size = first.size();
  result.second_at = second.data() - line;
  result.second_size = second.size();
  result.colon_at = colon - line;
  return result;
}

// A piece without a line end (the last line, or a long line's first
// pieces) is read as if it had one.
[[gnu::noinline]] DefinitionLine parse_unended_fields(std::string_view line) {
  const std::string ended = std::string(line) + '\n';
  return parse_fields(ended.c_str());
}

}  // namespace

Unread unread_fault(std::string_view piece, const DefinitionLine& read) {
  // The function number as a person writes it: ASCII digits between blanks.
  const std::string ended = std::string(piece.substr(0, read.second_at + read.second_size)) + '\n';
  const char* const line = ended.c_str();
  const char* digits = skip(line, BLANK);
  const char* past = digits;
  while (is_digit(*past)) ++past;
  if (past == digits || skip(past, BLANK) != line + read.colon_at || read.number < 1) {
    return Unread::NOT_AN_OPERATION;
  }
  // After the second key, a comment or the line end.
  const std::string_view rest = piece.substr(read.second_at + read.second_size);
  const std::size_t next = rest.find_first_not_of(" \t");
  if (next != std::string_view::npos && rest[next] != ';' && rest[next] != '\n') {
    return Unread::TEXT_AFTER_KEYS;
  }
  return Unread::NONE;
}

DefinitionLine parse_definition_line(std::string_view line) {
  if (!line.empty() && line.front() == ';') return {};
  // The line end is no part of a field: it ends them.
  if (line.empty() || line.back() != '\n') return parse_unended_fields(line);
  return parse_fields(line.data());
}

LineFault read_definition_line(std::string_view line, KeyTable& table) {
  const DefinitionLine read = parse_definition_line(line);
  if (read.assigns) table[read.number] = read.keys;
  return read.fault;
}

namespace {

ReadFault unreadable_file() {
  ReadFault fault;
  fault.unreadable = true;
  return fault;
}

ReadFault fault_at(LineFault fault, long long line_number, std::string_view piece) {
  return {fault, false, line_number, std::string(piece)};
}

// The brackets of tembo's header in code page 932, and as a text converted
// for an editor, or by a person, holds them: in UTF-8 and in EUC-JP.
struct HeaderMarks {
  std::string_view open, close;
};

std::string_view utf8_text(std::u8string_view text) {
  return std::string_view(reinterpret_cast<const char*>(text.data()), text.size());
}

const std::array<HeaderMarks, 3>& header_marks() {
  static const std::array<HeaderMarks, 3> MARKS = {
      HeaderMarks{"〔", "〕"},
      HeaderMarks{utf8_text(u8"〔"), utf8_text(u8"〕")},
      HeaderMarks{"\xA1\xCC", "\xA1\xCD"},  // EUC-JP
  };
  return MARKS;
}

// The length of the time stamp "YY-MM-DD HH:MM:SS" (a year of two or three
// digits) that ends where `text` ends, or 0.
std::size_t timestamp_before_end(std::string_view text) {
  const std::string_view shape = "00-00-00 00:00:00";
  if (text.size() < shape.size()) return 0;
  const std::string_view end = text.substr(text.size() - shape.size());
  for (std::size_t i = 0; i < shape.size(); ++i) {
    if (shape[i] == '0' ? !is_digit(end[i]) : end[i] != shape[i]) return 0;
  }
  const bool third = text.size() > shape.size() && is_digit(text[text.size() - shape.size() - 1]);
  return shape.size() + (third ? 1 : 0);
}

bool is_blank(char byte) { return byte == ' ' || byte == '\t'; }

// What carries tembo's header, wherever it stands in a line and whatever
// stands around it: "〔", the path, blanks, the time stamp and "〕".
std::optional<DefinitionHeader> header_of(std::string_view piece) {
  for (const HeaderMarks& marks : header_marks()) {
    for (std::size_t close = piece.find(marks.close); close != std::string_view::npos;
         close = piece.find(marks.close, close + 1)) {
      // Back from the "〕": the time stamp, blanks, and the path from the
      // last "〔" before them.
      const std::string_view before = piece.substr(0, close);
      const std::size_t stamp = timestamp_before_end(before);
      std::size_t path_end = before.size() - stamp;
      if (stamp == 0 || path_end == 0 || !is_blank(before[path_end - 1])) continue;
      while (path_end > 0 && is_blank(before[path_end - 1])) --path_end;
      const std::size_t open = before.rfind(marks.open, path_end);
      if (open == std::string_view::npos) continue;
      const std::size_t path_start = open + marks.open.size();
      if (path_start > path_end) continue;
      return DefinitionHeader{std::string(before.substr(path_start, path_end - path_start)),
                              std::string(before.substr(before.size() - stamp))};
    }
  }
  return std::nullopt;
}

// A key as written: tembo's own text for the present key keeps the present
// code, which may read back as another (0x2008 is written "H").
std::string written_key(KeyCode code) {
  std::string written = format_key_code(code);
  while (!written.empty() && written.back() == ' ') written.pop_back();
  return written;
}

KeyCode kept_or_read(std::string_view token, KeyCode present, KeyCode read) {
  return token == written_key(present) ? present : read;
}

// True when `piece` is the line that tembo writes for operation `number`
// with its present keys, such as one with a key of no text, which tembo
// itself cannot read back.
bool is_written_line(std::string_view piece, const KeyTable& present, int& number) {
  if (piece.size() < 5 || piece.back() != '\n' || piece[3] != ':') return false;
  number = 0;
  for (char byte : piece.substr(0, 3)) {
    if (byte == ' ' && number == 0) continue;
    if (!is_digit(byte)) return false;
    number = number * 10 + (byte - '0');
  }
  return number >= 1 && number <= FUNCTION_COUNT &&
         piece == entry_line(entry_for_number(number), present[number]);
}

// An operation named by a line: a later line with other keys than an
// earlier one's is listed, and the first one named stays.
void assign(KeyTable& table, StrictReading& strict, int number, const KeyAssignment& keys,
            long long line_number, std::string_view piece) {
  DefinitionSource& source = strict.sources[number];
  if (source.line_number != 0) {
    if (!(table[number] == keys)) {
      strict.repeated.push_back({number, source.line_number, source.line, line_number, std::string(piece)});
    }
    return;
  }
  table[number] = keys;
  source = {line_number, std::string(piece)};
}

// One line for tembo-apply: what it assigns, or why it is passed over.
// `missing` is the first character before a comment that code page 932
// has not, which makes the line one that names no operation.
LineFault read_strictly(long long line_number, std::string_view piece, KeyTable& table,
                        StrictReading& strict, DosTextReader& reader) {
  const auto unread = [&](Unread why, char32_t character = 0) {
    strict.unread.push_back({line_number, std::string(piece), why, character});
    return LineFault::NONE;
  };
  if (std::optional<DefinitionHeader> header = header_of(piece)) strict.headers.push_back(std::move(*header));
  if (piece.substr(0, BASE_RECORD_TAG.size()) == BASE_RECORD_TAG) strict.base_record = true;
  if (piece.empty() || piece.front() != ';') {
    if (const char32_t missing = reader.missing_character(std::min(piece.find(';'), piece.size())); missing != 0) {
      return unread(Unread::NO_CP932_FORM, missing);
    }
  }
  int number = 0;
  if (strict.present && is_written_line(piece, *strict.present, number)) {
    assign(table, strict, number, (*strict.present)[number], line_number, piece);
    return LineFault::NONE;
  }
  const DefinitionLine read = parse_definition_line(piece);
  if (read.fault != LineFault::NONE) return read.fault;
  if (piece.find('\r') != std::string_view::npos) return unread(Unread::LONE_CR);
  if (!read.assigns) return LineFault::NONE;
  if (const Unread why = unread_fault(piece, read); why != Unread::NONE) return unread(why);
  static constexpr KeyAssignment NONE_PRESENT{};
  const KeyAssignment& now = strict.present ? (*strict.present)[read.number] : NONE_PRESENT;
  const std::string_view first = piece.substr(read.first_at, read.first_size);
  const std::string_view second = piece.substr(read.second_at, read.second_size);
  KeyAssignment keys = read.keys;
  if (strict.present) {
    keys.first = kept_or_read(first, now.first, keys.first);
    keys.second = kept_or_read(second, now.second, keys.second);
  }
  // A key that is kept was written as tembo writes it; any other must be
  // wholly a key, with nothing the reader would pass over.
  const auto whole_or_kept = [&](std::string_view token, KeyCode present) {
    return (strict.present && token == written_key(present)) || is_whole_notation(token);
  };
  if (!whole_or_kept(first, now.first) || !whole_or_kept(second, now.second)) {
    return unread(Unread::MALFORMED_KEY);
  }
  assign(table, strict, read.number, keys, line_number, piece);
  return LineFault::NONE;
}

// The whole text for tembo-apply: lines counted as an editor counts them,
// a line longer than one piece named once and not read, and what a
// Ctrl-Z hides named too.
ReadFault read_strictly(DosTextReader& reader, KeyTable& table, StrictReading& strict) {
  long long line_number = 1;
  std::string_view piece;
  std::string held;        // a piece kept while the reader looks further
  bool continues = false;  // the next piece goes on the same line
  while (reader.next_piece(DEFINITION_PIECE_BYTES, piece)) {
    const bool ended = !piece.empty() && piece.back() == '\n';
    const bool continued = continues;
    continues = false;
    if (!ended && piece.size() == DEFINITION_PIECE_BYTES) {
      held.assign(piece);
      piece = held;
      continues = !reader.at_end_of_file();
    }
    if (continues && !continued) {
      // Shown up to its last whole character: a lead byte at its end has
      // its second byte in the next piece.
      std::size_t at = 0;
      while (at + 1 < piece.size()) at += is_double_byte_at(piece, at) ? 2 : 1;
      const bool cut = at + 1 == piece.size() && is_shift_jis_lead_byte(static_cast<unsigned char>(piece.back()));
      strict.unread.push_back({line_number, std::string(piece.substr(0, piece.size() - cut)), Unread::TOO_LONG});
    } else if (!continued) {
      const LineFault fault = read_strictly(line_number, piece, table, strict, reader);
      if (fault != LineFault::NONE) return fault_at(fault, line_number, piece);
    }
    if (ended) ++line_number;
  }
  if (reader.failed()) return unreadable_file();
  if (reader.text_after_ctrl_z()) strict.unread.push_back({line_number, std::string(), Unread::AFTER_CTRL_Z});
  return {};
}

}  // namespace

ReadFault read_definition_file(const ResolvedPath& path, KeyTable& table, StrictReading* strict) {
  table = KeyTable{};
  DosTextReader reader;
  if (!reader.open(path.host, TextForm::BY_MARK)) return unreadable_file();
  if (strict) return read_strictly(reader, table, *strict);
  long long line_number = 0;  // a file of billions of lines must not overflow it
  std::string_view piece;
  while (reader.next_piece(DEFINITION_PIECE_BYTES, piece)) {
    ++line_number;
    const DefinitionLine read = parse_definition_line(piece);
    if (read.fault != LineFault::NONE) return fault_at(read.fault, line_number, piece);
    if (read.assigns) table[read.number] = read.keys;
  }
  // A table from part of the file would pass for the whole.
  if (reader.failed()) return unreadable_file();
  return {};
}

bool definition_headers(const ResolvedPath& path, std::vector<DefinitionHeader>& headers) {
  headers.clear();
  DosTextReader reader;
  if (!reader.open(path.host, TextForm::BY_MARK)) return false;
  std::string_view piece;
  while (reader.next_piece(DEFINITION_PIECE_BYTES, piece)) {
    if (std::optional<DefinitionHeader> header = header_of(piece)) headers.push_back(std::move(*header));
  }
  return !reader.failed();
}

ReadFault convert_definition_file(const ResolvedPath& path) {
  KeyTable table;
  const ReadFault fault = read_definition_file(path, table);
  if (fault.failed()) return fault;
  write_output(encode_key_line(table));
  write_output("\n");
  return fault;
}

}  // namespace tembo
