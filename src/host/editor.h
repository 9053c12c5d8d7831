// For tembo-edit: the user's editor started and waited for, and the text
// it is given.
#pragma once

#include <string>
#include <string_view>

namespace tembo {

// The user's editor: POSIX VISUAL, then EDITOR, then sensible-editor or
// editor where PATH has one, then vi; Windows EDITOR, then notepad.exe.
std::string user_editor();

// Runs `editor` on `file`, through the shell on POSIX so that a value with
// arguments works (as git runs its editor), at `line` where it is not 0 and
// the editor takes +N. Interrupts go to the editor meanwhile. Its exit
// status, or -1 when it cannot be started.
int run_editor(const std::string& editor, long long line, const std::string& file);

// The signal that asked this program to end while the editor ran, passed
// on to it (POSIX: SIGTERM, SIGHUP), or the Ctrl-C (SIGINT) that ended the
// editor; on Windows SIGINT for any Ctrl-C, Ctrl-Break or console close
// while the editor ran. 0 when none came. Whatever the editor did with it,
// the end was not the user's answer.
int end_asked_while_editing();

// A new directory that only this user may enter, for private files; false
// when none can be made.
bool make_private_directory(std::string& path);

// True when `directory` is one that make_private_directory made for this
// user (a text kept there by an edit that ended midway is taken up again
// in it, where the editor finds what it kept beside the text).
bool is_private_directory(const std::string& directory);

// The path of the file `name` in such a directory, joined by the host's
// own separator (a backslash in a POSIX name is a byte of the name).
std::string private_file_path(const std::string& directory, const std::string& name);

// A path as a person types it in a command: POSIX in single quotes,
// Windows in double quotes where it holds a blank.
std::string shell_word(const std::string& path);

}  // namespace tembo
