/*
 * Checks the sibling names built from a settings path: a table of cases for the backup, then two
 * for the lock.
 */
#include "apply/transaction.h"

#include <gtest/gtest.h>

namespace tembo {
namespace {

TEST(BackupPath, ReplacesTheExtensionInTheCaseOfTheSettingsFile) {
  const struct {
    const char* settings;
    const char* backup;
  } cases[] = {
      {"/WORK/MYKEYS.SET", "/WORK/MYKEYS.BAK"},
      {"/work/mykeys.set", "/work/mykeys.bak"},
      {"/work/MyKeys.Set", "/work/MyKeys.Bak"},
      {"/work/mykeys.sET", "/work/mykeys.bAK"},
      {"C:\\WORK\\MYKEYS.SET", "C:\\WORK\\MYKEYS.BAK"},
      {"/work.d/keys", "/work.d/keys.BAK"},
      {"/work/a.b.set", "/work/a.b.bak"},
  };
  // Without an extension to take the case from, "/work.d/keys" gets upper-case letters; the
  // directory's dot does not count.
  for (const auto& c : cases) {
    EXPECT_EQ(backup_path(c.settings), c.backup) << c.settings;
  }
  EXPECT_EQ(lock_path("/work/mykeys.set"), "/work/mykeys.lck");
  EXPECT_EQ(lock_path("/WORK/MYKEYS.SET"), "/WORK/MYKEYS.LCK");
}

}  // namespace
}  // namespace tembo
