#include "apply/recovery.h"

namespace tembo {

bool left_to_user(LeftStep step) {
  return step == LeftStep::BELONGS_AS_SETTINGS || step == LeftStep::BELONGS_AS_BACKUP || step == LeftStep::KEEP_OLDER_BACKUP ||
         step == LeftStep::KEEP_COPY;
}

std::vector<LeftStep> plan_left_files(const LeftState& state) {
  std::vector<LeftStep> steps(state.files.size(), LeftStep::KEEP_COPY);
  // A settings file missing where a copy holds the backup's bytes: the
  // host's replacement ended between its moves (the backup is made from
  // that copy first). The settings file goes back; it then equals the
  // backup.
  bool settings_back = state.settings_exists;
  bool backup_same = state.backup_in_settings;
  for (std::size_t at = 0; at < state.files.size(); ++at) {
    const LeftFile& file = state.files[at];
    if (!settings_back && file.role == TemporaryRole::COPY && file.same_as_backup) {
      steps[at] = LeftStep::PUT_BACK_SETTINGS;
      settings_back = true;
      backup_same = true;
    }
  }
  bool backup_back = false;
  for (std::size_t at = 0; at < state.files.size(); ++at) {
    const LeftFile& file = state.files[at];
    if (steps[at] == LeftStep::PUT_BACK_SETTINGS) continue;
    const bool elsewhere = file.same_as_settings || file.same_as_backup;
    if (file.role == TemporaryRole::NEW) {
      // Renamed to the settings file's name when put in place: under its
      // own name it never was a version.
      steps[at] = LeftStep::REMOVE_NEW;
    } else if (elsewhere) {
      steps[at] = LeftStep::REMOVE_SAME;
    } else if (file.part_of_other) {
      steps[at] = LeftStep::REMOVE_PART;
    } else if (file.holds_nothing) {
      steps[at] = LeftStep::REMOVE_BLANK;
    } else if (file.role == TemporaryRole::OLDER_BACKUP) {
      // With no backup, or with the backup the settings file's own copy
      // (whole or broken off), the settings file was not replaced: the
      // older backup goes back.
      // Else the backup holds another version, which stays.
      const bool free = !state.backup_exists || backup_same;
      steps[at] = free && !backup_back ? LeftStep::PUT_BACK_BACKUP : LeftStep::KEEP_OLDER_BACKUP;
      backup_back = backup_back || free;
    } else if (!settings_back) {
      steps[at] = LeftStep::BELONGS_AS_SETTINGS;
      settings_back = true;
    } else {
      steps[at] = LeftStep::KEEP_COPY;
    }
  }
  return steps;
}

}  // namespace tembo
