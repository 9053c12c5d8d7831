// An edit of a settings file's keys in the user's editor, as one session,
// as visudo and crontab -e make one: the definition text made and opened,
// what the user saved checked, a refused text edited again or kept beside
// the settings file, the changes asked about and applied. The session
// says nothing and ends nothing: what comes between its rounds (a refusal,
// the changes, a question) goes through the hooks its caller gives, and it
// returns how it ended.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "apply/transaction.h"
#include "host/path.h"

namespace tembo {

// What the session is asked to edit.
struct EditRequest {
  ApplyFiles files;                  // the settings file, its backup (front_end's open_settings_files)
  std::optional<ResolvedPath> kept;  // a kept text taken up again
  bool ask = true;                   // false (-y): the changes are written without asking
};

// What the session asks the user.
enum class Question {
  EDIT_AGAIN,     // a text that the user can mend was refused
  WRITE_CHANGES,  // the changes the text makes, just shown
};

struct EditHooks {
  // The editor is about to open `text` in the private directory, which an
  // interrupt from here on keeps.
  std::function<void(const std::string& text)> editing;
  // A round's text was refused (before the question whether to edit again,
  // where the refusal is about the text).
  std::function<void(const Refused& refused)> refused;
  // The changes that the text makes, before the question whether to write.
  std::function<void(const Applied& planned)> planned;
  // True for the user's yes.
  std::function<bool(Question question)> ask;
  // The real run has ended: what a run that ended midway left, and this run
  // put back or removed (its `settled`), is to be told whatever follows.
  std::function<void(const Applied& applied)> settled;
};

// How the session ended.
enum class EditEnd {
  REFUSED,                    // before the editor opened: `refused`, and `left`, the checks' names that stay
  CANNOT_MAKE_PRIVATE_FILES,  // the private directory, or its first file
  CANNOT_WRITE_TEXT,          // the text for the editor
  EDITOR_NOT_STARTED,         // `editor`, and the text is as it was given
  EDITOR_FAILED,              // `editor`, `editor_status` (-1: not started); `kept` (may be empty), `directory`
  TEXT_REMOVED,               // the editor removed `text`
  INTERRUPTED,                // while the editor ran: `signal`, to end as it would
  NOTHING_TO_APPLY,           // `applied` (a real run's, which found the keys written meanwhile), `resumed`
  APPLIED,                    // `applied`, `resumed`
  KEPT,                       // `kept`: where the text stays, `kept_because`
};

// Why the text the user saved was kept, not applied.
enum class KeptBecause {
  TEXT_REFUSED,   // a round's `refused`, already shown by the hook, not edited again
  NOT_WRITTEN,    // the user answered no
  RUN_REFUSED,    // the real run's `refused` (a conflict, a disk that failed)
  CANNOT_WRITE,   // a private file could not be written
};

// What became of a kept text taken up again, once its keys are in the
// settings file (or were already).
enum class ResumedFate {
  NONE,                // none was taken up, or it was not one that tembo-edit kept beside the settings file
  CHANGED_SINCE_READ,  // it changed after the session read it: what it holds now was not applied
  NOT_NEEDED,          // it is no longer needed, but stays (read-only, or could not be removed)
  REMOVED,
  REPLACED,  // KEPT: it went for the text kept now, which was made from it
};

struct EditOutcome {
  EditEnd end = EditEnd::NOTHING_TO_APPLY;
  Refused refused;
  std::vector<std::string> left;
  Applied applied;  // NOTHING_TO_APPLY, APPLIED; KEPT for RUN_REFUSED: what the run left
  KeptBecause kept_because = KeptBecause::TEXT_REFUSED;
  std::string kept;       // KEPT, EDITOR_FAILED: where what the user typed is (host path)
  std::string text;       // TEXT_REMOVED: the text in the private directory
  std::string directory;  // EDITOR_FAILED: the private directory, which stays
  std::string editor;
  int editor_status = 0;
  int signal = 0;
  std::string resumed;  // the kept text taken up again (host path), where there is one
  ResumedFate resumed_fate = ResumedFate::NONE;
};

// The whole session. Starts the editor through host/editor.h.
EditOutcome edit_keys(const EditRequest& request, const EditHooks& hooks);

// True for the editors known to take +N for the line to start at (vi,
// vim, nvim, nano, emacs, view), named alone or by a path, with arguments
// or without.
bool takes_line_number(const std::string& editor);

}  // namespace tembo
