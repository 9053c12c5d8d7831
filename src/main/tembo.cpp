// tembo: a settings file (*.SET) to its definition text, or a definition
// text (*.DEF) to a new key line, on standard output.
#include <string>

#include "definition/reader.h"
#include "definition/writer.h"
#include "main/front_end.h"
#include "io/dos_reader.h"
#include "host/console_window.h"
#include "io/ending.h"
#include "messages/tembo_messages.h"
#include "host/path.h"
#include "host/streams.h"
#include "settings/settings_file.h"

namespace tembo {

// Goes to standard error, which keeps the usage out of a redirected conversion.
void print_banner_and_usage() { write_error(banner_and_usage("TEMBO.EXE", TEMBO_TITLE, TEMBO_USAGE)); }

// The file's extension picks the direction of the conversion. A wrong number of arguments shows
// the usage with status 0, while one readable file of another extension shows it with
// STATUS_ERROR.
int run_tembo(int argc, char** argv) {
  prepare_standard_streams();
  note_console_at_start();
  if (argc != 2) {
    print_banner_and_usage();
    return 0;
  }
  const ResolvedPath path = resolve_existing_file(argv[1]);
  const std::string_view extension = path_extension(path.shown);
  if (has_settings_extension(path.host)) {
    if (const KeyLineSearch search = convert_settings_file(path); search != KeyLineSearch::FOUND) {
      end_with(key_line_failure(search, path.shown));
    }
  } else if (extension == ".DEF") {
    // Compared byte for byte, and on the shown path, whereas the settings test above takes the
    // host path.
    if (const ReadFault fault = convert_definition_file(path); fault.failed()) end_with(read_failure(path, fault));
  } else {
    print_banner_and_usage();
    return STATUS_ERROR;
  }
  // Output is buffered, so a failed write may surface only at this flush; it has to come before
  // success is returned.
  finish_output();
  return 0;
}

}  // namespace tembo

int main(int argc, char** argv) { tembo::exit_process(tembo::run_tembo(argc, argv)); }
