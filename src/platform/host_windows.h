// The Windows host's own pieces, visible to its tests.
#pragma once

#include <windows.h>

#include <string>

#include "platform/host.h"

namespace tembo {

using MoveFileFunction = BOOL(WINAPI*)(LPCSTR from, LPCSTR to);
using ReplaceFileFunction = BOOL(WINAPI*)(LPCSTR, LPCSTR, LPCSTR, DWORD, LPVOID, LPVOID);

// replace_keeping_backup with `replace_file` as the system's ReplaceFileA
// (nothing where it is missing): another in tests.
ReplaceFailure replace_keeping_backup_with(ReplaceFileFunction replace_file, const std::string& target,
                                           const std::string& replacement, const std::string& old_copy,
                                           const std::string& backup, std::string& moved_aside);

// The replacement made of what Windows 95, 98 and Me have, where ReplaceFile
// is missing or not implemented: the old copy is copied to the backup and
// flushed, the target is moved aside under a free name, and the
// replacement is moved into its name; the moved-aside file and the old copy
// go last. If the replacement cannot take the name, the target is moved
// back. Between the two moves the target's name is free for a moment; its
// content stands in the backup throughout. `move` is MoveFileA, tried again
// while another program holds the file for a moment; another in tests.
ReplaceFailure replace_by_copy_and_move(const std::string& target,
                                        const std::string& replacement,
                                        const std::string& old_copy, const std::string& backup,
                                        std::string& moved_aside,
                                        MoveFileFunction move = MoveFileA);

}  // namespace tembo
