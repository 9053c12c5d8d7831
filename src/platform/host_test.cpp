#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "platform/files.h"
#include "platform/replace.h"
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

#ifndef _WIN32
// A FIFO in a file's place, put there after the checks or named by the
// user: opened as a file, it would wait for a writer that never comes.
class Opening : public ::testing::Test, protected ScratchFolder {};

TEST_F(Opening, FifoIsRefusedWithoutWaiting) {
  const std::string fifo = path("MY.SET");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EXIT(
      {
        alarm(5);  // a wait ends the child here
        _exit(open_for_reading(fifo) < 0 && !is_readable_regular_file(fifo) ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
}  // namespace tembo
