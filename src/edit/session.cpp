#include "edit/session.h"

#include <string_view>

#include "apply/refusal.h"
#include "definition/writer.h"
#include "edit/base_record.h"
#include "edit/editor_text.h"
#include "edit/kept_text.h"
#include "host/editor.h"
#include "host/file_copy.h"
#include "host/files.h"
#include "host/full_path.h"
#include "host/interrupts.h"
#include "host/leftovers.h"
#include "text/code_page.h"

namespace tembo {

bool takes_line_number(const std::string& editor) {
  std::string word = editor.substr(0, editor.find(' '));
  word = word.substr(word.find_last_of("/\\") == std::string::npos ? 0 : word.find_last_of("/\\") + 1);
  for (const char* name : {"vi", "vim", "nvim", "nano", "emacs", "view"}) {
    if (word == name) return true;
  }
  return false;
}

namespace {

EditOutcome ended(EditEnd end) {
  EditOutcome outcome;
  outcome.end = end;
  return outcome;
}

// The session's private directory: the text the user edits, under the
// settings file's own name, what the editor keeps beside it (a swap file),
// and the text as every program reads it where the editor gets another
// character set; and the character set that the editor was given.
struct PrivateFiles {
  std::string directory;
  std::string text;
  std::string checked;
  std::string charset;
  std::string opened;  // the text as the editor was given it
};

class Session {
 public:
  Session(const EditRequest& request, const EditHooks& hooks)
      : request_(request), hooks_(hooks), editor_(user_editor()) {
    apply_.files = request.files;
  }

  EditOutcome run() {
    if (EditOutcome refused; !begin(refused)) return refused;
    if (!make_private_files()) return ended(EditEnd::CANNOT_MAKE_PRIVATE_FILES);
    if (!write_text_for_editor()) return ended(EditEnd::CANNOT_WRITE_TEXT);
    keep_on_any_other_end();
    long long start_line = 0;
    if (resumed_) {
      if (!take_edited_text(files_.opened)) return keeping(files_.opened, KeptBecause::CANNOT_WRITE);
      start_line = first_refused_line_of_kept_text();
    }
    for (;;) {
      const int status = run_editor(editor_, takes_line_number(editor_) ? start_line : 0, files_.text);
      // An end asked of this program while the editor ran is an interrupt,
      // whatever the editor did with it: nothing is applied, all is kept.
      if (const int asked = end_asked_while_editing(); asked != 0) {
        EditOutcome outcome = ended(EditEnd::INTERRUPTED);
        outcome.signal = asked;
        return outcome;
      }
      // An editor that removed the text leaves nothing to apply or keep.
      if (!is_readable_regular_file(files_.text)) {
        remove_private_files();
        EditOutcome outcome = ended(EditEnd::TEXT_REMOVED);
        outcome.text = files_.text;
        return outcome;
      }
      const std::string edited = read_whole_file(files_.text);
      if (status < 0 && edited == files_.opened) {
        remove_private_files();
        EditOutcome outcome = ended(EditEnd::EDITOR_NOT_STARTED);
        outcome.editor = editor_;
        return outcome;
      }
      if (status != 0) return editor_failed(status, edited);
      // A kept text holds what the user changed before.
      if (edited == files_.opened && !resumed_) return no_change();
      if (!take_edited_text(edited)) return keeping(edited, KeptBecause::CANNOT_WRITE);
      apply_.dry_run = true;
      const ApplyOutcome planned = apply_keys(apply_);
      if (planned.refused) {
        // About the text, the user may edit again, at the line it names
        // first; any other end keeps it.
        hooks_.refused(planned.refused);
        if (!about_the_text(planned.refused) || !hooks_.ask(Question::EDIT_AGAIN)) {
          return keeping(edited, KeptBecause::TEXT_REFUSED, planned.refused);
        }
        // The next round starts from what the user wrote, which the file holds.
        if (read_whole_file(files_.text) != edited && !write_whole_file(files_.text, edited)) {
          return keeping(edited, KeptBecause::CANNOT_WRITE);
        }
        start_line = planned.refused.places.empty() ? 0 : planned.refused.places.front().line_number;
        continue;
      }
      if (planned.applied.changed.empty()) return no_change();
      hooks_.planned(planned.applied);
      if (request_.ask && !hooks_.ask(Question::WRITE_CHANGES)) return keeping(edited, KeptBecause::NOT_WRITTEN);
      // Applied as it was shown: what another program changed meanwhile is
      // kept, and a change to the same keys is a conflict.
      apply_.dry_run = false;
      const ApplyOutcome applied = apply_keys(apply_);
      if (!applied.applied.settled.empty()) hooks_.settled(applied.applied);
      if (applied.refused) {
        // What the run could not remove, or put back, is named with it.
        EditOutcome outcome = keeping(edited, KeptBecause::RUN_REFUSED, applied.refused);
        outcome.applied = applied.applied;
        return outcome;
      }
      // Another program may have written the same keys meanwhile.
      if (applied.applied.changed.empty()) return no_change(applied.applied);
      remove_private_files();
      EditOutcome outcome = ended(EditEnd::APPLIED);
      outcome.applied = applied.applied;
      note_resumed_fate(outcome);
      return outcome;
    }
  }

 private:
  const ResolvedPath& settings() const { return apply_.files.named; }

  // What would refuse any text, found before the editor opens; false with
  // `outcome` saying so. A kept text taken up again applies what the user
  // changed from the keys it was made from, which its record holds.
  bool begin(EditOutcome& outcome) {
    outcome = ended(EditEnd::REFUSED);
    if (request_.kept) {
      apply_.files.keys = *request_.kept;
      if ((outcome.refused = check_kept_text(apply_.files))) return false;
      resumed_ = resumed_text(settings(), *request_.kept);
      if ((outcome.refused = kept_text_base(apply_.files.keys.shown, resumed_->bytes, settings().shown, base_))) {
        return false;
      }
    }
    KeyTable present{};
    // Names of the checks' own that stay (the disk failed) would stop the
    // edit's run: said before the editor opens.
    outcome.refused = check_settings_file(apply_.files, present, outcome.left);
    if (outcome.refused || !outcome.left.empty()) return false;
    if (!resumed_) base_ = present;
    apply_.given = &base_;
    return true;
  }

  // Until the editor opens, the directory holds nothing of the user's: it
  // is listed for removal as it is made, an interrupt waiting meanwhile. A
  // text that an edit left midway is taken up where it is, so that the
  // editor finds what it kept beside it (its swap file).
  bool make_private_files() {
    bool made = false;
    if (resumed_ && resumed_->in_private_directory) {
      files_.directory = resumed_->path.substr(0, last_component_start(resumed_->path) - 1);
      remove_at_exit(files_.directory);
      made = true;
    } else {
      made = make_listed(files_.directory, [&] { return make_private_directory(files_.directory); });
    }
    if (!made || !write_whole_file(private_file_path(files_.directory, std::string(OWNER_FILE)),
                                   long_name_path(settings().host) + "\n")) {
      return false;
    }
    const std::string stem = settings_stem(settings());
    files_.text = private_file_path(files_.directory, stem + ".DEF");
    files_.checked = private_file_path(files_.directory, stem + ".TXT");
    return true;
  }

  bool write_text_for_editor() {
    const std::string charset = locale_charset();
    const EditorText text =
        resumed_ ? kept_text_for_editor(resumed_->bytes, charset)
                 : text_for_editor(dos_message(definition_text(settings().shown, file_timestamp_text(settings().host),
                                                               base_) +
                                               base_record(base_)),
                                   charset);
    files_.charset = text.charset;
    files_.opened = text.bytes;
    apply_.files.keys = ResolvedPath{shown_name(files_.text), files_.text};
    // A text taken up in its private directory stays the file it is, where
    // it needs no other character set.
    return (resumed_ && resumed_->in_private_directory && files_.opened == resumed_->bytes) ||
           write_whole_file(files_.text, files_.opened);
  }

  // From the editor's start on, any end but the user's own keeps the
  // private directory with everything in it, and says where: both at once
  // for an interrupt.
  void keep_on_any_other_end() {
    const HeldInterrupts held;
    keep_at_exit(files_.directory);
    hooks_.editing(files_.text);
  }

  // A kept text that is refused opens at the first line that the refusal
  // names. What the user changes in it now is theirs, even back to the key
  // it was made from.
  long long first_refused_line_of_kept_text() {
    if (text_keys(apply_.files.keys, base_, opened_keys_)) apply_.opened = &opened_keys_;
    apply_.dry_run = true;
    const ApplyOutcome planned = apply_keys(apply_);
    if (planned.refused && about_the_text(planned.refused) && !planned.refused.places.empty()) {
      return planned.refused.places.front().line_number;
    }
    return 0;
  }

  // The text as the user saved it becomes the keys to apply, as a text that
  // every program reads: the user's own file where it is one already. False
  // when the readable text cannot be written.
  bool take_edited_text(const std::string& edited) {
    apply_.files.keys.host = files_.text;
    if (const std::string readable = readable_text(edited, files_.charset); readable != edited) {
      if (!write_whole_file(files_.checked, readable)) return false;
      apply_.files.keys.host = files_.checked;
    }
    return true;
  }

  // An end that the user chose: the private directory goes, with all in
  // it. The run's end is decided once they go: an interrupt then waits, and
  // is dropped, so that no message names a text that is gone.
  void remove_private_files() {
    defer_interrupts();
    remove_path_now(files_.directory.c_str());
  }

  // Keeps what the user saved beside the settings file, in a form that every
  // program reads, with the record of the keys it was made from. A text
  // taken up again that this program kept stays where it is when the user
  // changed nothing or it holds the same; `replacing`, it goes once the one
  // that holds more is kept (not where the editor failed: what it saved may
  // be cut). Its path, empty when it could not be kept; and what became of
  // the text taken up again where it is not where it was (REPLACED), or it
  // changed since it was read and stays as it is.
  struct Kept {
    std::string path;
    ResumedFate earlier = ResumedFate::NONE;
  };
  Kept keep_edited(const std::string& edited, bool replacing) {
    const std::string text = with_base_record(text_to_keep(readable_text(edited, files_.charset)), base_);
    const Resumed* resumed = resumed_ ? &*resumed_ : nullptr;
    const KeptTextNow now = kept_text_now(resumed);
    Kept kept;
    if (now == KeptTextNow::CHANGED) kept.earlier = ResumedFate::CHANGED_SINCE_READ;
    const bool earlier = now == KeptTextNow::AS_READ;
    if (earlier && (edited == files_.opened || resumed->bytes == text)) {
      defer_interrupts();
      kept.path = resumed->path;
      return kept;
    }
    kept.path = keep_text(settings(), text);
    if (!kept.path.empty() && replacing && earlier && kept.path != resumed->path && remove_file(resumed->path)) {
      kept.earlier = ResumedFate::REPLACED;
    }
    return kept;
  }

  // Ends keeping what the user typed: beside the settings file, or where it
  // cannot be kept there, in the private directory, which stays.
  EditOutcome keeping(const std::string& edited, KeptBecause because, const Refused& refused = Refused()) {
    EditOutcome outcome = ended(EditEnd::KEPT);
    outcome.kept_because = because;
    outcome.refused = refused;
    const Kept kept = keep_edited(edited, true);
    outcome.kept = kept.path;
    if (kept.earlier != ResumedFate::NONE) {
      outcome.resumed = resumed_->path;
      outcome.resumed_fate = kept.earlier;
    }
    if (outcome.kept.empty()) {
      outcome.kept = files_.text;
    } else {
      remove_private_files();
    }
    return outcome;
  }

  // The editor failed, or could not be started once the text was changed:
  // nothing is applied, a changed text is kept, and what the editor left
  // beside it (a swap file) stays too.
  EditOutcome editor_failed(int status, const std::string& edited) {
    EditOutcome outcome = ended(EditEnd::EDITOR_FAILED);
    outcome.editor = editor_;
    outcome.editor_status = status;
    if (edited != files_.opened) outcome.kept = keep_edited(edited, false).path;
    outcome.directory = files_.directory;
    if (resumed_) outcome.resumed = resumed_->path;
    return outcome;
  }

  // Nothing to apply: the private files go, and a kept text that holds
  // nothing more.
  EditOutcome no_change(const Applied& applied = Applied()) {
    remove_private_files();
    EditOutcome outcome = ended(EditEnd::NOTHING_TO_APPLY);
    outcome.applied = applied;
    note_resumed_fate(outcome);
    return outcome;
  }

  // A kept text that this program kept beside the settings file, and that
  // is now applied (or was already), goes: it would only undo later changes.
  void note_resumed_fate(EditOutcome& outcome) {
    if (!resumed_) return;
    outcome.resumed = resumed_->path;
    switch (kept_text_now(&*resumed_)) {
      case KeptTextNow::NOT_OURS:
      case KeptTextNow::GONE:
        outcome.resumed_fate = ResumedFate::NONE;
        break;
      case KeptTextNow::CHANGED:
        outcome.resumed_fate = ResumedFate::CHANGED_SINCE_READ;
        break;
      case KeptTextNow::READ_ONLY:
        outcome.resumed_fate = ResumedFate::NOT_NEEDED;
        break;
      case KeptTextNow::AS_READ:
        outcome.resumed_fate = remove_file(resumed_->path) ? ResumedFate::REMOVED : ResumedFate::NOT_NEEDED;
        break;
    }
  }

  const EditRequest& request_;
  const EditHooks& hooks_;
  const std::string editor_;
  ApplyRequest apply_;
  std::optional<Resumed> resumed_;
  KeyTable base_{};  // the keys the text was made from
  KeyTable opened_keys_{};
  PrivateFiles files_;
};

}  // namespace

EditOutcome edit_keys(const EditRequest& request, const EditHooks& hooks) {
  Session session(request, hooks);
  return session.run();
}

}  // namespace tembo
