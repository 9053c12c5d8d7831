/*
 * Turns the outcome of an editing session into a message and an exit status. edit_ending picks the
 * wording by how the session ended and hands the two longest cases to helpers: one for a text that
 * was kept, one for an editor that failed. Both reuse the sentence that gives the command to
 * resume a text. Nothing is printed here; the caller gets the finished message back.
 */
#include "messages/edit_messages.h"

#include "messages/apply_messages.h"
#include "host/editor.h"
#include "host/path.h"
#include "messages/messages.h"
#include "text/ascii.h"
#include "words/words.h"

namespace tembo {

namespace {

Message name(const std::string& host_path) { return user_text(shown_name(host_path)); }

// How the user takes a kept text up again: whatever changed in the
// settings file meanwhile, only what the user changed in the text is
// applied, by the record of the keys it was made from.
Message resume_command(const ResolvedPath& settings, const std::string& kept) {
  // Each path is quoted for the shell before it becomes message text, so one with a blank stays a
  // single argument when the command is copied. The settings file comes first, then the kept text.
  return say(Said::EDIT_RESUME, {user_text(shell_word(settings.shown)), user_text(shell_word(shown_name(kept)))});
}

// "\n編集したテキストは … に残しました。tembo-edit … で続きを編集できます。\n"
Message kept_message(const ResolvedPath& settings, const std::string& kept) {
  return "\n" + joined(say(Said::EDIT_TEXT_KEPT, {name(kept)}), resume_command(settings, kept)) + "\n";
}

// Tells what became of the earlier kept text that this session took up again. The result is empty
// for NONE, so callers can append it without a test.
Message resumed_message(const EditOutcome& outcome) {
  const Message kept = name(outcome.resumed);
  switch (outcome.resumed_fate) {
    case ResumedFate::NONE:
      return Message();
    case ResumedFate::CHANGED_SINCE_READ:
      return "\n" + say(Said::EDIT_KEPT_TEXT_CHANGED, {kept}) + "\n";
    case ResumedFate::NOT_NEEDED:
      return "\n" + say(Said::EDIT_KEPT_TEXT_NOT_NEEDED, {kept}) + "\n";
    case ResumedFate::REMOVED:
      return "\n" + say(Said::EDIT_KEPT_TEXT_REMOVED, {kept}) + "\n";
    case ResumedFate::REPLACED:
      return "\n" + say(Said::EDIT_KEPT_TEXT_REPLACED, {kept}) + "\n";
  }
  return Message();
}

// The note on the kept text is built first because each ending closes with it, after any reason
// why the edit was not applied.
Failure kept_ending(const EditOutcome& outcome, const ApplyFiles& files) {
  const Message kept = kept_message(files.named, outcome.kept) + resumed_message(outcome);
  switch (outcome.kept_because) {
    case KeptBecause::TEXT_REFUSED:
      // The refusal was said as the round ended.
      return {kept, failure_of(outcome.refused).status};
    case KeptBecause::NOT_WRITTEN:
      return {"\n" + say(Said::EDIT_NOTHING_WRITTEN) + "\n" + kept, STATUS_ERROR};
    // The status is the refusal's own here, and what the run left over is told between the refusal
    // and the kept text.
    case KeptBecause::RUN_REFUSED: {
      const Failure failure = failure_of(outcome.refused);
      return {failure.message + left_over_message(outcome.applied) + kept, failure.status};
    }
    case KeptBecause::CANNOT_WRITE:
      return {unchanged_message(say(Said::CANNOT_WRITE)) + kept, STATUS_ERROR};
  }
  return {kept, STATUS_ERROR};
}

Failure editor_failed_ending(const EditOutcome& outcome, const ApplyFiles& files) {
  const Message editor = user_text(outcome.editor);
  // A negative status is reported as an editor that could not be started, zero or above as one
  // that ran and failed.
  Message message = unchanged_message(outcome.editor_status < 0 ? say(Said::EDIT_CANNOT_START_EDITOR, {editor})
                                                                : say(Said::EDIT_EDITOR_FAILED, {editor}));
  // A text kept by this session takes precedence; the resumed one is offered only when nothing new
  // was kept, so the message holds one resume command at most.
  if (!outcome.kept.empty()) {
    message += kept_message(files.named, outcome.kept);
  } else if (!outcome.resumed.empty()) {
    message += "\n" +
               joined(say(Said::EDIT_KEPT_TEXT_STAYS, {name(outcome.resumed)}),
                    resume_command(files.named, outcome.resumed)) +
               "\n";
  }
  return {message + "\n" + say(Said::EDIT_EDITOR_FILES_AT, {user_text(outcome.directory)}) + "\n", STATUS_ERROR};
}

}  // namespace

Message question_message(Question question) {
  return "\n" + say(question == Question::EDIT_AGAIN ? Said::EDIT_ASK_EDIT_AGAIN : Said::EDIT_ASK_WRITE);
}

// Without an LF, find gives npos and substr takes the whole answer. "yes\r\n" is cut to "yes\r"
// and then trimmed to "yes"; "y y" keeps its inner blank and is no yes, nor is an empty answer.
bool is_yes(std::string_view answer) {
  // The first line, without its CR and the blanks around it, in any case.
  std::string_view line = answer.substr(0, answer.find('\n'));
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.remove_suffix(1);
  std::string word;
  for (const char byte : line) word += ascii_lower(byte);
  return word == "y" || word == "yes";
}

Message interrupted_editing_message(const ResolvedPath& settings, const std::string& text) {
  return "\n" +
         joined(joined(joined(say(Said::INTERRUPTED), say(Said::SETTINGS_FILE_UNCHANGED)),
                   say(Said::EDIT_TEXT_IS_AT, {name(text)})),
              resume_command(settings, text)) +
         "\n";
}

Failure edit_ending(const EditOutcome& outcome, const ApplyFiles& files) {
  switch (outcome.end) {
    case EditEnd::REFUSED: {
      if (outcome.left.empty()) return failure_of(outcome.refused);
      // A bare Applied carries the left files into left_over_message. With files left the status
      // is STATUS_ERROR, not the refusal's own, and the refusal's message is put in only when
      // there is one.
      Applied checked;
      checked.left = outcome.left;
      return {(outcome.refused ? failure_of(outcome.refused).message : Message()) + left_over_message(checked) +
                  "\n" + say(Said::SETTINGS_FILE_UNCHANGED) + "\n",
              STATUS_ERROR};
    }
    case EditEnd::CANNOT_MAKE_PRIVATE_FILES:
      return {unchanged_message(say(Said::CANNOT_CREATE)), STATUS_ERROR};
    case EditEnd::CANNOT_WRITE_TEXT:
      return {unchanged_message(say(Said::CANNOT_WRITE)), STATUS_ERROR};
    case EditEnd::EDITOR_NOT_STARTED:
      return {unchanged_message(say(Said::EDIT_CANNOT_START_EDITOR, {user_text(outcome.editor)})), STATUS_ERROR};
    case EditEnd::EDITOR_FAILED:
      return editor_failed_ending(outcome, files);
    case EditEnd::TEXT_REMOVED:
      return {unchanged_message(say(Said::EDIT_TEXT_GONE, {name(outcome.text)})), STATUS_ERROR};
    case EditEnd::INTERRUPTED:
      return {interrupted_message(), STATUS_ERROR};
    case EditEnd::NOTHING_TO_APPLY:
      return {no_change_message(files) + left_over_message(outcome.applied) + resumed_message(outcome), 0};
    case EditEnd::APPLIED:
      return {replaced_message(files, outcome.applied) + resumed_message(outcome), 0};
    case EditEnd::KEPT:
      return kept_ending(outcome, files);
  }
  return {Message(), STATUS_ERROR};
}

}  // namespace tembo
