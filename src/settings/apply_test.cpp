/*
 * Checks that the backup's path keeps its directory and swaps only the last component's extension:
 * the dot in /work.d/keys is no extension, and a.b.set loses just its last part.
 */
#include "settings/apply.h"

#include <gtest/gtest.h>

namespace tembo {
namespace {

TEST(BackupPath, ReplacesTheExtensionOfTheLastComponent) {
  const struct {
    const char* settings;
    const char* backup;
  } cases[] = {
      {"/WORK/MYKEYS.SET", "/WORK/MYKEYS.BAK"},
      {"/work/mykeys.set", "/work/mykeys.BAK"},  // the host spelling, extension as named
      {"C:\\WORK\\MYKEYS.SET", "C:\\WORK\\MYKEYS.BAK"},
      {"/work.d/keys", "/work.d/keys.BAK"},
      {"/work/a.b.set", "/work/a.b.BAK"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backup_path(c.settings), c.backup) << c.settings;
  }
}

}  // namespace
}  // namespace tembo
