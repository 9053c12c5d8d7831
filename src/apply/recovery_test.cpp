/*
 * Checks plan_left_files against a table of states, each a settings file, a backup and the files
 * left beside them, with the step expected for each file. The small helpers build those states
 * from flags alone, so no file is touched. Since the planner carries what it has already put back
 * from one file to the next, the order of files within a row is part of the case.
 */
#include "apply/recovery.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace tembo {
namespace {

constexpr TemporaryRole COPY = TemporaryRole::COPY;
constexpr TemporaryRole NEW = TemporaryRole::NEW;
constexpr TemporaryRole OLDER = TemporaryRole::OLDER_BACKUP;

// The flags go by position: role, same as settings, same as backup, part of other. The fifth,
// holds_nothing, is left out and stays false.
LeftFile unique(TemporaryRole role) { return {role, false, false, false}; }
LeftFile same_as_settings(TemporaryRole role) { return {role, true, false, false}; }
LeftFile same_as_backup(TemporaryRole role) { return {role, false, true, false}; }
LeftFile part(TemporaryRole role) { return {role, false, false, true}; }
LeftFile blank(TemporaryRole role) { return {role, false, false, false, true}; }
LeftState state(bool settings_exists, bool backup_exists, bool backup_in_settings, std::vector<LeftFile> files) {
  return {settings_exists, backup_exists, backup_in_settings, std::move(files)};
}

// The states that a replacement passes through, and some that another
// program's change since makes.
TEST(PlanLeftFiles, PutsBackWhatIsCertainAndLeavesEveryOnlyCopy) {
  using S = LeftStep;
  // In the row with the settings file moved aside, the first copy goes back and marks the settings
  // file as present and equal to the backup. The second copy is then a mere duplicate, and the
  // older backup may return. With two older backups and no backup, the first takes the name and
  // the second is kept. A blank NEW file gives REMOVE_NEW, not REMOVE_BLANK, because its role is
  // tested before its content.
  const struct {
    const char* state;
    LeftState left;
    std::vector<LeftStep> steps;
  } cases[] = {
      {"copy broken off, new file half written", state(true, true, false, {part(COPY), unique(NEW)}),
       {S::REMOVE_PART, S::REMOVE_NEW}},
      {"whole copy, placeholder for the older backup", state(true, true, false, {same_as_settings(COPY), part(OLDER)}),
       {S::REMOVE_SAME, S::REMOVE_PART}},
      {"older backup moved aside, no backup", state(true, false, false, {same_as_settings(COPY), unique(NEW), unique(OLDER)}),
       {S::REMOVE_SAME, S::REMOVE_NEW, S::PUT_BACK_BACKUP}},
      {"copy made the backup, settings file not replaced", state(true, true, true, {unique(NEW), unique(OLDER)}),
       {S::REMOVE_NEW, S::PUT_BACK_BACKUP}},
      {"the backup copied in part (Windows 95), the older backup aside", state(true, true, true, {same_as_settings(COPY), unique(OLDER)}),
       {S::REMOVE_SAME, S::PUT_BACK_BACKUP}},
      {"settings file replaced, older backup not yet removed", state(true, true, false, {unique(OLDER)}),
       {S::KEEP_OLDER_BACKUP}},
      {"older backup that the backup holds too", state(true, true, false, {same_as_backup(OLDER)}), {S::REMOVE_SAME}},
      {"settings file moved aside, new one not yet in", state(false, true, false,
        {same_as_backup(COPY), same_as_backup(COPY), unique(NEW), unique(OLDER)}),
       {S::PUT_BACK_SETTINGS, S::REMOVE_SAME, S::REMOVE_NEW, S::PUT_BACK_BACKUP}},
      {"settings file gone, copy unlike the backup", state(false, true, false, {unique(COPY), unique(COPY)}),
       {S::BELONGS_AS_SETTINGS, S::KEEP_COPY}},
      {"copy of a settings file that another program changed since", state(true, true, false, {unique(COPY)}),
       {S::KEEP_COPY}},
      {"two runs' older backups, no backup", state(true, false, false, {unique(OLDER), unique(OLDER)}),
       {S::PUT_BACK_BACKUP, S::KEEP_OLDER_BACKUP}},
      {"a dry run's check files, which hold nothing", state(true, true, false, {blank(COPY), blank(NEW), blank(OLDER)}),
       {S::REMOVE_BLANK, S::REMOVE_NEW, S::REMOVE_BLANK}},
      {"nothing left", state(true, true, false, {}), {}},
  };
  for (const auto& c : cases) {
    // Whole vectors are compared, so a missing or extra step fails as well; the row's text names
    // the case, and the remaining rows still run.
    EXPECT_EQ(plan_left_files(c.left), c.steps) << c.state;
  }
}

}  // namespace
}  // namespace tembo
