/*
 * Writes kept texts beside a settings file and recognizes them again, both by names derived from
 * its long name. Keeping walks the numbered names until one is free; taking up tries the same
 * numbers to tell whether a file is one of them. The bytes and stamp read then are what a later
 * look compares with the disk.
 */
#include "edit/kept_text.h"

#include <cstdio>

#include "apply/transaction.h"
#include "host/editor.h"
#include "host/file_copy.h"
#include "host/full_path.h"
#include "host/interrupts.h"
#include "host/replace.h"

namespace tembo {

std::string kept_text_path(std::string_view settings_path, int number) {
  char extension[8];
  std::snprintf(extension, sizeof extension, number == 0 ? ".DEF" : ".D%02d", number);
  return sibling_path(settings_path, extension);
}

// For /d/MYKEYS.SET the name starts at 3, so 13 - 3 - 4 leaves the six characters of MYKEYS.
std::string settings_stem(const ResolvedPath& settings) {
  const std::string path = long_name_path(settings.host);
  const std::size_t start = last_component_start(path);
  return path.substr(start, path.size() - start - path_extension(path).size());
}

Resumed resumed_text(const ResolvedPath& settings, const ResolvedPath& kept) {
  Resumed resumed;
  resumed.path = kept.host;
  resumed.bytes = read_whole_file(kept.host);
  stamp_of_file(kept.host, resumed.stamp);
  const std::string directory = kept.host.substr(0, last_component_start(kept.host) - 1);
  // The owner file must hold exactly the line that the session writes there, newline included.
  resumed.in_private_directory =
      is_private_directory(directory) && kept.host == private_file_path(directory, settings_stem(settings) + ".DEF") &&
      read_whole_file(private_file_path(directory, std::string(OWNER_FILE))) == long_name_path(settings.host) + "\n";
  resumed.ours = resumed.in_private_directory;
  const std::string settings_path = long_name_path(settings.host);
  // Compared in upper case, so that mykeys.d07 still counts as number 7 of MYKEYS.SET.
  for (int number = 0; number < KEPT_NAMES && !resumed.ours; ++number) {
    resumed.ours = upper_case_names(kept.host) == upper_case_names(kept_text_path(settings_path, number));
  }
  return resumed;
}

KeptTextNow kept_text_now(const Resumed* resumed) {
  // A text in a private directory goes with that directory, not by itself.
  if (!resumed || !resumed->ours || resumed->in_private_directory) return KeptTextNow::NOT_OURS;
  FileStamp now;
  if (!stamp_of_file(resumed->path, now)) return KeptTextNow::GONE;
  // Another run may have applied it and kept another text under its name.
  if (!same_file(now, resumed->stamp) || read_whole_file(resumed->path) != resumed->bytes) return KeptTextNow::CHANGED;
  return is_marked_read_only(resumed->path) ? KeptTextNow::READ_ONLY : KeptTextNow::AS_READ;
}

std::string keep_text(const ResolvedPath& settings, const std::string& text) {
  defer_interrupts();
  const std::string settings_path = long_name_path(settings.host);
  for (int number = 0; number < KEPT_NAMES; ++number) {
    const std::string path = kept_text_path(settings_path, number);
    bool taken = false;
    const int handle = create_new_file(path, taken);
    if (handle < 0) {
      // Only a taken name leads to the next; any other failure ends the search.
      if (taken) continue;
      break;
    }
    // Flushed before the path is returned, since the session then removes its private copy.
    const bool written = write_all(handle, text.data(), text.size()) && flush_file_to_disk(handle);
    close_file(handle);
    if (written) return path;
    // A partly written text must not stay under a name that a later edit would take for a kept
    // one.
    remove_file(path);
    break;
  }
  return std::string();
}

}  // namespace tembo
