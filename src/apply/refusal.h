// Why a run of tembo-apply or tembo-edit writes nothing: the kinds, and
// what each names. Their messages are made in messages/apply_messages.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "apply/recovery.h"
#include "definition/reader.h"
#include "keys/key_code.h"
#include "keys/notation.h"
#include "settings/settings_file.h"

namespace tembo {

// What each kind names: `file` first, `other` second, then the fields of
// its own.
enum class Refusal {
  NONE,
  CANNOT_OPEN,           // file: cannot be opened or read to its end
  NO_KEY_LINE,           // file, search: the settings file has no usable key line (status 1)
  LINE_FAULT,            // file, fault, places[0]: a line that tembo cannot read either
  NOT_A_KEY_LINE_FILE,   // file: its first line is no key line
  TEXT_AFTER_KEY_LINE,   // file, places[0]: a line after the key line that is not empty
  UNREAD_LINES,          // file, places (each with why): lines that cannot be read as keys
  UNUSABLE_KEYS,         // file, places (each with key): keys that cannot be given (lines of a text, or
                         // for a key-line file prepared lines, line_number 0)
  REPEATED,              // file, places in pairs (earlier, later): one operation, other keys
  CONFLICT,              // file (the settings file), places: operations that the user and
                         // another program both changed (prepared lines)
  NOT_A_TEXT,            // file: a key-line file where a definition text is wanted
  NO_BASE,               // file (a text taken up again), other (settings): no record of the keys it
                         // was made from
  BASE_DAMAGED,          // file, other: that record is not whole
  CHANGED_SINCE_TEXT,    // file (keys), other (settings), header_path, header_time, file_time
  BACKUP_IN_THE_WAY,     // file: has the backup's name
  ANOTHER_FILE,          // file (as typed), other (as resolved)
  NOT_A_SETTINGS_FILE,   // file (as named), other (the file it leads to)
  LOCK_HELD,             // file (settings), lock, left_by_run
  LEFT_MIDWAY,           // file (settings), other (backup), left: what a run which ended midway
                         // left, each the only copy of a version
  NOT_WRITABLE,          // file
  HELD,                  // file: another program holds it (Windows)
  CANNOT_REPLACE,        // file
  CANNOT_CREATE,         // a temporary file beside the settings file
  NO_ROOM,               // file (settings), bytes_needed
  BACKUP_NOT_MADE,       // file (backup)
  BACKUP_READ_ONLY,      // file (backup, shown), other (its host path)
  BACKUP_NOT_WRITABLE,   // file (backup): not marked read-only, but not the user's to write (another's)
  CANNOT_WRITE,          // a temporary file
  CHANGED,               // file: changed since the run read it
  NOT_RESTORED,          // file (settings), other (backup), moved_aside, temporary
  KINDS_END,             // no kind: where the list ends, for what goes through every kind
};

// A line of a text as a refusal shows it: its number and the line as read
// (its line end included); why, for a line that names no operation (and
// the character that code page 932 has not), or for refused keys.
struct Place {
  long long line_number = 0;
  std::string line;
  Unread why = Unread::NONE;
  char32_t character = 0;
  KeyFault first_key = KeyFault::NONE;  // why each key is refused
  KeyFault second_key = KeyFault::NONE;
  // An operation of a key-line file whose keys are refused (line_number
  // 0): its number, and the keys given for it.
  int operation = 0;
  KeyAssignment keys{};
};

struct Refused {
  Refusal kind = Refusal::NONE;
  std::string file;
  std::string other;
  // CHANGED_SINCE_TEXT: the settings file that the text's header names,
  // and its last write there; the settings file's last write now.
  std::string header_path;
  std::string header_time;
  std::string file_time;
  // LOCK_HELD: the lock, and the temporary files beside the settings file
  // that a run left (what they hold is not looked at without the lock).
  std::string lock;
  std::vector<std::string> left_by_run;
  // NO_ROOM: how many bytes more the disk needs.
  std::uint64_t bytes_needed = 0;
  // NOT_RESTORED: the old content's name beside the backup (empty where
  // the backup alone holds it), and the new content's.
  std::string moved_aside;
  std::string temporary;
  std::vector<Place> places;
  std::vector<LeftFileNamed> left;
  KeyLineSearch search = KeyLineSearch::FOUND;
  LineFault fault = LineFault::NONE;
  bool kept_by_edit = false;  // CHANGED_SINCE_TEXT: the text carries tembo-edit's record of its keys
  explicit operator bool() const { return kind != Refusal::NONE; }
};

// True when the refusal is about lines of the text, which an edit can mend.
bool about_the_text(const Refused& refused);

}  // namespace tembo
