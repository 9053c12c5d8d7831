// tembo-map: the keys of a settings file (*.SET) or a definition text
// (*.DEF) as a map, one HTML page on standard output: which key does what.
#include <string>

#include "platform/ending.h"
#include "definition/reader.h"
#include "definition/writer.h"
#include "main/front_end.h"
#include "map/key_map.h"
#include "platform/dos_reader.h"
#include "platform/ending.h"
#include "platform/streams.h"
#include "settings/key_line.h"
#include "settings/settings_file.h"

namespace tembo {

namespace {

constexpr ProgramText TEXT = {
    "TEMBO-MAP.EXE", "キー配置表作成ツール",
    "  Usage: TEMBO-MAP 設定ファイルパス名(*.SET)|定義ファイルパス名(*.DEF)  [ > 出力ファイルパス名(*.HTM)]\n"};

int run_tembo_map(int argc, char** argv) {
  // Standard output carries the page, or the help that is asked for.
  prepare_standard_streams(argc == 2 && asks_help_or_version(argv[1]) ? Carries::WORDS : Carries::DOS_TEXT,
                           Carries::WORDS);
  if (argc != 2) {
    write_error(banner_and_usage(TEXT));
    return 0;
  }
  // A file named so is ./--help.
  answer_help_or_version(argv[1], TEXT);
  const ResolvedPath path = resolve_existing_file(argv[1], Showing::OWN_NAMES);
  const std::string extension = upper_case_bytes(path_extension(path.host));
  KeyTable table;
  if (extension == ".SET") {
    KeyLinePlace key_line;
    const KeyLineSearch search = search_key_line(path.host, key_line);
    if (search != KeyLineSearch::FOUND) end_with(key_line_failure(search, path.shown));
    table = decode_key_line(key_line.line);
  } else if (extension == ".DEF") {
    const ReadFault fault = read_definition_file(path, table);
    if (fault.failed()) end_with(read_failure(path, fault));
  } else {
    write_error(banner_and_usage(TEXT));
    return STATUS_ERROR;
  }
  write_output(key_map_page(path.shown, file_timestamp_text(path.host), table));
  finish_output();
  return 0;
}

}  // namespace

}  // namespace tembo

int main(int argc, char** argv) { return tembo::run_tembo_map(argc, argv); }
