// tembo-edit: the whole loop in one command, as visudo and crontab -e do
// it. The settings file's definition text opens in the user's editor; when
// the editor closes, what the user changed in it is checked and applied, a
// text that cannot be applied goes back to the editor, or is kept
// (edit/session.h). Here its outcomes become words.
#include <string>

#include "messages/apply_messages.h"
#include "edit/session.h"
#include "host/console_window.h"
#include "host/files.h"
#include "host/interrupts.h"
#include "host/streams.h"
#include "io/ending.h"
#include "io/output.h"
#include "main/front_end.h"
#include "messages/edit_messages.h"
#include "messages/messages.h"
#include "words/language.h"

namespace tembo {

namespace {

constexpr ProgramText TEXT = {"TEMBO-EDIT.EXE", Said::EDIT_TITLE, Said::EDIT_USAGE};

// The user's answer, a line from standard input, after the question.
bool answered_yes(Question question) {
  write_error(question_message(question));
  std::string line;
  char byte = 0;
  while (read_bytes(0, &byte, 1) == 1 && byte != '\n') line += byte;
  return is_yes(line);
}

}  // namespace

int run_tembo_edit(int argc, char** argv) {
  choose_language();
  prepare_standard_streams(Carries::WORDS, Carries::WORDS);
  note_console_at_start();
  ask_for_settings_file(argc, argv);
  guard_interrupts(interrupted_message());
  const CommandLine line = parse_command_line(argc, argv, "-y", 1, 2, TEXT);
  EditRequest request;
  request.files = open_settings_files(line.names[0], TEXT);
  if (line.names.size() == 2) request.kept = resolve_existing_file(line.names[1], Showing::OWN_NAMES);
  request.ask = !line.flag;

  EditHooks hooks;
  hooks.editing = [&](const std::string& text_path) {
    guard_interrupts(interrupted_editing_message(request.files.named, text_path));
  };
  hooks.refused = [](const Refused& refused) { write_error(failure_of(refused).message); };
  hooks.planned = [](const Applied& planned) { write_error_paged(change_report(planned, CHANGES_PLANNED)); };
  hooks.ask = answered_yes;
  hooks.settled = [&](const Applied& applied) { write_error(settled_message(request.files, applied)); };

  const EditOutcome outcome = edit_keys(request, hooks);
  if (outcome.end == EditEnd::INTERRUPTED) interrupt_now(outcome.signal);
  const Failure ending = edit_ending(outcome, request.files);
  if (ending.status != 0) end_program(ending.message, ending.status);
  write_error(ending.message);
  return 0;
}

}  // namespace tembo

int main(int argc, char** argv) { tembo::exit_process(tembo::run_tembo_edit(argc, argv)); }
