// Replacing a file so that it always holds either its old or its new
// content, with a backup of the old, and what such a replacement needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tembo {

// What a temporary file beside the target holds, told by its name (POSIX
// .tembo-XXXXXX, .tbnew-XXXXXX, .tbbak-XXXXXX, each 13 bytes, which a FAT
// directory holds in two entries; Windows, in 8.3 names, TMBXXXX.TMP,
// TMNXXXX.TMP, TBKXXXX.TMP): a run killed outright leaves them.
enum class TemporaryRole {
  COPY,          // a copy of the target's content (or the target moved aside)
  NEW,           // the new content, never yet under the target's name
  OLDER_BACKUP,  // the older backup, moved aside until the target is replaced
};

// A temporary file beside the target, and what it holds.
struct TemporaryFile {
  std::string path;
  TemporaryRole role = TemporaryRole::COPY;
};

// First a new file beside the target: created empty for writing, with the
// target's permissions where the host has them; its name, telling `role`
// (COPY or NEW), in `temporary`. -1 when it cannot be made.
int create_file_beside(const std::string& target, std::string& temporary,
                       TemporaryRole role = TemporaryRole::COPY);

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
// can give. After a replacement, `left_over` names the files of the
// moment that could not be removed, each with its role: the target moved
// aside (COPY) holds what the backup holds; the older backup
// (OLDER_BACKUP) is the only copy of the version before the backup.
ReplaceFailure replace_keeping_backup(const std::string& target, const std::string& replacement,
                                      const std::string& old_copy, const std::string& backup,
                                      std::string& moved_aside, std::vector<TemporaryFile>& left_over);

// What a replacement beside `target` needs, asked without writing anything.
// `files` new files may be made in its directory (POSIX: the disk has
// that many free inodes, where it counts them):
bool may_create_beside(const std::string& target, int files = 1);
// The caller may change the file's permissions (POSIX: its owner, or
// root; Windows: anyone may clear its read-only attribute):
bool may_change_mode(const std::string& host_path);
// The caller may write the file (POSIX: write permission, not immutable;
// Windows: no read-only attribute):
bool may_write_file(const std::string& host_path);
// The file is marked read-only: POSIX without its owner's write bit (which
// binds no root), Windows with the read-only attribute.
bool is_marked_read_only(const std::string& host_path);
// The name may be given to another file, or moved (true when no file has
// it): not a directory, not immutable, not another's in a sticky directory.
bool may_replace_entry(const std::string& host_path);

// The temporary files that runs make beside `target`, as the file system
// spells them, sorted, each with what its name tells.
std::vector<TemporaryFile> temporary_files_beside(const std::string& target);

// How many bytes more the disk that holds `target` needs for `files` new
// files of `bytes` each; 0 when they fit, or when the host cannot tell.
std::uint64_t space_needed_beside(const std::string& target, std::uint64_t bytes, int files);

// The command that lets the file be written again (chmod u+w, ATTRIB -R).
std::string command_to_allow_writing(const std::string& host_path);

// The command that gives a file another name in its directory (mv, MOVE),
// for a name that no file has.
std::string command_to_move(const std::string& from, const std::string& to);

// Gives `from` the name `to` in its directory, in place of a file there
// (Windows 95, 98 and Me: removed first). False when it cannot.
bool move_over(const std::string& from, const std::string& to);

}  // namespace tembo
