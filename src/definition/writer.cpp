/*
 * Turns the key line of a settings file into a definition text that a user can edit.
 * convert_settings_file searches the file, takes its time stamp and decodes the line into a key
 * table, from which the header line and the body are made and written in that order.
 * definition_text joins the same two parts in memory instead. Header, rule and legend lines begin
 * with ';', so the reader passes them over as comments.
 */
#include "definition/writer.h"

#include <cstdio>

#include "io/ending.h"
#include "keys/catalogue.h"
#include "keys/notation.h"
#include "text/code_page.h"
#include "io/dos_reader.h"
#include "io/ending.h"
#include "host/files.h"
#include "settings/key_line.h"
#include "settings/settings_file.h"

namespace tembo {

namespace {

constexpr std::size_t HEADER_FIELD_WIDTH = 56;

constexpr std::string_view RULE =
    ";---------------------------------------------------------------------------\n";

constexpr std::string_view LEGEND =
    ";\n"
    ";---------------------------------------------------------------------------\n"
    "; (1) 文字キー（@, A～Z, [, \\, ], ^, _）は，CTRLキーと組み合わせた指定だ\n"
    ";     けが可能です。（例: ^@, ^A, ^Z, ^[, ^_）\n"
    ";\n"
    "; (2) 機能キー（(3)参照）は，次のような指定が可能です。\n"
    ";\n"
    ";       a. そのキー単独                           （例: [BS]   ）\n"
    ";       b. SHIFTキーと組み合わせた指定            （例: \\[BS]  ）\n"
    ";       c. CTRLキーと組み合わせた指定             （例: ^[BS]  ）\n"
    ";       d. SHIFT+CTRLキーと組み合わせた指定       （例: \\^[BS] ）\n"
    ";\n"
    "; (3) 機能キーの指定には，次の表現を使って下さい。（ ）内の表現も使うこと\n"
    ";     ができます。大文字・小文字の区別はしません。\n"
    ";\n"
    ";       [SPC]（[SPACE]） [BS]             [TAB]            [ESC]\n"
    ";       [CR]（[RET]）    [F01]            [F02]            [F03]\n"
    ";       [F04]            [F05]            [F06]            [F07]\n"
    ";       [F08]            [F09]            [F10]            [VF1]\n"
    ";       [VF2]            [VF3]            [VF4]            [VF5]\n"
    ";       [XFER]           [NFER]           [INS]            [DEL]\n"
    ";       [RLUP]（[ROLLUP]）                [RLDN]（[ROLLDOWN]）\n"
    ";       [UP]             [<--]（[LEFT]）  [-->]（[RIGHT]） [DOWN]\n"
    ";       [CLR]（[HOME], [HOMECLR]）        [HELP]\n"
    ";\n"
    "; (4) キーを定義しない場合は，\"--\" を指定して下さい。なお，文字キー・機能\n"
    ";     キーの前に付ける \\, ^, @ の順序は自由です。\n";

}  // namespace

// The date holds the years since 1980 from bit 9, the month from bit 5 and the day below; the time
// holds hours from bit 11, minutes from bit 5 and units of two seconds below. A date of 22629
// splits into 44, 3 and 5 and prints as 124-03-05; a time of 28079 splits into 13, 45 and 15 and
// prints as 13:45:30.
std::string timestamp_text(DosFileTime time) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d",
                (time.date >> 9) + 80, time.date >> 5 & 0xF, time.date & 0x1F,
                time.time >> 11, time.time >> 5 & 0x3F, (time.time & 0x1F) * 2);
  return text;
}

std::string file_timestamp_text(const std::string& host_path) {
  DosFileTime time;
  // No failure is checked here: the stamp of an unreadable file relies on fields left at zero, and
  // 0 + 80 gives its year 80.
  read_file_time(host_path, time);
  return timestamp_text(time);
}

std::string entry_line(const CatalogueEntry& entry, const KeyAssignment& keys) {
  // The ':' after the number has to be part of the label, since none is added here and the reader
  // finds no first key in a line without it.
  std::string line(entry.label);
  line += '\t';
  line += format_key_code(keys.first);
  line += "\t\t";
  line += format_key_code(keys.second);
  line += "\t\t; ";
  line += entry.description;
  line += '\n';
  return line;
}

namespace {

// The header line, in which the path is the user's own bytes.
Message header_line(std::string_view shown_path, std::string_view timestamp) {
  // %56s: the field right-aligned in 56 bytes, its brackets and line end
  // counted.
  // Counted in the bytes of the text as written: a name in UTF-8 is written
  // in code page 932.
  const std::size_t field = std::string_view("〔").size() + name_in_cp932(shown_path).size() + 2 + timestamp.size() +
                            std::string_view("〕\n").size();
  std::string start = ";■ ATOK9Win キー定義";
  // The test guards an unsigned subtraction that would wrap to a huge count for a long path. A
  // field of 50 bytes gets 6 spaces, one of 56 or more gets none.
  if (field < HEADER_FIELD_WIDTH) start.append(HEADER_FIELD_WIDTH - field, ' ');
  start += "〔";
  return start + user_text(shown_path) + "  " + std::string(timestamp) + "〕\n";
}

// Everything after the header line.
std::string definition_body(const KeyTable& table) {
  std::string text;
  text.reserve(16 * 1024);
  text += RULE;
  // Slot 0, which the reader accepts as a number, is not written.
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    text += group_heading_before(number);
    text += entry_line(entry_for_number(number), table[number]);
  }
  text += LEGEND;
  return text;
}

}  // namespace

Message definition_text(std::string_view shown_path, std::string_view timestamp,
                        const KeyTable& table) {
  return header_line(shown_path, timestamp) + definition_body(table);
}

namespace {

void write_definition_file(std::string_view shown_path, std::string_view timestamp,
                           const KeyTable& table) {
  write_output_message(header_line(shown_path, timestamp));
  write_output(definition_body(table));
}

}  // namespace

KeyLineSearch convert_settings_file(const ResolvedPath& path) {
  KeyLinePlace key_line;
  const KeyLineSearch search = search_key_line(path.host, key_line);
  // Returning before any output keeps standard output empty when there is no usable key line;
  // key_line is read only after FOUND.
  if (search != KeyLineSearch::FOUND) return search;
  const std::string timestamp = file_timestamp_text(path.host);
  write_definition_file(path.shown, timestamp, decode_key_line(key_line.line));
  return search;
}

}  // namespace tembo
