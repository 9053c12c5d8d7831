#include "definition/reader.h"

#include <array>
#include <string>

#include "definition/output.h"
#include "keys/notation.h"
#include "platform/dos_text.h"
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

// The fields of a line that ends with its line end.
DefinitionLine parse_fields(const char* at) {
  // Field 1, after any ':' at the start, runs up to the next ':'.
  at = skip(at, COLON);
  if (is_stop(*at)) return fault(LineFault::FUNCTION_NUMBER);
  const int number = function_number(at);
  at = skip_to(at, COLON);
  if (is_stop(*at)) return fault(LineFault::FIRST_KEY);
  ++at;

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
  return result;
}

// A piece without a line end (the last line, or a long line's first
// pieces) is read as if it had one.
[[gnu::noinline]] DefinitionLine parse_unended_fields(std::string_view line) {
  const std::string ended = std::string(line) + '\n';
  return parse_fields(ended.c_str());
}

}  // namespace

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

std::string_view line_fault_message(LineFault fault) {
  switch (fault) {
    case LineFault::FUNCTION_NUMBER: return "\n機能番号の定義内容が不正です。\n";
    case LineFault::FIRST_KEY: return "\n第１キー定義の定義内容が不正です。\n";
    case LineFault::SECOND_KEY: return "\n第２キー定義の定義内容が不正です。\n";
    case LineFault::NONE: break;
  }
  return {};
}

std::string definition_place(const ResolvedPath& path, long long line_number,
                             std::string_view line) {
  std::string place = path.shown + " (" + std::to_string(line_number) + ") : ";
  place += line;
  return place;
}

KeyTable read_definition_file(const ResolvedPath& path, DefinitionSources* sources) {
  DosTextReader reader;
  if (!reader.open(path.host)) {
    end_cannot_open(path.shown);
  }
  KeyTable table{};
  long long line_number = 0;  // a file of billions of lines must not overflow it
  std::string_view piece;
  while (reader.next_piece(DEFINITION_LINE_BUFFER - 1, piece)) {
    ++line_number;
    const DefinitionLine read = parse_definition_line(piece);
    if (read.fault != LineFault::NONE) {
      end_program(std::string(line_fault_message(read.fault)) +
                      definition_place(path, line_number, piece),
                  STATUS_ERROR);
    }
    if (!read.assigns) continue;
    table[read.number] = read.keys;
    if (sources) (*sources)[read.number] = {line_number, std::string(piece)};
  }
  if (reader.failed()) {
    // A table from part of the file would pass for the whole.
    end_cannot_open(path.shown);
  }
  return table;
}

void convert_definition_file(const ResolvedPath& path) {
  const KeyTable table = read_definition_file(path);
  write_output(encode_key_line(table));
  write_output("\n");
  finish_output();
}

}  // namespace tembo
