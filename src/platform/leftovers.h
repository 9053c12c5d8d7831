// The files that a run must not leave behind, kept so that an interrupt
// handler can remove them: fixed storage, no allocation while it reads.
#pragma once

namespace tembo {

// Removes every file still listed, the latest first. Safe in a signal
// handler.
void remove_leftovers();

// The host's own removal of one file, safe in a signal handler (unlink,
// DeleteFileA).
void remove_path_now(const char* path);

}  // namespace tembo
