// Putting a new key line into a settings file, in place of its first key
// line, without ever leaving it half-written. The settings file is read
// once: that read gives the old key line, the new file and the backup, and
// nothing is replaced if the file has changed since.
#pragma once

#include <string>
#include <string_view>

#include "platform/host.h"
#include "platform/path.h"
#include "settings/key_line.h"

namespace tembo {

// The first line of a key-line file, such as tembo writes from a definition
// file: it must be a key line, ended by a line end or the end of the file.
// Ends the program otherwise, status 255.
std::string read_new_key_line(const ResolvedPath& key_line_file);

// The settings file's path with the extension .BAK in place of its own.
std::string backup_path(std::string_view settings_path);

// The settings file as read, once: a copy of it beside it (removed when
// the program ends, unless it became the backup), its size and time then,
// and its first key line.
struct SettingsRead {
  std::string copy;
  FileStamp stamp;
  KeyLinePlace key_line;
};

// Reads the settings file into its copy and finds the key line there, with
// the settings file's own messages and statuses when it has none.
SettingsRead read_settings_once(const ResolvedPath& settings);

// Removes the copy: nothing is to be written.
void discard(const SettingsRead& read);

// Writes the settings file anew from its copy with `new_line` in place of
// the 1797 bytes of its key line, every other byte as it was, and makes
// the copy the backup. Ends the program with a message on any failure, and
// when the settings file has changed since it was read; the settings file
// is then as it was.
void replace_key_line(const ResolvedPath& settings, const SettingsRead& read,
                      const ResolvedPath& backup, const std::string& new_line);

}  // namespace tembo
