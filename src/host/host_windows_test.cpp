// The replacement for Windows 95, 98 and Me, which have no ReplaceFile: run
// here on any Windows, failures made by a move that fails on purpose.
#include "host/host_windows.h"
#include "host/desktop.h"
#include "host/editor.h"
#include "host/files.h"
#include "host/file_copy.h"
#include "host/interrupts.h"
#include "host/leftovers.h"
#include "host/replace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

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
                                    path("TARGET.BAK"), aside_, left_, move_failing_on_purpose);
  }

  std::string aside_;
  std::vector<TemporaryFile> left_;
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

// Where the older backup cannot go back under its name (every move fails
// from the target's on), its waiting name is left over as what it holds.
TEST_F(CopyAndMove, OlderBackupThatCannotGoBackIsLeftOver) {
  write("TARGET.BAK", "older");
  failing = {2, 3, 4, 5};
  EXPECT_EQ(replace(), ReplaceFailure::REPLACE);
  EXPECT_EQ(read("TARGET.SET"), "old");
  ASSERT_EQ(left_.size(), 1u);
  EXPECT_EQ(left_.front().role, TemporaryRole::OLDER_BACKUP);
  EXPECT_EQ(read_file(left_.front().path), "older");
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
    std::vector<TemporaryFile> left;
    EXPECT_EQ(replace_keeping_backup_with(replace_file, path("TARGET.SET"), path("NEW"), path("OLD"),
                                          path("TARGET.BAK"), aside, left),
              ReplaceFailure::NONE);
    EXPECT_EQ(read("TARGET.SET"), "new");
    EXPECT_EQ(read("TARGET.BAK"), "old");
    EXPECT_EQ(names(), (std::set<std::string>{"TARGET.BAK", "TARGET.SET"}));
  }
}

// ReplaceFileA that fails on purpose, once for each error of `replace_errors`
// in turn, and then is the system's own. Each failure leaves the files as
// ReplaceFileA leaves them for that error: ERROR_UNABLE_TO_MOVE_REPLACEMENT
// after a backup was copied, ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 with the
// target under the backup's name (and, with `name_taken`, another
// directory under the target's name meanwhile).
std::vector<DWORD> replace_errors;
std::size_t replace_calls = 0;
bool name_taken = false;
BOOL WINAPI replace_failing_on_purpose(LPCSTR target, LPCSTR replacement, LPCSTR backup, DWORD flags,
                                       LPVOID exclude, LPVOID reserved) {
  if (replace_calls >= replace_errors.size()) {
    ++replace_calls;
    static const ReplaceFileFunction system = kernel_function<ReplaceFileFunction>("ReplaceFileA");
    return system(target, replacement, backup, flags, exclude, reserved);
  }
  const DWORD error = replace_errors[replace_calls++];
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    EXPECT_TRUE(CopyFileA(target, backup, FALSE));
  }
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    EXPECT_TRUE(MoveFileA(target, backup));
    if (name_taken) {
      EXPECT_TRUE(CreateDirectoryA(target, nullptr));
    }
  }
  SetLastError(error);
  return FALSE;
}

class SystemReplacement : public CopyAndMove {
 protected:
  SystemReplacement() {
    replace_errors.clear();
    replace_calls = 0;
    name_taken = false;
  }
  ReplaceFailure replace_with_system() {
    return replace_keeping_backup_with(replace_failing_on_purpose, path("TARGET.SET"), path("NEW"), path("OLD"),
                                       path("TARGET.BAK"), aside_, left_);
  }
};

// What each failure of ReplaceFileA leaves: a refusal for a moment is tried
// again; any other failure leaves the target, the new file and the older
// backup as they were.
TEST_F(SystemReplacement, EachFailureLeavesTheFilesAsTheyWere) {
  const struct {
    const char* name;
    std::vector<DWORD> errors;
    ReplaceFailure result;
    std::size_t calls;
  } cases[] = {
      {"held for a moment", {ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED}, ReplaceFailure::NONE, 4},
      {"the target not removed for a moment", {ERROR_UNABLE_TO_REMOVE_REPLACED}, ReplaceFailure::NONE, 2},
      {"held throughout", std::vector<DWORD>(20, ERROR_SHARING_VIOLATION), ReplaceFailure::REPLACE, 20},
      {"the new file not moved, after a backup was made", {ERROR_UNABLE_TO_MOVE_REPLACEMENT}, ReplaceFailure::REPLACE, 1},
      {"the new file not moved, the target under the backup's name", {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2},
       ReplaceFailure::REPLACE, 1},
      {"the disk full", {ERROR_DISK_FULL}, ReplaceFailure::REPLACE, 1},
  };
  for (const auto& c : cases) {
    for (const bool older : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (older ? ", an older backup" : ""));
      for (const auto& entry : fs::directory_iterator(directory())) fs::remove_all(entry.path());
      write("TARGET.SET", "old");
      write("NEW", "new");
      write("OLD", "old");
      if (older) write("TARGET.BAK", "older");
      replace_errors = c.errors;
      replace_calls = 0;
      EXPECT_EQ(replace_with_system(), c.result);
      EXPECT_EQ(replace_calls, c.calls);
      if (c.result == ReplaceFailure::NONE) {
        EXPECT_EQ(read("TARGET.SET"), "new");
        EXPECT_EQ(read("TARGET.BAK"), "old");
        EXPECT_EQ(names(), (std::set<std::string>{"TARGET.BAK", "TARGET.SET"}));
        continue;
      }
      EXPECT_EQ(read("TARGET.SET"), "old");
      EXPECT_EQ(read("NEW"), "new");
      if (older) {
        EXPECT_EQ(read("TARGET.BAK"), "older");
      }
      std::set<std::string> expected = {"NEW", "OLD", "TARGET.SET"};
      if (older) expected.insert("TARGET.BAK");
      EXPECT_EQ(names(), expected);
    }
  }
}

// The target under the backup's name and its own name taken meanwhile: it
// cannot be put back, and is named; nothing is removed.
TEST_F(SystemReplacement, TargetThatCannotBeMovedBackIsNamed) {
  write("TARGET.BAK", "older");
  replace_errors = {ERROR_UNABLE_TO_MOVE_REPLACEMENT_2};
  name_taken = true;
  EXPECT_EQ(replace_with_system(), ReplaceFailure::NOT_RESTORED);
  EXPECT_EQ(aside_, path("TARGET.BAK"));
  EXPECT_EQ(read("TARGET.BAK"), "old");
  EXPECT_EQ(read("NEW"), "new");
  EXPECT_EQ(read("OLD"), "old");
  // The older backup stays under the free name it was given.
  std::size_t older = 0;
  for (const auto& entry : fs::directory_iterator(directory())) {
    older += fs::is_regular_file(entry.path()) && read_file(entry.path().string()) == "older";
  }
  EXPECT_EQ(older, 1u);
}

// On Windows 95, 98 and Me each move is tried again while another program
// holds the file for a moment.
TEST_F(CopyAndMove, MovesAreTriedAgainPastAMomentaryHold) {
  const HANDLE handle = CreateFileA(path("TARGET.SET").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  holder = std::thread([handle] {
    Sleep(300);
    CloseHandle(handle);
  });
  EXPECT_EQ(replace_keeping_backup_with(nullptr, path("TARGET.SET"), path("NEW"), path("OLD"), path("TARGET.BAK"),
                                        aside_, left_),
            ReplaceFailure::NONE);
  holder.join();
  EXPECT_EQ(read("TARGET.SET"), "new");
  EXPECT_EQ(read("TARGET.BAK"), "old");
  EXPECT_EQ(names(), (std::set<std::string>{"TARGET.BAK", "TARGET.SET"}));
}

// The system makes a temporary file's name of 11 bytes and a terminator
// after the directory and its separator, within MAX_PATH: a directory of
// up to 246 bytes with its separator has room, one byte more has none.
TEST(TemporaryNames, FitInMaxPathWithTheDirectory) {
  const ScratchFolder folder;
  const std::string base = folder.directory().string() + "\\";
  for (const std::size_t length : {std::size_t{246}, std::size_t{247}}) {
    SCOPED_TRACE(length);
    const std::string directory = base + std::string(length - 1 - base.size(), 'd');
    ASSERT_EQ(directory.size() + 1, length);
    ASSERT_TRUE(CreateDirectoryA(directory.c_str(), nullptr)) << GetLastError();
    const std::string target = directory + "\\A.SET";
    EXPECT_EQ(may_create_beside(target, 3), length <= 246);
    std::string temporary;
    const int handle = create_file_beside(target, temporary);
    EXPECT_EQ(handle >= 0, length <= 246);
    if (handle < 0) continue;
    close_file(handle);
    EXPECT_LE(temporary.size(), length + 11);
    EXPECT_EQ(temporary.substr(0, length), directory + "\\");
    EXPECT_TRUE(exists(temporary));
    DeleteFileA(temporary.c_str());
  }
}

// A Ctrl-C ends the run, removing its files, until the deferral; after it,
// at the last look at the settings file and the replacement, it is dropped.
TEST(Interrupts, CtrlCAfterTheDeferralIsDropped) {
  // The death test's child runs the test again: the file's name is fixed.
  const std::string copy = (fs::temp_directory_path() / "tembo_unit_deferral.tmp").string();
  const auto run = [&](bool deferred) {
    std::ofstream(copy, std::ios::binary) << "copy";
    guard_interrupts("interrupted\n");
    remove_at_exit(copy);
    if (deferred) defer_interrupts();
    interrupt_now(0);
    keep_at_exit(copy);
    std::fprintf(stderr, "went on\n");
    std::exit(0);
  };
  EXPECT_EXIT(run(false), ::testing::ExitedWithCode(static_cast<int>(STATUS_INTERRUPTED)), "interrupted");
  EXPECT_FALSE(fs::exists(copy));
  EXPECT_EXIT(run(true), ::testing::ExitedWithCode(0), "went on");
  EXPECT_TRUE(fs::exists(copy));
  fs::remove(copy);
}

}  // namespace
}  // namespace tembo

namespace tembo {
namespace {

// A Ctrl-C while a copy beside the settings file is written or flushed:
// the console's thread removes the run's files while the copy is still
// open, and nothing of it is left once the program ends.
TEST(Interrupted, CopyOpenWhileItIsRemovedIsGone) {
  const ScratchFolder folder;
  const std::string target = folder.path("MY.SET");
  { std::ofstream(target, std::ios::binary) << "old"; }
  std::string copy;
  const int handle = create_file_beside(target, copy);
  ASSERT_GE(handle, 0);
  ASSERT_TRUE(write_all(handle, "old", 3));
  remove_at_exit(copy);
  remove_leftovers();
  close_file(handle);  // as the program's end closes it
  EXPECT_FALSE(fs::exists(copy)) << copy;
}

}  // namespace
}  // namespace tembo

namespace tembo {
namespace {

// Windows 95, 98 and Me refuse FILE_SHARE_DELETE (ERROR_INVALID_PARAMETER),
// which Wine accepts: an open made so there is made again without it.
std::vector<DWORD> shares_asked;
HANDLE WINAPI create_as_on_windows_9x(LPCSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                      DWORD disposition, DWORD flags, HANDLE model) {
  shares_asked.push_back(share);
  if (share & FILE_SHARE_DELETE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileA(path, access, share, security, disposition, flags, model);
}

TEST(DeleteSharing, RefusedFlagIsLeftOutOnWindows9x) {
  const ScratchFolder folder;
  const std::string file = folder.path("MY.SET");
  { std::ofstream(file, std::ios::binary) << "old"; }
  shares_asked.clear();
  const HANDLE handle = create_sharing_delete(file.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING,
                                              create_as_on_windows_9x);
  ASSERT_NE(handle, INVALID_HANDLE_VALUE);
  CloseHandle(handle);
  EXPECT_EQ(shares_asked, (std::vector<DWORD>{FILE_SHARE_READ | FILE_SHARE_DELETE, FILE_SHARE_READ}));
  // Where the system takes it, the file may be renamed while it is open.
  const HANDLE shared = create_sharing_delete(file.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  ASSERT_NE(shared, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(MoveFileA(file.c_str(), folder.path("MOVED.SET").c_str()));
  CloseHandle(shared);
}

}  // namespace
}  // namespace tembo

namespace tembo {
namespace {

// The root of a path: a drive, or a share whose names hold double-byte
// characters, one with the backslash as its second byte (表 is 0x95 0x5C).
TEST(Roots, DoubleByteNamesInSharesKeepTheirSecondBytes) {
  const struct {
    std::string path;
    std::string root;
  } cases[] = {
      {"C:\\ATOK\\MY.SET", "C:\\"},
      {"\\\\サーバ\\共有\\MY.SET", "\\\\サーバ\\共有\\"},
      {"\\\\表示機\\表示\\MY.SET", "\\\\表示機\\表示\\"},
      {"\\\\server\\ソフト\\ATOK\\MY.SET", "\\\\server\\ソフト\\"},
      {"MY.SET", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.path.substr(0, root_length(c.path)), c.root) << c.path;
  }
}

}  // namespace
}  // namespace tembo

namespace tembo {
namespace {

// The command that takes a kept text up again is typed or pasted at the
// command prompt: a name that cmd would split or change is quoted.
TEST(ShellWord, QuotesWhatTheCommandPromptWouldSplit) {
  const struct {
    const char* path;
    const char* word;
  } cases[] = {
      {"C:\\KEYS\\MYKEYS.SET", "C:\\KEYS\\MYKEYS.SET"},
      {"C:\\My Keys\\MYKEYS.SET", "\"C:\\My Keys\\MYKEYS.SET\""},
      {"C:\\KEYS\\K&R.SET", "\"C:\\KEYS\\K&R.SET\""},
      {"C:\\KEYS\\(1).SET", "\"C:\\KEYS\\(1).SET\""},
      {"C:\\KEYS\\A^B.SET", "\"C:\\KEYS\\A^B.SET\""},
      {"C:\\KEYS\\A,B;C=D.SET", "\"C:\\KEYS\\A,B;C=D.SET\""},
      {"C:\\表\\MYKEYS.SET", "C:\\表\\MYKEYS.SET"},      // 表's second byte is a backslash,
      {"C:\\KEYS\\キー設定.SET", "C:\\KEYS\\キー設定.SET"},  // ー's a [
      {"C:\\KEYS\\キー 設定.SET", "\"C:\\KEYS\\キー 設定.SET\""},
  };
  for (const auto& c : cases) EXPECT_EQ(shell_word(c.path), c.word) << c.path;
}

// The Open dialog as the system's GetOpenFileNameA sees it: the one
// filter, the title, the size of the structure that Windows 95 and NT 4.0
// know; the file the user chose, or none.
std::string dialog_filter;
std::string dialog_title;
DWORD dialog_size = 0;
DWORD dialog_flags = 0;
const char* dialog_choice = nullptr;
BOOL WINAPI open_dialog(LPOPENFILENAMEA asked) {
  dialog_filter.clear();
  for (const char* p = asked->lpstrFilter; *p || p[1]; ++p) dialog_filter += *p ? *p : '|';
  dialog_title = asked->lpstrTitle;
  dialog_size = asked->lStructSize;
  dialog_flags = asked->Flags;
  if (!dialog_choice) return FALSE;  // Cancel
  lstrcpynA(asked->lpstrFile, dialog_choice, static_cast<int>(asked->nMaxFile));
  return TRUE;
}

TEST(Desktop, OpenDialogListsTheKindAndGivesTheChoice) {
  const OpenDialog dialog{"Choose", "Settings", "*.SET"};
  dialog_choice = "C:\\JUST\\MY KEYS.SET";
  EXPECT_EQ(chosen_file_with(open_dialog, dialog), "C:\\JUST\\MY KEYS.SET");
  EXPECT_EQ(dialog_filter, "Settings (*.SET)|*.SET");
  EXPECT_EQ(dialog_title, "Choose");
  EXPECT_EQ(dialog_size, static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400A));
  EXPECT_NE(dialog_flags & OFN_FILEMUSTEXIST, 0u);
  dialog_choice = nullptr;
  EXPECT_EQ(chosen_file_with(open_dialog, dialog), "");
  // A system without the dialog: none chosen.
  EXPECT_EQ(chosen_file_with(nullptr, dialog), "");
}

// ShellExecuteA answers above 32 for success, else an error.
INT_PTR shell_answer = 0;
std::string shell_file;
HINSTANCE WINAPI shell_execute(HWND, LPCSTR verb, LPCSTR file, LPCSTR, LPCSTR, INT) {
  shell_file = std::string(verb) + " " + file;
  return reinterpret_cast<HINSTANCE>(shell_answer);
}

TEST(Desktop, DocumentOpensWhereTheSystemSaysSo) {
  for (const INT_PTR answer : {INT_PTR{33}, INT_PTR{42}}) {
    shell_answer = answer;
    EXPECT_TRUE(open_document_with(shell_execute, "C:\\TEMBO\\MYKEYS.HTM"));
    EXPECT_EQ(shell_file, "open C:\\TEMBO\\MYKEYS.HTM");
  }
  for (const INT_PTR answer : {INT_PTR{0}, INT_PTR{2}, INT_PTR{31}, INT_PTR{32}}) {
    shell_answer = answer;
    EXPECT_FALSE(open_document_with(shell_execute, "C:\\TEMBO\\MYKEYS.HTM")) << answer;
  }
  EXPECT_FALSE(open_document_with(nullptr, "C:\\TEMBO\\MYKEYS.HTM"));
}

}  // namespace
}  // namespace tembo
