#include "host/console_window.h"

#include "host/path.h"

namespace tembo {

namespace {

std::string upper(std::string_view text) { return upper_case_names(text); }

// `title` is `name`, up to case, or ends with it after a separator or a
// blank ("C:\TEMBO\TEMBO-EDIT.EXE", "TEMBO-EDIT").
bool names(const std::string& title, const std::string& name) {
  if (name.empty() || title.size() < name.size()) return false;
  if (title.compare(title.size() - name.size(), name.size(), name) != 0) return false;
  if (title.size() == name.size()) return true;
  const char before = title[title.size() - name.size() - 1];
  return before == '\\' || before == '/' || before == ' ' || before == ':';
}

std::string trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return std::string(text);
}

}  // namespace

bool console_is_own(const ConsoleAtStart& start) {
  if (!start.all_console) return false;
  if (start.processes >= 0) return start.processes == 1;
  if (start.cursor_column != 0 || start.cursor_row != 0) return false;
  const std::string title = upper(trimmed(start.title));
  const std::string program = upper(start.program);
  const std::string name = program.substr(last_component_start(program));
  const std::string stem = name.substr(0, name.size() - path_extension(name).size());
  return !program.empty() && (title == program || names(title, name) || names(title, stem));
}

std::vector<std::size_t> page_breaks(std::string_view text, int columns, int rows) {
  std::vector<std::size_t> breaks;
  if (columns <= 0 || rows < 2) return breaks;
  const int page = rows - 1;
  int used = 0;  // rows shown since the last pause
  std::size_t start = 0;
  while (start < text.size()) {
    // The line from `start`, to its LF or the text's end, and its rows.
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    int line_rows = 1;
    int column = 0;
    for (std::size_t at = start; at < end; ++at) {
      const unsigned char byte = static_cast<unsigned char>(text[at]);
      if (byte == '\r' || byte == '\n') {
        if (byte == '\r') column = 0;
        continue;
      }
      int width = 1;
      if (byte == '\t') {
        width = 8 - column % 8;
      } else if (is_shift_jis_lead_byte(byte) && at + 1 < end) {
        width = 2;
        ++at;
        if (column + 2 > columns) {
          ++line_rows;
          column = 0;
        }
      }
      column += width;
      if (column >= columns) {
        ++line_rows;
        column = 0;
      }
    }
    // The LF ends the row the cursor is on; a row that the width filled
    // ended already, and the LF adds the empty one.
    if (used > 0 && used + line_rows > page) {
      breaks.push_back(start);
      used = 0;
    }
    used += line_rows;
    start = end;
  }
  return breaks;
}

}  // namespace tembo
