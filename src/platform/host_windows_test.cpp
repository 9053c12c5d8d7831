// The replacement for Windows 95, 98 and Me, which have no ReplaceFile: run
// here on any Windows, failures made by a move that fails on purpose.
#include "platform/host_windows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>

#include "scratch_file.h"

namespace tembo {
namespace {

namespace fs = std::filesystem;

// MoveFileA, but for the calls whose numbers (from 1) are in `failing`.
// A failing call may also have another program hold the file `held` (no
// sharing) for 300 ms, as a virus scanner holds a file just written.
std::set<int> failing;
int calls = 0;
std::string held;
std::thread holder;
BOOL WINAPI move_failing_on_purpose(LPCSTR from, LPCSTR to) {
  if (!failing.count(++calls)) return MoveFileA(from, to);
  if (!held.empty()) {
    const HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(handle, INVALID_HANDLE_VALUE);
    holder = std::thread([handle] {
      Sleep(300);
      CloseHandle(handle);
    });
  }
  return FALSE;
}

class CopyAndMove : public ::testing::Test, protected ScratchFolder {
 protected:
  CopyAndMove() {
    write("TARGET.SET", "old");
    write("NEW", "new");
    write("OLD", "old");
    failing.clear();
    calls = 0;
    held.clear();
  }
  ~CopyAndMove() override {
    if (holder.joinable()) holder.join();
  }

  std::set<std::string> names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  ReplaceFailure replace() {
    return replace_by_copy_and_move(path("TARGET.SET"), path("NEW"), path("OLD"),
                                    path("TARGET.BAK"), aside_, move_failing_on_purpose);
  }

  std::string aside_;
};

TEST_F(CopyAndMove, ReplacesAndKeepsTheBackup) {
  write("TARGET.BAK", "older");
  EXPECT_EQ(replace(), ReplaceFailure::NONE);
  EXPECT_EQ(read("TARGET.SET"), "new");
  EXPECT_EQ(read("TARGET.BAK"), "old");
  EXPECT_EQ(names(), (std::set<std::string>{"TARGET.BAK", "TARGET.SET"}));
  EXPECT_EQ(calls, 3);  // the older backup aside, the target aside, the new file in
}

TEST_F(CopyAndMove, FailureKeepsTheOlderBackup) {
  write("TARGET.BAK", "older");
  for (const std::set<int>& moves : {std::set<int>{1}, {2}, {3}}) {
    failing = moves;
    calls = 0;
    EXPECT_NE(replace(), ReplaceFailure::NONE);
    EXPECT_EQ(read("TARGET.SET"), "old");
    EXPECT_EQ(read("TARGET.BAK"), "older");
    EXPECT_EQ(names(), (std::set<std::string>{"NEW", "OLD", "TARGET.BAK", "TARGET.SET"}));
  }
}

TEST_F(CopyAndMove, OlderBackupGoesBackPastAMomentaryHold) {
  write("TARGET.BAK", "older");
  failing = {2};  // the target aside: the new backup gives way to the older
  held = path("TARGET.BAK");
  EXPECT_EQ(replace(), ReplaceFailure::REPLACE);
  holder.join();
  EXPECT_EQ(read("TARGET.BAK"), "older");
  EXPECT_EQ(names(), (std::set<std::string>{"NEW", "OLD", "TARGET.BAK", "TARGET.SET"}));
}

TEST_F(CopyAndMove, BackupThatCannotBeMade) {
  fs::create_directory(path("TARGET.BAK"));
  EXPECT_EQ(replace(), ReplaceFailure::BACKUP);
  EXPECT_EQ(read("TARGET.SET"), "old");
  EXPECT_EQ(read("NEW"), "new");
  EXPECT_EQ(calls, 0);
}

TEST_F(CopyAndMove, MoveThatFailsIsUndone) {
  // 1: the target aside; 2: the new file into the target's name.
  for (const std::set<int>& moves : {std::set<int>{1}, std::set<int>{2}}) {
    failing = moves;
    calls = 0;
    EXPECT_EQ(replace(), ReplaceFailure::REPLACE);
    EXPECT_EQ(read("TARGET.SET"), "old");
    EXPECT_EQ(read("NEW"), "new");
    // The backup made for it is gone again: a failed run writes nothing.
    EXPECT_EQ(names(), (std::set<std::string>{"NEW", "OLD", "TARGET.SET"}));
  }
}

TEST_F(CopyAndMove, TargetThatCannotBeMovedBackIsNamed) {
  failing = {2, 3};
  EXPECT_EQ(replace(), ReplaceFailure::NOT_RESTORED);
  EXPECT_FALSE(fs::exists(path("TARGET.SET")));
  EXPECT_EQ(read_file(aside_), "old");
  EXPECT_EQ(fs::path(aside_).parent_path(), directory());
  EXPECT_EQ(read("TARGET.BAK"), "old");
  EXPECT_EQ(read("NEW"), "new");
}

// Windows 95 to Me may export ReplaceFileA and answer that it is not
// implemented: the copy and the moves do the work then.
BOOL WINAPI replace_not_implemented(LPCSTR, LPCSTR, LPCSTR, DWORD, LPVOID, LPVOID) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return FALSE;
}

TEST_F(CopyAndMove, ReplaceFileThatIsNotImplementedTakesTheOtherPath) {
  write("TARGET.BAK", "older");
  for (const ReplaceFileFunction replace_file : {replace_not_implemented, ReplaceFileFunction{}}) {
    write("TARGET.SET", "old");
    write("NEW", "new");
    write("OLD", "old");
    std::string aside;
    EXPECT_EQ(replace_keeping_backup_with(replace_file, path("TARGET.SET"), path("NEW"), path("OLD"),
                                          path("TARGET.BAK"), aside),
              ReplaceFailure::NONE);
    EXPECT_EQ(read("TARGET.SET"), "new");
    EXPECT_EQ(read("TARGET.BAK"), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"TARGET.BAK", "TARGET.SET"}));
  }
}

}  // namespace
}  // namespace tembo
