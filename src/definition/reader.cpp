#include "definition/reader.h"

#include <string>

#include "definition/output.h"
#include "keys/notation.h"
#include "platform/dos_text.h"
#include "settings/key_line.h"

namespace tembo {

namespace {

bool is_blank(char byte) { return byte == ' ' || byte == '\t'; }

// The decimal value at the start of the field, after blanks and tabs, with
// an optional sign; 0 without digits. Values past the catalogue's range
// stop growing, so nothing overflows.
int function_number(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && is_blank(field[i])) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) negative = field[i++] == '-';
  int value = 0;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i) {
    if (value <= FUNCTION_COUNT) value = value * 10 + (field[i] - '0');
  }
  return negative ? -value : value;
}

// The token that starts at `from` after any blanks and tabs; it runs to
// the next blank or tab, or to the end. `from` ends up just past the token.
std::string_view next_token(std::string_view text, std::size_t& from) {
  while (from < text.size() && is_blank(text[from])) ++from;
  const std::size_t start = from;
  while (from < text.size() && !is_blank(text[from])) ++from;
  return text.substr(start, from - start);
}

DefinitionLine fault(LineFault kind) {
  DefinitionLine line;
  line.fault = kind;
  return line;
}

}  // namespace

DefinitionLine parse_definition_line(std::string_view line) {
  if (!line.empty() && line.front() == ';') return {};
  // The line end is no part of the last field.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);

  // Fields are read from the line up to its comment. Blanks and tabs
  // separate them, and a run of them counts as one.
  const std::string_view text = line.substr(0, line.find(';'));

  std::size_t start = text.find_first_not_of(':');
  if (start == std::string_view::npos) return fault(LineFault::FUNCTION_NUMBER);
  const std::size_t colon = text.find(':', start);
  if (colon == std::string_view::npos) return fault(LineFault::FIRST_KEY);
  const int number = function_number(text.substr(start, colon - start));

  std::size_t from = colon + 1;
  const std::string_view first = next_token(text, from);
  if (first.empty()) return fault(LineFault::FIRST_KEY);
  const std::string_view second = next_token(text, from);
  if (second.empty()) return fault(LineFault::SECOND_KEY);
  // A number without a slot cannot be stored.
  if (number < 0 || number > FUNCTION_COUNT) return fault(LineFault::FUNCTION_NUMBER);

  DefinitionLine result;
  result.assigns = true;
  result.number = number;
  result.keys = {parse_key_notation(first), parse_key_notation(second)};
  return result;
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

KeyTable read_definition_file(const ResolvedPath& path) {
  DosTextReader reader;
  if (!reader.open(path.host)) {
    end_program("\n" + path.shown + " をオープンできません。\n", STATUS_ERROR);
  }
  KeyTable table{};
  int line_number = 0;
  std::string_view piece;
  while (reader.next_piece(DEFINITION_LINE_BUFFER - 1, piece)) {
    ++line_number;
    const DefinitionLine line = parse_definition_line(piece);
    if (line.fault != LineFault::NONE) {
      std::string report(line_fault_message(line.fault));
      report += path.shown + " (" + std::to_string(line_number) + ") : ";
      report += piece;
      end_program(report, STATUS_ERROR);
    }
    if (line.assigns) table[line.number] = line.keys;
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
