#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "host/editor.h"
#include "host/files.h"
#include "host/leftovers.h"
#include "host/replace.h"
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
    std::vector<TemporaryFile> left;
    EXPECT_EQ(replace_keeping_backup(path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"), aside, left),
              ReplaceFailure::NONE);
    EXPECT_EQ(read("TARGET.SET"), "new");
    EXPECT_EQ(read("TARGET.BAK"), "old");
    EXPECT_FALSE(fs::exists(path("NEW")));
    EXPECT_FALSE(fs::exists(path("OLD")));
    EXPECT_TRUE(left.empty());
  }
}

TEST_F(Replacement, FailureLeavesTheTargetAndTheReplacement) {
  write("TARGET.SET", "old");
  write("OLD", "old");
  write("NEW", "new");
  // A directory in the backup's place cannot be replaced by a file.
  fs::create_directory(path("TARGET.BAK"));
  std::string aside;
  std::vector<TemporaryFile> left;
  const ReplaceFailure failure =
      replace_keeping_backup(path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"), aside, left);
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
  std::vector<TemporaryFile> left;
  EXPECT_EQ(replace_keeping_backup(path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"), aside, left),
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
  std::vector<TemporaryFile> left;
  EXPECT_EQ(replace_keeping_backup(path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"), aside, left),
            ReplaceFailure::REPLACE);
  EXPECT_EQ(read("TARGET.SET"), "old");
  EXPECT_EQ(read("TARGET.BAK"), "older");
  EXPECT_EQ(read("OLD"), "old");
  std::size_t names = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(directory())) ++names;
  EXPECT_EQ(names, 4u);  // nothing left beside them
}

// What an editor leaves in the private directory goes with it: files, and
// folders in folders, the deepest file nine levels down.
TEST(RemovePathNow, RemovesADirectoryWithAllInIt) {
  const ScratchFolder folder;
  const fs::path directory = folder.directory() / "PRIVATE";
  fs::path deepest = directory;
  for (int level = 1; level <= 8; ++level) deepest /= std::to_string(level);
  fs::create_directories(deepest);
  for (fs::path at = deepest; at != folder.directory(); at = at.parent_path()) {
    std::ofstream(at / "MYKEYS.DEF~", std::ios::binary) << "typed";
  }
  fs::create_directory(directory / "empty");
  remove_path_now(directory.string().c_str());
  EXPECT_FALSE(fs::exists(directory));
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

// In a sticky directory (/tmp, a shared folder) only the file's owner, the
// directory's owner and root may rename or remove a file: the answer is
// the system's own, which the same user's rename shows. Root sets up each
// case and runs the look as the user in a child.
TEST(MayReplaceEntry, InAStickyDirectoryTheFilesAndTheDirectorysOwnerMay) {
  if (geteuid() != 0) GTEST_SKIP() << "only root gives files to other users";
  constexpr uid_t ROOT = 0, ONE = 65533, OTHER = 65534;
  const struct {
    const char* name;
    mode_t directory_mode;
    uid_t directory_owner, file_owner, user;
    bool may;
  } cases[] = {
      {"the directory's owner, another's file", 01777, ONE, OTHER, ONE, true},
      {"the file's owner", 01777, ROOT, ONE, ONE, true},
      {"neither", 01777, OTHER, OTHER, ONE, false},
      {"root", 01777, OTHER, OTHER, ROOT, true},
      {"neither, the directory not sticky", 0777, OTHER, OTHER, ONE, true},
  };
  const ScratchFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string directory = folder.path(c.name);
    const std::string file = directory + "/MY.SET";
    ASSERT_TRUE(fs::create_directory(directory));
    folder.write((std::string(c.name) + "/MY.SET").c_str(), "keys");
    ASSERT_EQ(chown(file.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(chown(directory.c_str(), c.directory_owner, c.directory_owner), 0);
    ASSERT_EQ(chmod(directory.c_str(), c.directory_mode), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (setgid(c.user) != 0 || setuid(c.user) != 0) _exit(100);
      const bool may = may_replace_entry(file);
      const bool renamed = rename(file.c_str(), (file + "1").c_str()) == 0;
      _exit((may ? 1 : 0) + (renamed ? 2 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 100);
    EXPECT_EQ((WEXITSTATUS(status) & 1) != 0, c.may);
    EXPECT_EQ((WEXITSTATUS(status) & 2) != 0, c.may) << "the system's own rename";
  }
}

// A name in a command that a message gives is the file's byte for byte
// once the shell reads it, whatever character set it is in; UTF-8 stays
// readable in it, other bytes are escaped.
TEST(ShellWord, GivesEveryNameBackToTheShell) {
  if (access("/bin/bash", X_OK) != 0) GTEST_SKIP() << "needs bash";
  const struct {
    std::string path;
    bool escaped;  // its bytes past ASCII stand escaped in the word
  } cases[] = {
      {"/home/me/MYKEYS.SET", false},
      {"/home/me/MY KEYS.SET", false},
      {"/home/me/it's $HOME `x` \\ !.SET", false},
      {"/home/me/\xe3\x82\xad\xe3\x83\xbc.SET", false},  // キー in UTF-8
      {"/home/me/\x83\x4c\x81\x5b.SET", true},            // キー in code page 932
      {"/home/me/\xa5\xad\xa1\xbc's.SET", true},          // キー in EUC-JP, and a quote
      {"/home/me/caf\xe9.SET", true},
      {"/home/me/a\x1b[31mRED\r\n\t.SET", true},  // controls stand escaped: a terminal shows them
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    const std::string word = shell_word(c.path);
    SCOPED_TRACE(word);
    const bool printable = std::all_of(word.begin(), word.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
    EXPECT_EQ(printable, c.escaped || c.path.find('\xe3') == std::string::npos);
    folder.write("word.sh", ("printf %s " + word + " > " + folder.path("out")).c_str());
    ASSERT_EQ(std::system(("/bin/bash " + folder.path("word.sh")).c_str()), 0);
    std::ifstream out(folder.path("out"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), c.path);
  }
}
#endif

}  // namespace
}  // namespace tembo
