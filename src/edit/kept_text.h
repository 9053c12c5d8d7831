// A text that tembo-edit keeps beside the settings file, and one taken up
// again: the names keeping gives, what the session read of it, and whether
// it is still the session's to replace or remove.
#pragma once

#include <string>
#include <string_view>

#include "host/files.h"
#include "host/path.h"

namespace tembo {

// How many names keeping tries: MYKEYS.DEF, then MYKEYS.D01 to MYKEYS.D99.
inline constexpr int KEPT_NAMES = 100;

// The name that keeping gives the `number`th text (0 to KEPT_NAMES - 1)
// beside the settings file `settings_path` (its long name): its extension
// .DEF, then .D01 to .D99, in the case of the settings file's own.
std::string kept_text_path(std::string_view settings_path, int number);

// A file in the private directory that names the settings file it was made
// for: only an edit of that file takes the directory up again.
inline constexpr std::string_view OWNER_FILE = "SETTINGS.TXT";

// The settings file's long name without its extension: MYKEYS.
std::string settings_stem(const ResolvedPath& settings);

// A text taken up again, and whether it is one that tembo-edit kept
// (beside the settings file under a name that keeping gives, or in a
// private directory of an edit that ended midway): once applied, it goes.
struct Resumed {
  std::string path;
  std::string bytes;
  FileStamp stamp;  // the file as read
  bool ours = false;
  bool in_private_directory = false;
};

// The kept text `kept`, read, for an edit of `settings`.
Resumed resumed_text(const ResolvedPath& settings, const ResolvedPath& kept);

// Where a kept text that tembo-edit kept beside the settings file stands
// now, looked at once.
enum class KeptTextNow {
  NOT_OURS,   // none, or not kept by tembo-edit beside the settings file
  GONE,
  CHANGED,    // another file, or other bytes, than the session read
  READ_ONLY,  // as read, but made read-only: not the session's to replace or remove
  AS_READ,    // as read: the session's to replace or remove
};
KeptTextNow kept_text_now(const Resumed* resumed);

// Keeps `text` beside the settings file under the first of its kept names
// that is free, flushed to the disk: its path, or empty when none could be
// made and written. An interrupt from here on waits and is dropped, so
// that the one text kept is the one that the end names.
std::string keep_text(const ResolvedPath& settings, const std::string& text);

}  // namespace tembo
