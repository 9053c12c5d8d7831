// tembo-map: the keys of a settings file (*.SET) or a definition text
// (*.DEF) as a map, one HTML page on standard output: which key does what.
#include <string>

#include "host/console_window.h"
#include "definition/reader.h"
#include "definition/writer.h"
#include "main/front_end.h"
#include "messages/map_messages.h"
#include "messages/tembo_messages.h"
#include "map/key_map.h"
#include "host/desktop.h"
#include "io/dos_reader.h"
#include "io/ending.h"
#include "host/file_copy.h"
#include "host/files.h"
#include "host/full_path.h"
#include "io/output.h"
#include "host/path.h"
#include "host/streams.h"
#include "settings/key_line.h"
#include "settings/settings_file.h"
#include "words/words.h"

namespace tembo {

namespace {

constexpr ProgramText TEXT = {"TEMBO-MAP.EXE", Said::MAP_TITLE, Said::MAP_USAGE};

constexpr int PAGE_NAMES = 100;

// Started from Explorer (its console its own, which closes), the page goes
// beside the file it is made from, under its name with .HTM: MYKEYS.HTM, or
// the first free of MYKEYS1.HTM to MYKEYS99.HTM, never over another file;
// then it opens in the browser.
PageWritten write_beside_and_open(const ResolvedPath& path, const std::string& page) {
  const std::string source = long_name_path(path.host);
  const std::string stem = source.substr(0, source.size() - path_extension(source).size());
  const std::string text = dos_text(page);
  for (int number = 0; number < PAGE_NAMES; ++number) {
    const std::string name = stem + (number == 0 ? std::string() : std::to_string(number)) + ".HTM";
    bool taken = false;
    const int handle = create_new_file(name, taken);
    if (handle < 0 && taken) continue;
    if (handle < 0) return {PageEnd::CANNOT_CREATE, shown_name(name)};
    const bool written = write_all(handle, text.data(), text.size());
    close_file(handle);
    if (!written) {
      remove_file(name);
      return {PageEnd::CANNOT_WRITE, shown_name(name)};
    }
    return {PageEnd::WRITTEN, shown_name(name), open_document(name)};
  }
  return {PageEnd::NAMES_TAKEN, shown_name(stem + ".HTM"), false, PAGE_NAMES - 1};
}

int run_tembo_map(int argc, char** argv) {
  choose_language();
  // Standard output carries the page, or the help that is asked for.
  prepare_standard_streams(argc == 2 && asks_help_or_version(argv[1]) ? Carries::WORDS : Carries::DOS_TEXT,
                           Carries::WORDS);
  note_console_at_start();
  if (argc != 2) {
    write_error(banner_and_usage(TEXT));
    return 0;
  }
  // A file named so is ./--help.
  answer_help_or_version(argv[1], TEXT);
  const ResolvedPath path = resolve_existing_file(argv[1], Showing::OWN_NAMES);
  const std::string extension = upper_case_bytes(path_extension(path.host));
  KeyTable table;
  if (has_settings_extension(path.host)) {
    KeyLinePlace key_line;
    const KeyLineSearch search = search_key_line(path.host, key_line);
    if (search != KeyLineSearch::FOUND) end_with(key_line_failure(search, path.shown));
    table = decode_key_line(key_line.line);
  } else if (extension == ".DEF") {
    const ReadFault fault = read_definition_file(path, table);
    if (fault.failed()) end_with(read_failure(path, fault));
  } else if (KeyLinePlace key_line; search_key_line(path.host, key_line) == KeyLineSearch::FOUND) {
    // Any other name (MYKEYS.DEF.txt, as Notepad saves a text) is read by
    // its content, as tembo-apply reads it: a file that holds a key line
    // (a settings file, a key-line file) for it, any other as a text.
    table = decode_key_line(key_line.line);
  } else {
    const ReadFault fault = read_definition_file(path, table);
    if (fault.failed()) end_with(read_failure(path, fault));
  }
  const std::string page = key_map_page(path.shown, file_timestamp_text(path.host), table);
  if (on_own_console()) {
    const PageWritten written = write_beside_and_open(path, page);
    if (written.end != PageEnd::WRITTEN) end_program(page_message(written), STATUS_ERROR);
    write_error(page_message(written));
    return 0;
  }
  write_output(page);
  finish_output();
  return 0;
}

}  // namespace

}  // namespace tembo

int main(int argc, char** argv) { tembo::exit_process(tembo::run_tembo_map(argc, argv)); }
