#include "edit/base_record.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "settings/key_line.h"

namespace tembo {

namespace {

// ";@BASE 1 " and 448 digits, four times, the last line ending in
// " CHECK " and the digits' checksum: 466 bytes at most, less than a line
// that every reader takes whole.
constexpr std::string_view TAG = BASE_RECORD_TAG;
constexpr int LINES = 4;
constexpr std::size_t DIGITS_A_LINE = KEY_LINE_DIGITS / LINES;
constexpr std::string_view CHECK = " CHECK ";

std::uint32_t checksum(std::string_view digits) {
  std::uint32_t hash = 2166136261u;  // FNV-1a
  for (const char byte : digits) hash = (hash ^ static_cast<unsigned char>(byte)) * 16777619u;
  return hash;
}

std::string checksum_text(std::string_view digits) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(checksum(digits)));
  return text;
}

std::string record_lines(const KeyTable& base, std::string_view line_end) {
  const std::string digits = encode_key_line(base).substr(KEY_LINE_TAG.size());
  std::string lines;
  for (int number = 1; number <= LINES; ++number) {
    lines += std::string(TAG) + char('0' + number) + ' ' + digits.substr((number - 1) * DIGITS_A_LINE, DIGITS_A_LINE);
    if (number == LINES) lines += std::string(CHECK) + checksum_text(digits);
    lines += line_end;
  }
  return lines;
}

enum class Form { BYTES, UTF16_LE, UTF16_BE };

Form form_of(std::string_view text) {
  if (text.substr(0, 2) == "\xFF\xFE") return Form::UTF16_LE;
  if (text.substr(0, 2) == "\xFE\xFF") return Form::UTF16_BE;
  return Form::BYTES;
}

// A line of the text as far as it is ASCII: every other character (a code
// page 932, UTF-8 or UTF-16 one) stands as a byte that no record holds,
// and a CR before the LF is dropped. `begin` and `end` are where its bytes
// stand in the text, its line end included.
struct AsciiLine {
  std::string ascii;
  std::size_t begin = 0;
  std::size_t end = 0;
};

std::vector<AsciiLine> ascii_lines(std::string_view text) {
  const Form form = form_of(text);
  const std::size_t unit = form == Form::BYTES ? 1 : 2;
  std::vector<AsciiLine> lines;
  AsciiLine line;
  line.begin = line.end = form == Form::BYTES ? 0 : 2;
  for (std::size_t at = line.begin; at + unit <= text.size(); at += unit) {
    unsigned value = static_cast<unsigned char>(text[at]);
    if (form != Form::BYTES) {
      const unsigned low = static_cast<unsigned char>(text[form == Form::UTF16_LE ? at : at + 1]);
      const unsigned high = static_cast<unsigned char>(text[form == Form::UTF16_LE ? at + 1 : at]);
      value = high == 0 && low < 0x80 ? low : 0xFF;
    }
    line.end = at + unit;
    if (value == '\n') {
      if (!line.ascii.empty() && line.ascii.back() == '\r') line.ascii.pop_back();
      lines.push_back(line);
      line = AsciiLine{std::string(), line.end, line.end};
    } else {
      line.ascii += static_cast<char>(value);
    }
  }
  if (line.end > line.begin) lines.push_back(line);
  return lines;
}

bool ends_a_line(std::string_view text, Form form) {
  if (form == Form::BYTES) return text.back() == '\n';
  return text.size() >= 4 && text.substr(text.size() - 2) == (form == Form::UTF16_LE ? std::string_view("\n\0", 2)
                                                                                      : std::string_view("\0\n", 2));
}

bool is_digits(std::string_view text) {
  for (const char byte : text) {
    if (!((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f'))) return false;
  }
  return true;
}

}  // namespace

Message base_record(const KeyTable& base) {
  return Message(";\n; 次の4行は、tembo-edit がこのテキストを作った元のキーの記録です。変えずに残してください。\n") +
         Message(record_lines(base, "\n"));
}

BaseReading read_base_record(std::string_view text) {
  BaseReading reading;
  std::string parts[LINES];
  bool seen = false;
  bool damaged = false;
  for (const AsciiLine& read : ascii_lines(text)) {
    // Blanks that an editor left at the end of a line are no part of it.
    std::string line = read.ascii;
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
    if (line.compare(0, TAG.size(), TAG) != 0) continue;
    seen = true;
    const std::size_t at = TAG.size();
    const int number = line.size() > at ? line[at] - '0' : 0;
    std::string_view rest = std::string_view(line).substr(std::min(line.size(), at + 1));
    if (number < 1 || number > LINES || rest.size() < 1 + DIGITS_A_LINE || rest[0] != ' ') {
      damaged = true;
      continue;
    }
    rest.remove_prefix(1);
    std::string_view digits = rest.substr(0, DIGITS_A_LINE);
    rest.remove_prefix(DIGITS_A_LINE);
    const bool ended = number == LINES ? rest.size() == CHECK.size() + 8 && rest.substr(0, CHECK.size()) == CHECK
                                       : rest.empty();
    std::string& part = parts[number - 1];
    // The same line twice (a record pasted again) is the same record.
    if (!is_digits(digits) || !ended || (!part.empty() && part != line)) {
      damaged = true;
      continue;
    }
    part = line;
  }
  if (!seen) return reading;
  std::string digits;
  for (const std::string& part : parts) {
    if (part.empty()) damaged = true;
    else digits += part.substr(TAG.size() + 2, DIGITS_A_LINE);
  }
  if (damaged || parts[LINES - 1].substr(parts[LINES - 1].size() - 8) != checksum_text(digits)) {
    reading.state = BaseState::DAMAGED;
    return reading;
  }
  reading.state = BaseState::FOUND;
  reading.keys = decode_key_line(std::string(KEY_LINE_TAG) + digits);
  return reading;
}

std::string with_base_record(std::string text, const KeyTable& base) {
  if (const BaseReading reading = read_base_record(text); reading.state == BaseState::FOUND && reading.keys == base) {
    return text;
  }
  // What is left of another record goes, so that one whole record stands.
  const Form form = form_of(text);
  std::string kept = text.substr(0, form == Form::BYTES ? 0 : 2);
  std::size_t last = kept.size();
  for (const AsciiLine& line : ascii_lines(text)) {
    if (line.ascii.compare(0, TAG.size(), TAG) != 0) kept += text.substr(line.begin, line.end - line.begin);
    last = line.end;
  }
  kept += text.substr(last);  // an odd byte at the end of a UTF-16 text
  const bool dos = text.find(form == Form::BYTES ? "\r\n" : "\r") != std::string::npos || text.empty();
  const std::string line_end = dos ? "\r\n" : "\n";
  std::string lines;
  if (kept.size() > (form == Form::BYTES ? 0 : 2) && !ends_a_line(kept, form)) lines += line_end;
  lines += record_lines(base, line_end);
  if (form == Form::BYTES) return kept + lines;
  for (const char byte : lines) kept += form == Form::UTF16_LE ? std::string{byte, '\0'} : std::string{'\0', byte};
  return kept;
}

Refused kept_text_base(const std::string& text_shown, std::string_view text, const std::string& settings_shown,
                       KeyTable& base) {
  const BaseReading reading = read_base_record(text);
  Refused refused;
  if (reading.state == BaseState::FOUND) {
    base = reading.keys;
    return refused;
  }
  refused.kind = reading.state == BaseState::NONE ? Refusal::NO_BASE : Refusal::BASE_DAMAGED;
  refused.file = text_shown;
  refused.other = settings_shown;
  return refused;
}

}  // namespace tembo
