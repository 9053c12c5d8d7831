// Host services: the few things that differ between POSIX and Windows.
// One implementation per host (host_posix.cpp, host_windows.cpp); nothing
// outside this directory calls a host API directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_time.h"
#include "platform/message.h"

namespace tembo {

// Makes sure standard output and standard error are usable handles in
// binary mode. A closed one is replaced by a handle that refuses writes,
// so that output to it is reported as failed and no file opened later can
// take its place.
void prepare_standard_streams();

// The absolute host spelling of `argument`, or false when the host cannot
// make one (current directory gone, say). No length limit is applied here.
bool make_full_path(const char* argument, std::string& full);

// True only for a regular file that can be opened for reading.
bool is_readable_regular_file(const std::string& host_path);

// True when another program holds the file open so that it can be neither
// read nor renamed (Windows' sharing modes); never on POSIX.
bool is_held_by_another_program(const std::string& host_path);

// When the last component of `host_path` is a symbolic link: true, with
// the absolute path of the file it finally leads to in `target`. False for
// any other file, and on hosts without such links.
bool symbolic_link_target(const std::string& host_path, std::string& target);

// What tells one file from another, and a changed file from the same file
// unchanged. POSIX: device and inode, size, the last write and the last
// status change in nanoseconds, the count of names. Windows: volume serial
// number and file index, size, the last write in 100 ns units, the count
// of names.
struct FileStamp {
  std::uint64_t device = 0;
  std::uint64_t file = 0;
  std::int64_t size = -1;
  std::int64_t written = 0;
  std::int64_t changed = 0;
  std::uint32_t names = 0;
  friend bool operator==(const FileStamp&, const FileStamp&) = default;
};
inline bool same_file(const FileStamp& a, const FileStamp& b) {
  return a.device == b.device && a.file == b.file;
}
bool stamp_of_open_file(int handle, FileStamp& stamp);
// The file that `host_path` finally leads to.
bool stamp_of_file(const std::string& host_path, FileStamp& stamp);
// The directory entry itself: a symbolic link is not followed. False when
// there is none.
bool stamp_of_entry(const std::string& host_path, FileStamp& stamp);

// The file's last write, as local time in DOS date and time words.
// Returns false, leaving both words 0, when the time cannot be read.
bool read_file_time(const std::string& host_path, DosFileTime& time);

// Raw binary reading. open_for_reading returns -1 when the file cannot be
// opened; read_bytes returns the count read, 0 at the end, -1 on error.
int open_for_reading(const std::string& host_path);
long read_bytes(int handle, char* buffer, std::size_t size);
void close_file(int handle);

// Replacing a file so that it always holds either its old or its new
// content. First a new file beside it: created empty for writing, with the
// target's permissions where the host has them; its name in `temporary`.
// -1 when it cannot be made.
int create_file_beside(const std::string& target, std::string& temporary);
// A file that must not exist yet: created empty for writing, or -1, with
// `taken` true when the name was already taken.
int create_new_file(const std::string& path, bool& taken);
// One raw write: the count of bytes written, -1 on an error (a write that
// a signal interrupted is tried again).
long write_some(int handle, const char* data, std::size_t size);
// Makes what was written reach the disk itself.
bool flush_file_to_disk(int handle);


enum class ReplaceFailure {
  NONE,
  NAMES_NOT_FLUSHED,  // replaced, but the directory's new names may not have
                      // reached the disk: a crash may bring back the old file
  BACKUP,        // no backup made; the target and an older backup are as they were
  REPLACE,       // the target and an older backup are as they were
  NOT_RESTORED,  // the target's name is free: its old content stands under
                 // the name `moved_aside` and in the backup
};

// Puts `replacement` in the place of `target`, whose old content stays as
// `backup`. An older file under the backup's name is replaced only when the
// target is: on every failure it is as it was. `old_copy`, beside the
// target, holds that old content as read; it becomes the backup where the
// host does not make the backup itself, and is gone on success. On failure
// `replacement` and `old_copy` still exist, and the target is as it was
// but for NOT_RESTORED, which only a host without an atomic replacement
// can give.
ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& old_copy, const std::string& backup,
                                      std::string& moved_aside);

// What a replacement beside `target` needs, asked without writing anything.
// A new file may be made in its directory:
bool may_create_beside(const std::string& target);
// The caller may write the file (POSIX: write permission, not immutable;
// Windows: no read-only attribute):
bool may_write_file(const std::string& host_path);
// The file is marked read-only: POSIX without its owner's write bit (which
// binds no root), Windows with the read-only attribute.
bool is_marked_read_only(const std::string& host_path);
// The name may be given to another file, or moved (true when no file has
// it): not a directory, not immutable, not another's in a sticky directory.
bool may_replace_entry(const std::string& host_path);

// The temporary files that runs make beside `target` (POSIX .tembo-XXXXXX,
// Windows TMBXXXX.TMP), as the file system spells them: a run killed
// outright leaves them.
std::vector<std::string> temporary_files_beside(const std::string& target);

// How many bytes more the disk that holds `target` needs for `files` new
// files of `bytes` each; 0 when they fit, or when the host cannot tell.
std::uint64_t space_needed_beside(const std::string& target, std::uint64_t bytes, int files);

// The command that lets the file be written again (chmod u+w, ATTRIB -R).
std::string command_to_allow_writing(const std::string& host_path);

// The path with each component as the file system keeps its long name (a
// short 8.3 name typed on Windows names the same file, which keeps its long
// name); as it is where there are no short names, and from the first
// component that does not exist on.
std::string long_name_path(const std::string& host_path);

// Waits a little, for a file that another program holds.
void pause_milliseconds(int milliseconds);

bool remove_file(const std::string& path);

// Files of this run that must not outlast it: removed, the latest first,
// when the program ends, and when it is interrupted before
// defer_interrupts. keep_at_exit takes a name off again (its file has
// become another's).
void remove_at_exit(const std::string& path);
void keep_at_exit(const std::string& path);

// From here on, an interrupt (POSIX: SIGINT, SIGTERM, SIGHUP; Windows:
// Ctrl-C, Ctrl-Break, the console closed) removes the files above, writes
// `message` (DOS text) to standard error and ends the program as
// interrupted. A reader of standard output or error that went away makes
// the write fail; it does not end the program.
void guard_interrupts(const Message& message);
// ---- for tembo-edit: the editor started and waited for.

// The user's editor: POSIX VISUAL, then EDITOR, then vi; Windows EDITOR,
// then notepad.exe.
std::string user_editor();

// Runs `editor` on `file`, through the shell on POSIX so that a value with
// arguments works (as git runs its editor), at `line` where it is not 0 and
// the editor takes +N. Interrupts go to the editor meanwhile. Its exit
// status, or -1 when it cannot be started.
int run_editor(const std::string& editor, long long line, const std::string& file);

// A new directory that only this user may enter, for private files; false
// when none can be made.
bool make_private_directory(std::string& path);

// True where texts for a person's editor are best written in UTF-8: POSIX
// under a UTF-8 locale.
bool editor_takes_utf8();

// The text converted between code page 932 and UTF-8 (to_utf8 false: back
// to code page 932); false when some character has no counterpart.
bool convert_text(std::string_view text, bool to_utf8, std::string& converted);

// While held, an interrupt waits, so that a file made is listed for removal
// before an interrupt can come (and another run's file, which the making
// found, is never removed).
void hold_interrupts();
void release_interrupts();
// From here to the end of the program an interrupt waits, and is dropped
// when the program ends: what follows is decided whatever the user presses.
void defer_interrupts();

enum class Stream { STANDARD_OUTPUT, STANDARD_ERROR };

// The handle of a standard stream.
int stream_handle(Stream stream);

// True when the stream is a terminal or console that shows text converted
// from code page 932 (POSIX: a UTF-8 terminal; Windows: a console that
// takes WriteConsoleW).
bool converts_for_screen(Stream stream);

// Shows whole characters of code page 932 on such a screen. The user's own
// bytes (`users`: a path, a line as read) are shown as they are where the
// host can tell they are in the screen's encoding already.
bool show_on_screen(Stream stream, const char* data, std::size_t size, bool users);


}  // namespace tembo
