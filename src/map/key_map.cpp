#include "map/key_map.h"

#include <vector>

#include "keys/catalogue.h"
#include "keys/notation.h"
#include "text/code_page.h"

namespace tembo {

namespace {

// The four columns of the map.
inline constexpr int MODIFIER_COLUMNS = 4;
inline constexpr std::uint8_t COLUMN_MODIFIERS[MODIFIER_COLUMNS] = {
    0, KEY_FLAG_SHIFT, KEY_FLAG_CTRL, KEY_FLAG_SHIFT | KEY_FLAG_CTRL};

// One row: a key that the notation can name, without modifiers, and which
// of its columns are keys at all (a character key goes only with CTRL).
struct MapRow {
  KeyCode key;
  bool column_exists[MODIFIER_COLUMNS];
};



// One light colour a group, dark text readable on each.
constexpr std::string_view GROUP_COLOURS[GROUP_COUNT] = {
    "#ffd6d6", "#ffe8c0", "#fff6b0", "#e0f4c0", "#c8f0e0",
    "#cce8ff", "#dcd8ff", "#f4d8f4", "#e8e0d0", "#e4e4e4",
};

constexpr std::string_view COLUMN_TITLES[MODIFIER_COLUMNS] = {"単独", "SHIFT", "CTRL",
                                                              "SHIFT+CTRL"};

// `text` with the bytes that HTML gives a meaning escaped. No second byte
// of a Shift_JIS character is one of them.
std::string escaped(std::string_view text) {
  std::string out;
  for (char byte : text) {
    switch (byte) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += byte;
    }
  }
  return out;
}

// One key of one operation.
struct Binding {
  int number;
  bool second;  // the operation's second key, not its first
  KeyCode key;
};

std::vector<Binding> bindings_of(const KeyTable& table) {
  std::vector<Binding> bindings;
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    if (table[number].first != KEY_UNDEFINED) bindings.push_back({number, false, table[number].first});
    if (table[number].second != KEY_UNDEFINED) bindings.push_back({number, true, table[number].second});
  }
  return bindings;
}

std::string_view which_key(const Binding& binding) {
  return binding.second ? "第２キー" : "第１キー";
}

void append_style(std::string& page) {
  page +=
      "<style type=\"text/css\">\n"
      "body { font-family: \"MS UI Gothic\", \"IPAGothic\", \"IPAPGothic\", sans-serif;"
      " font-size: 10pt; color: #000000; background: #ffffff; }\n"
      "table { border-collapse: collapse; }\n"
      "th, td { border: 1px solid #909090; padding: 2px 4px; vertical-align: top;"
      " text-align: left; }\n"
      "th { background: #f0f0f0; }\n"
      "td.free { color: #909090; }\n"
      "td.none { background: #c8c8c8; color: #707070; }\n"
      "td.clash { border: 3px solid #e00000; }\n"
      "div.clash { color: #e00000; font-weight: bold; }\n";
  for (int group = 0; group < GROUP_COUNT; ++group) {
    page += ".g" + std::to_string(group) + " { background: " + std::string(GROUP_COLOURS[group]) +
            "; }\n";
  }
  page += "</style>\n";
}

// A key that the map has a cell for: one that can be pressed and written.
bool has_cell(KeyCode key) {
  return key != KEY_UNDEFINED && has_notation(key) && is_usable_key(key);
}

// Appends the cell of `key`; true when it is free.
bool append_cell(std::string& page, const std::vector<Binding>& bindings, KeyCode key) {
  std::string entries;
  int in_group[GROUP_COUNT] = {};
  bool clash = false;
  for (const Binding& binding : bindings) {
    if (binding.key != key) continue;
    const int group = group_of(binding.number);
    clash |= ++in_group[group] == 2;
    entries += "<div class=\"g" + std::to_string(group) + "\">" + std::to_string(binding.number) +
               " " + escaped(entry_for_number(binding.number).description) + "（" +
               std::string(which_key(binding)) + "）</div>";
  }
  const std::string id = " id=\"k" + code_digits(key) + "\"";
  if (entries.empty()) {
    page += "<td class=\"free\"" + id + ">空き</td>";
    return true;
  }
  if (clash) {
    page += "<td class=\"clash\"" + id + ">" + entries +
            "<div class=\"clash\">同じグループで重複</div></td>";
  } else {
    page += "<td" + id + ">" + entries + "</td>";
  }
  return false;
}

// The key of a row's column.
KeyCode key_in_column(const MapRow& row, int column) {
  return static_cast<KeyCode>(row.key | COLUMN_MODIFIERS[column] << 8);
}

// The rows in the order of the map: the character keys @ to _, the space,
// then the named keys by number.
std::vector<MapRow> map_rows() {
  // A row for each key that the notation names, a cell for each of its
  // modifiers with which it can be pressed, by the rule the refusals keep.
  std::vector<KeyCode> keys;
  for (std::uint8_t number = 0; number < CHARACTER_KEY_COUNT; ++number) keys.push_back(make_key_code(0, number));
  keys.push_back(make_key_code(0, SPACE_NUMBER));
  for (int number = 0; number <= 255; ++number) {
    const KeyCode key = make_key_code(KEY_FLAG_FUNCTION, static_cast<std::uint8_t>(number));
    if (has_notation(key)) keys.push_back(key);
  }
  std::vector<MapRow> rows;
  for (const KeyCode key : keys) {
    MapRow row{key, {}};
    for (int column = 0; column < MODIFIER_COLUMNS; ++column) {
      row.column_exists[column] = is_usable_key(key_in_column(row, column));
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

std::string key_map_page(std::string_view shown_path, std::string_view timestamp,
                         const KeyTable& table) {
  const std::vector<Binding> bindings = bindings_of(table);
  const std::vector<MapRow> rows = map_rows();
  // The page is code page 932 through and through: a name in UTF-8 too.
  const std::string where = name_in_cp932(escaped(shown_path), Missing::REFERENCE) + "  " + std::string(timestamp);

  std::string page =
      "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
      "\"http://www.w3.org/TR/html4/strict.dtd\">\n"
      "<html lang=\"ja\">\n<head>\n"
      "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">\n"
      "<title>キー配置表 " + where + "</title>\n";
  append_style(page);
  page += "</head>\n<body>\n<h1>■ ATOK9Win キー配置表</h1>\n<p>〔" + where + "〕</p>\n";

  page += "<table summary=\"キーごとに、単独・SHIFT・CTRL・SHIFT+CTRL で働く機能\">\n<tr><th>キー</th>";
  for (std::string_view title : COLUMN_TITLES) page += "<th>" + std::string(title) + "</th>";
  page += "</tr>\n";
  int free_cells = 0;
  int cells = 0;
  for (const MapRow& row : rows) {
    page += "<tr><th>" + escaped(format_key_code(row.key)) + "</th>";
    for (int column = 0; column < MODIFIER_COLUMNS; ++column) {
      if (!row.column_exists[column]) {
        page += "<td class=\"none\">―</td>";
        continue;
      }
      const KeyCode key = key_in_column(row, column);
      ++cells;
      free_cells += append_cell(page, bindings, key);
    }
    page += "</tr>\n";
  }
  page += "</table>\n";

  page += "<h2>グループの色</h2>\n<table summary=\"機能のグループと、その色\">\n<tr>";
  for (int group = 0; group < GROUP_COUNT; ++group) {
    page += "<td class=\"g" + std::to_string(group) + "\">" + std::string(group_title(group)) +
            "</td>";
  }
  page += "</tr>\n</table>\n";

  // Every binding that has no cell, so that nothing bound is missing here.
  std::string unplaced;
  for (const Binding& binding : bindings) {
    if (has_cell(binding.key)) continue;
    const std::string notation = has_notation(binding.key) ? format_key_code(binding.key) : "";
    unplaced += "<tr><td class=\"g" + std::to_string(group_of(binding.number)) + "\">" +
                std::to_string(binding.number) + " " +
                escaped(entry_for_number(binding.number).description) + "</td><td>" +
                std::string(which_key(binding)) + "</td><td>" +
                (notation.empty() ? std::string("（表記なし）") : escaped(notation)) + "</td><td>" +
                code_digits(binding.key) + "</td></tr>\n";
  }
  page += "<h2>表にないキー</h2>\n";
  if (unplaced.empty()) {
    page += "<p>ありません。</p>\n";
  } else {
    page += "<table summary=\"表に欄のないキーを持つ機能\">\n"
            "<tr><th>機能</th><th>キー</th><th>表記</th><th>コード</th></tr>\n" +
            unplaced + "</table>\n";
  }
  page += "<p>空きキー: " + std::to_string(free_cells) + " / " + std::to_string(cells) +
          "</p>\n</body>\n</html>\n";
  return page;
}

}  // namespace tembo
