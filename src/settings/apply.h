// Putting a new key line into a settings file, in place of its first key
// line, without ever leaving it half-written.
#pragma once

#include <string>
#include <string_view>

#include "platform/path.h"

namespace tembo {

// The first line of a key-line file, such as tembo writes from a definition
// file: it must be a key line, ended by a line end or the end of the file.
// Ends the program otherwise, status 255.
std::string read_new_key_line(const ResolvedPath& key_line_file);

// The settings file's path with the extension .BAK in place of its own.
std::string backup_path(std::string_view settings_path);

// Writes the settings file anew with `new_line` in place of the 1797 bytes
// of its first key line, every other byte as it was, and keeps the old file
// as `backup`. Ends the program with a message on any failure; the settings
// file is then as it was.
void replace_key_line(const ResolvedPath& settings, const ResolvedPath& backup,
                      const std::string& new_line);

}  // namespace tembo
