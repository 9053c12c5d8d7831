// What a run that ended midway (killed, or its disk gone) left beside the
// settings file, and what becomes of each file: put back where it
// belongs, removed where its bytes are in another file, or named to the
// user where it holds the only copy of a version and where it belongs is
// not certain. Decided from what is known, without looking at files.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "host/replace.h"

namespace tembo {

// One file left, as compared with the settings file and the backup.
struct LeftFile {
  TemporaryRole role = TemporaryRole::COPY;
  bool same_as_settings = false;  // the same bytes
  bool same_as_backup = false;
  bool part_of_other = false;  // its bytes begin the settings file or the backup: a copy
                               // broken off, or empty
  bool holds_nothing = false;  // every byte NUL: what a dry run writes to check the room
};

struct LeftState {
  bool settings_exists = true;
  bool backup_exists = true;
  bool backup_in_settings = false;  // the backup's bytes are the settings file's, or begin
                                    // them (Windows 95 copies the backup, which may break off)
  std::vector<LeftFile> files;
};

enum class LeftStep {
  REMOVE_NEW,         // new content that never had the settings file's name
  REMOVE_SAME,        // a whole copy of the settings file or of the backup
  REMOVE_PART,        // the start of either, or empty
  REMOVE_BLANK,       // bytes that hold nothing: a dry run's check
  PUT_BACK_SETTINGS,  // the settings file as it was, where no file has its name
  PUT_BACK_BACKUP,    // the older backup, where no backup is or the backup is the
                      // settings file's copy: the replacement never happened
  // The only copy of a version, left to the user:
  BELONGS_AS_BACKUP,    // the older backup, which could not be put back
  BELONGS_AS_SETTINGS,  // the settings file as it was, where no file has its name
  KEEP_OLDER_BACKUP,    // the older backup, where the backup holds another version
  KEEP_COPY,            // a copy of the settings file that no other file holds
};

// True for the steps that the user takes.
bool left_to_user(LeftStep step);

// A file left, as a run tells what it did with it or what the user may do.
struct LeftFileNamed {
  LeftStep step = LeftStep::KEEP_COPY;
  std::string shown;  // the file as the user reads its name, and as the host does
  std::string host;
  // Put back or to be moved: the name it goes under (for the user's steps
  // empty where no free name was found); removed: the file that holds its
  // bytes (empty for new content).
  std::string to_shown;
  std::string to_host;
};

// A step for each file, in the order of `state.files`. A run carries out
// those put back first (the settings file, then the backup), then the
// removals; the others it names.
std::vector<LeftStep> plan_left_files(const LeftState& state);

}  // namespace tembo
