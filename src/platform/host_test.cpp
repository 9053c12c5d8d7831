#include "platform/host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scratch_file.h"

namespace tembo {
namespace {

namespace fs = std::filesystem;

// A directory of its own for one replacement: TARGET.SET, NEW, the copy of
// the old content OLD and the backup name TARGET.BAK.
class Replacement : public ::testing::Test, protected ScratchFolder {};

TEST_F(Replacement, KeepsTheOldContentAsTheBackup) {
  for (const bool older_backup : {false, true}) {
    write("TARGET.SET", "old");
    write("OLD", "old");
    write("NEW", "new");
    if (older_backup) write("TARGET.BAK", "older");
    std::string aside;
    EXPECT_EQ(replace_keeping_backup(path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"), aside),
              ReplaceFailure::NONE);
    EXPECT_EQ(read("TARGET.SET"), "new");
    EXPECT_EQ(read("TARGET.BAK"), "old");
    EXPECT_FALSE(fs::exists(path("NEW")));
    EXPECT_FALSE(fs::exists(path("OLD")));
  }
}

TEST_F(Replacement, FailureLeavesTheTargetAndTheReplacement) {
  write("TARGET.SET", "old");
  write("OLD", "old");
  write("NEW", "new");
  // A directory in the backup's place cannot be replaced by a file.
  fs::create_directory(path("TARGET.BAK"));
  std::string aside;
  const ReplaceFailure failure =
      replace_keeping_backup(path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"), aside);
  EXPECT_NE(failure, ReplaceFailure::NONE);
  EXPECT_EQ(read("TARGET.SET"), "old");
  EXPECT_EQ(read("NEW"), "new");
  EXPECT_TRUE(fs::is_directory(path("TARGET.BAK")));
}

TEST_F(Replacement, ReplacementThatCannotTakeThePlace) {
  write("TARGET.SET", "old");
  write("OLD", "old");
  // A directory cannot take the place of a file.
  fs::create_directory(path("NEW"));
  std::string aside;
  EXPECT_EQ(replace_keeping_backup(path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"), aside),
            ReplaceFailure::REPLACE);
  EXPECT_EQ(read("TARGET.SET"), "old");
  EXPECT_TRUE(fs::is_directory(path("NEW")));
}

TEST_F(Replacement, FailureKeepsTheOlderBackup) {
  write("TARGET.SET", "old");
  write("OLD", "old");
  write("TARGET.BAK", "older");
  fs::create_directory(path("NEW"));
  std::string aside;
  EXPECT_EQ(replace_keeping_backup(path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"), aside),
            ReplaceFailure::REPLACE);
  EXPECT_EQ(read("TARGET.SET"), "old");
  EXPECT_EQ(read("TARGET.BAK"), "older");
  EXPECT_EQ(read("OLD"), "old");
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory())) ++names;
  EXPECT_EQ(names, 4u);  // nothing left beside them
}

}  // namespace
}  // namespace tembo
