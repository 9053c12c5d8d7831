// Putting new keys into a settings file, in place of its first key line,
// without ever leaving it half-written, one run at a time: the lock, the
// reading, the plan, the checks, the copy and the replacement, as one
// transaction that returns what it did or why it did nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "apply/refusal.h"
#include "keys/key_code.h"
#include "host/path.h"

namespace tembo {

// The settings file's path with `extension` (".BAK", ".LCK") in place of its
// own, each letter in the case of the letter it replaces: MY.SET gives
// MY.BAK, my.set my.bak.
std::string sibling_path(std::string_view settings_path, std::string_view extension);

// The backup: the settings file's path with .BAK.
std::string backup_path(std::string_view settings_path);

// The lock that orders the runs on one settings file: a file beside it,
// named after its long name with .LCK, that exists while a run holds it.
std::string lock_path(const std::string& settings_host);

// How long a run waits for another that holds the lock.
inline constexpr int LOCK_WAIT_MILLISECONDS = 5000;

// Waits, as long as a run waits for the lock, while a lock beside
// `settings_host` is held: during a replacement the file may have no name
// for a moment.
void wait_while_locked(const std::string& settings_host);

// The files of a run.
struct ApplyFiles {
  ResolvedPath named;     // the settings file as the user named it
  ResolvedPath settings;  // the file written: a link followed, a short name made long
  ResolvedPath keys;      // the new keys
  ResolvedPath backup;
  bool through_link = false;
  std::string typed_settings;  // the names as typed, which must lead to the same files
  std::string typed_keys;
};

// The settings file named `named` made the file written, with its backup.
// Refused when the file it leads to is no settings file by its own name.
Refused settings_files(const std::string& typed, const ResolvedPath& named, ApplyFiles& files);

// What a run applies.
struct ApplyRequest {
  ApplyFiles files;
  bool dry_run = false;
  // tembo-edit: the keys of the text it gave the user. Only the operations
  // that the user changed from them are applied; the others keep what the
  // settings file holds then.
  const KeyTable* given = nullptr;
  // tembo-edit, a kept text taken up again: its keys as the editor opened
  // it. An operation the user changes from them is the user's too, even
  // back to the key given.
  const KeyTable* opened = nullptr;
};

// What a run changed, or would change.
struct Applied {
  KeyTable present{};  // the settings file's keys, as the run read them
  KeyTable wanted{};
  std::vector<int> changed;  // the operations whose keys change, by number
  std::uint32_t names = 1;   // the settings file's names (hard links)
  bool on_disk = true;       // the new names surely reached the disk
  // The run's own files that it could not remove at its end (the lock, a
  // copy), as shown: what was done is done, and they may be deleted.
  std::vector<std::string> left;
  // The older backup, which the replacement drops, where it could not be
  // removed from its moment's name: the only copy of the version before
  // the backup, as shown.
  std::vector<std::string> older_backup_left;
  // What a run that ended midway left, and this run, under the lock, put
  // back or removed before it began: told whatever else happens.
  std::vector<LeftFileNamed> settled;
};

struct ApplyOutcome {
  Refused refused;
  Applied applied;
};

// The whole run: the lock (a dry run waits for it, and takes it only for a
// moment at the end of its checks), the files read, the changes planned,
// every check (the same for a dry run, which makes and removes again the
// names that the run would make beside the settings file), and for a real
// run the new file written, compared and put in place.
ApplyOutcome apply_keys(const ApplyRequest& request);

// The keys that the definition text `file` names, read as an edit reads
// it against `written`, the keys it was made from; an operation that it
// does not name keeps the written keys. False when it cannot be read so.
bool text_keys(const ResolvedPath& file, const KeyTable& written, KeyTable& keys);

// The checks that do not depend on the text, as a dry run makes them: what
// tembo-edit says before the editor opens. `present`: the settings file's
// keys as read; `left`: the names the checks made and could not remove
// again, as shown (the lock among them would stop the run that follows).
Refused check_settings_file(const ApplyFiles& files, KeyTable& present, std::vector<std::string>& left);

// A text kept by an earlier edit, before tembo-edit opens it again: a
// definition text, not a key-line file. (What it was made from, its
// record says: edit/base_record.h.)
Refused check_kept_text(const ApplyFiles& files);

}  // namespace tembo
