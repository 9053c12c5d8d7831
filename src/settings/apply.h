// Putting a new key line into a settings file, in place of its first key
// line, without ever leaving it half-written, one run at a time. The
// settings file is scanned for its key line, copied once when something is
// to change, and replaced only if it is still the file that was read.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/path.h"
#include "settings/key_line.h"
#include "settings/settings_file.h"

namespace tembo {

// The first line of a key-line file, such as tembo writes from a definition
// file: it must be a key line, ended by a line end or the end of the file.
// Ends the program otherwise, status 255.
std::string read_new_key_line(const ResolvedPath& key_line_file);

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

enum class Lock { TAKEN, NOT_POSSIBLE };

// Takes the lock, waiting for a run that holds it; removed when the program
// ends. NOT_POSSIBLE where no file can be made beside the settings file,
// which then cannot be replaced either. Ends the program (status 255) when
// the lock stays held.
Lock take_lock(const ResolvedPath& settings);

// For a dry run: waits as take_lock does, and ends the program as it would,
// while the lock is held; takes nothing.
void wait_for_lock(const ResolvedPath& settings);

// The settings file's key line, and the stamp of the file it was read from.
struct SettingsScan {
  KeyLinePlace key_line;
  FileStamp stamp;
};

// Finds the key line exactly as tembo does, with its messages and statuses.
SettingsScan scan_settings(const ResolvedPath& settings);

// Ends the program, with the message of the step that would fail, unless
// all that a replacement needs is there: the caller may write the settings
// file and give its name to another file, a new file may be made beside it
// (and the lock was taken there, for a real run), and the backup's name
// may be taken. Writes nothing.
void check_replaceable(const ResolvedPath& settings, const ResolvedPath& backup,
                       bool lock_needed, Lock lock);

// Writes the settings file anew with `new_line` in place of the 1797 bytes
// of its key line, every other byte as it was, and keeps its old content as
// the backup. Ends the program with a message on any failure, and when the
// settings file is not what the scan read; the settings file and an older
// backup are then as they were.
// Returns false when the settings file was replaced but the system could not
// confirm that its new name reached the disk.
bool replace_key_line(const ResolvedPath& settings, const SettingsScan& scan,
                      const ResolvedPath& backup, const std::string& new_line);

}  // namespace tembo
