// tembo-apply: the last step of the workflow, putting new keys into the
// settings file. They come from a definition text (*.DEF), read as tembo
// reads it and more strictly, or from a key-line file such as tembo writes
// from one.
#include <string>

#include "apply/transaction.h"
#include "main/front_end.h"
#include "messages/apply_messages.h"
#include "messages/messages.h"
#include "host/console_window.h"
#include "io/ending.h"
#include "host/interrupts.h"
#include "io/output.h"
#include "host/streams.h"
#include "words/words.h"

namespace tembo {

namespace {

constexpr ProgramText TEXT = {"TEMBO-APPLY.EXE", Said::APPLY_TITLE, Said::APPLY_USAGE};

}  // namespace

int run_tembo_apply(int argc, char** argv) {
  choose_language();
  prepare_standard_streams(Carries::WORDS, Carries::WORDS);
  note_console_at_start();
  guard_interrupts(interrupted_message());
  const CommandLine line = parse_command_line(argc, argv, "-n", 2, 2, TEXT);
  ApplyRequest request;
  request.dry_run = line.flag;
  request.files = open_settings_files(line.names[0], TEXT, line.names[1]);

  const ApplyOutcome outcome = apply_keys(request);
  if (!outcome.applied.settled.empty()) write_error(settled_message(request.files, outcome.applied));
  if (outcome.refused) {
    const Failure failure = failure_of(outcome.refused);
    end_program(failure.message + left_over_message(outcome.applied), failure.status);
  }
  if (outcome.applied.changed.empty()) {
    // A dry run's findings are its output.
    if (!request.dry_run) {
      write_error(no_change_message(request.files) + left_over_message(outcome.applied));
      return 0;
    }
    write_output_message(no_change_message(request.files));
    write_error(left_over_message(outcome.applied));
  } else if (request.dry_run) {
    write_output_paged(change_report(outcome.applied, CHANGES_NOT_WRITTEN));
    // The names it made to check, where the disk would not remove them.
    write_error(left_over_message(outcome.applied));
  } else {
    write_error_paged(replaced_message(request.files, outcome.applied));
    return 0;
  }
  finish_output();
  return 0;
}

}  // namespace tembo

int main(int argc, char** argv) { tembo::exit_process(tembo::run_tembo_apply(argc, argv)); }
