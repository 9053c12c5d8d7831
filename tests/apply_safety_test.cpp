// End-to-end: tembo-apply among other runs and other programs, under
// interrupts, links and permissions, and with definition texts that a
// person may have got wrong. It writes the settings file only when all is
// well, and then changes no byte that it need not change.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "apply_case.h"
#include "e2e_support.h"

namespace e2e {
namespace {

const std::string USAGE = said(
    "\nTEMBO-APPLY.EXE ver.2.10 ― ATOK9 for WINDOWS キー定義行置き換えツール\n\n"
    "  Usage: (1) TEMBO-APPLY [-n] 設定ファイルパス名(*.SET)  定義ファイルパス名(*.DEF)\n"
    "         (2) TEMBO-APPLY [-n] 設定ファイルパス名(*.SET)  キー定義行ファイルパス名\n"
    "         -n  変更点を表示するだけで、ファイルには書き込みません\n");

const std::string REFUSED =
    "\n指定できないキーがあります。"
    "設定ファイルは変更していません。\n";

// The change lines of the two edits that these tests make most.
const std::string CHANGE_40 = " 40:\t^H\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)\n";
const std::string CHANGE_41 = " 41:\t--\t--\t→\t^W\t--\t; １文字削除(カーソル位置)\n";

// A settings file whose operation 40 (position 0) has `first_group` (^H
// [BS]) and operation 41 (position 1) `second_group`; the others have no
// keys. The key line starts at byte 5, its digits at byte 10.
std::string settings_with(const std::string& first_group = "10080108",
                          const std::string& second_group = "ffffffff") {
  return "A=1\r\n" + key_line({{0, first_group}, {1, second_group}}) + "\r\nB=2\r\n";
}

// `settings` with the eight digits of key-line position `position` now `group`.
std::string with_group(std::string settings, int position, const std::string& group) {
  return settings.replace(10 + 8 * position, 8, group);
}

const std::string BEFORE = settings_with();
const std::string AFTER_40 = with_group(BEFORE, 0, "10110108");  // 40: ^Q [BS]
const std::string AFTER_41 = with_group(BEFORE, 1, "1017ffff");  // 41: ^W --

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}


class ApplySafety : public ApplyCase {
 protected:
  // What one case of a table left goes before the next.
  void remove_all_but(const std::string& kept) const {
    for (const std::string& name : names()) {
      if (name != kept) std::filesystem::remove_all(scratch.path() + "/" + name);
    }
  }
  // The names beside MY.SET, MY.BAK and MY.DEF: what a run left.
  std::vector<std::string> names_left_beside() const {
    std::vector<std::string> left = names();
    std::erase_if(left, [](const std::string& name) { return name == "MY.SET" || name == "MY.BAK" || name == "MY.DEF"; });
    return left;
  }
  int temporary_files() const {
    const std::vector<std::string> all = names();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const std::string& name) {
      return name.rfind(".tembo-", 0) == 0 || name.rfind(".tbnew-", 0) == 0 || name.rfind(".tbbak-", 0) == 0;
    }));
  }

  // A case of the interrupt tables: tembo-apply run on MY.SET and MY.DEF
  // (with -n for `dry_run`) under strace, held by `injection`, and sent
  // `signal_number` once the directory shows `there` and the run is in
  // system call `call`. `held` says whether it got there.
  struct HeldRun {
    bool held = false;
    Result result;
  };
  HeldRun interrupted(const std::string& injection, const std::function<bool()>& there, long call,
                      int signal_number, bool ignored, bool dry_run = false) {
    remove_all_but("MY.DEF");
    scratch.write("MY.SET", BEFORE);
    RunOptions options = UNDER_STRACE;
    options.default_interrupts = !ignored;
    options.ignored_interrupts = ignored;
    std::vector<std::string> arguments = {"MY.SET", "MY.DEF"};
    if (dry_run) arguments.insert(arguments.begin(), "-n");
    StartedRun run = start_program(apply_under_strace(injection, arguments), scratch.path(), options);
    const pid_t program = held_process(run, there, call);
    if (program > 0) kill(program, signal_number);
    return {program > 0, finish_run(run)};
  }

  // Finishes a started run of tembo-apply; a run that Wine failed to start
  // is made again, alone.
  Result finish_apply(StartedRun& run, const std::vector<std::string>& arguments) const {
    const Result result = finish_run(run);
    if (windows_host() && result.status == 1 && result.output.empty() && result.error.empty()) {
      return run_tembo_apply(arguments, scratch.path());
    }
    return result;
  }

  std::string success(const std::string& list, int count, const std::string& settings = "MY.SET",
                      const std::string& backup = "MY.BAK") const {
    return said("\n" + list + "\n" + std::to_string(count) + " 件のキー定義を変更しました。\n\n" +
               shown(settings) + " のキー定義行を置き換えました。（バックアップ: " + shown(backup) +
               "）\n");
  }
  std::string dry_report(const std::string& list, int count) const {
    return said("\n" + list + "\n" + std::to_string(count) +
               " 件のキー定義が変わります。（-n: 何も書き込んでいません）\n");
  }
  std::string unchanged(const std::string& settings = "MY.SET") const {
    return said("\n" + shown(settings) + " のキー定義は変わりません。何も書き込んでいません。\n");
  }

};

// ------------------------------------------------------------ one at a time

TEST_F(ApplySafety, SimultaneousRunsOnOneFileBothTakeEffect) {
  scratch.write("A.DEF", "40: ^Q [BS]\r\n");
  scratch.write("B.DEF", "41: ^W --\r\n");
  const std::string both = with_group(AFTER_40, 1, "1017ffff");
  // Each run is slower under a wrapper, and the pairs overlap all the same.
  const int pairs = std::getenv("TEMBO_WRAPPER") ? 5 : 30;
  for (int pair = 0; pair < pairs; ++pair) {
    SCOPED_TRACE("pair " + std::to_string(pair));
    scratch.write("MY.SET", BEFORE);
    std::filesystem::remove(scratch.path() + "/MY.BAK");
    StartedRun first = start_tembo_apply({"MY.SET", "A.DEF"}, scratch.path());
    StartedRun second = start_tembo_apply({"MY.SET", "B.DEF"}, scratch.path());
    const Result a = finish_apply(first, {"MY.SET", "A.DEF"});
    const Result b = finish_apply(second, {"MY.SET", "B.DEF"});
    EXPECT_EQ(a.status, 0) << said_text(a.error);
    EXPECT_EQ(b.status, 0) << said_text(b.error);
    EXPECT_EQ(a.error, success(CHANGE_40, 1));
    EXPECT_EQ(b.error, success(CHANGE_41, 1));
    ASSERT_TRUE(file("MY.SET") == both);
    // The backup is the file as the later run read it.
    const std::string backup = file("MY.BAK");
    EXPECT_TRUE(backup == AFTER_40 || backup == AFTER_41);
    ASSERT_EQ(names(), (std::vector<std::string>{"A.DEF", "B.DEF", "MY.BAK", "MY.SET"}));
  }
}

TEST_F(ApplySafety, LeftOverLockFileStopsRealAndDryRunsAfterAWait) {
  scratch.write("MY.SET", BEFORE);
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  scratch.write("MY.LCK", "");
  // The lock's extension follows the settings file's case: my.lck for my.set.
  // A run killed outright left a copy there too.
  std::filesystem::create_directory(scratch.path() + "/low");
  scratch.write("low/my.set", BEFORE);
  scratch.write("low/MY.DEF", "40: ^Q [BS]\r\n");
  scratch.write("low/my.lck", "");
  const std::string copy = windows_host() ? "low/tmb1A2B.TMP" : "low/.tembo-a1B2c3";
  scratch.write(copy, BEFORE);
  const std::vector<std::string> names_before = names();
  const std::vector<std::string> low_before = names("low");
  struct Case {
    std::vector<std::string> arguments;
    std::string settings, lock;
    bool copy_left = false;
  };
  const std::vector<Case> cases = {{{"MY.SET", "MY.DEF"}, "MY.SET", "MY.LCK"},
                                   {{"-n", "MY.SET", "MY.DEF"}, "MY.SET", "MY.LCK"},
                                   {{"low/my.set", "low/MY.DEF"}, "low/my.set", "low/my.lck", true}};

  // All at once, so that the test waits once; each one's end is seen as
  // it comes, without taking it from the system before its turn.
  const auto start = std::chrono::steady_clock::now();
  std::vector<StartedRun> runs;
  for (const Case& c : cases) runs.push_back(start_tembo_apply(c.arguments, scratch.path()));
  std::vector<double> seconds(runs.size(), -1);
  ASSERT_TRUE(wait_until([&] {
    for (std::size_t i = 0; i < runs.size(); ++i) {
      siginfo_t ended{};
      if (seconds[i] < 0 && waitid(P_PID, runs[i].pid, &ended, WEXITED | WNOHANG | WNOWAIT) == 0 &&
          ended.si_pid != 0) {
        seconds[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      }
    }
    return std::find(seconds.begin(), seconds.end(), -1) == seconds.end();
  }));
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].arguments[0]);
    const Result result = finish_apply(runs[i], cases[i].arguments);
    EXPECT_GE(seconds[i], 4.5);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.output, "");
    // Each left file is named as the file system spells it.
    const std::string start = "\n" + shown(cases[i].settings) +
                              " は別の tembo-apply が書き換えています。終わってから、もう一度実行してください。"
                              "実行中のものがなければ、";
    EXPECT_EQ(result.error,
              said(cases[i].copy_left
                      ? start + spelled(cases[i].lock) +
                            " は途中で終わった実行が残したものです。削除してから、もう一度実行してください。"
                            "次のファイルもその実行が残したもので、前のバックアップなど、ほかにない内容のこともあるので、"
                            "削除しないでください。次の実行が、元の名前に戻せるものは戻し、同じ内容がほかにあるものは"
                            "削除し、残りはそれが何かを示します。\n  " +
                            spelled(copy) + "\n設定ファイルは変更していません。\n"
                      : start + spelled(cases[i].lock) + " を削除してください。設定ファイルは変更していません。\n"));
  }
  EXPECT_EQ(names(), names_before);
  EXPECT_TRUE(file("MY.SET") == BEFORE);
  EXPECT_EQ(names("low"), low_before);
  EXPECT_TRUE(file("low/my.set") == BEFORE);
}

// What a run killed midway left: under the lock the next run puts back
// what is certain and removes what another file holds, and names the
// only copy of a version with the command that keeps it, writing nothing.
TEST_F(ApplySafety, FilesThatARunLeftMidwayArePutBackRemovedOrNamed) {
  const bool windows = windows_host();
  const std::string stash = windows ? "tbk1A2B.TMP" : ".tbbak-a1B2c3";
  const std::string copy = windows ? "tmb3C4D.TMP" : ".tembo-c3D4e5";
  const std::string fresh = windows ? "tmn5E6F.TMP" : ".tbnew-e5F6g7";
  const std::string EARLIER = "an earlier backup\r\n";
  const std::string settled = "\n途中で終わった実行が残したファイルを片付けました。\n";
  const std::string put_back = "  " + shown(stash) + " を前のバックアップとして " + shown("MY.BAK") + " に戻しました。\n";
  const std::string new_removed = "  " + shown(fresh) + " を削除しました（書き込まれなかった新しい内容）。\n";
  const std::string copy_removed = "  " + shown(copy) + " を削除しました（" + shown("MY.SET") + " と同じ内容）。\n";
  const std::string unchanged = "\n" + shown("MY.SET") + " のキー定義は変わりません。何も書き込んでいません。\n";
  using Files = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* state;
    Files before;
    std::string error;
    Files after;
  } cases[] = {
      {"the older backup moved aside, before the copy took its name",
       {{"MY.SET", BEFORE}, {stash, EARLIER}, {copy, BEFORE}, {fresh, AFTER_40.substr(0, 40)}},
       // In the order of the names.
       settled + put_back + (windows ? copy_removed + new_removed : new_removed + copy_removed) + unchanged,
       {{"MY.BAK", EARLIER}, {"MY.SET", BEFORE}}},
      {"the copy made the backup, the settings file not yet replaced",
       {{"MY.SET", BEFORE}, {"MY.BAK", BEFORE}, {stash, EARLIER}, {fresh, AFTER_40}},
       settled + put_back + new_removed + unchanged,
       {{"MY.BAK", EARLIER}, {"MY.SET", BEFORE}}},
      {"the settings file moved aside, the new content not yet under its name",
       {{"MY.BAK", BEFORE}, {stash, EARLIER}, {copy, BEFORE}, {fresh, AFTER_40}},
       settled + "  " + shown(copy) + " を元の設定ファイルとして " + shown("MY.SET") + " に戻しました。\n" + put_back +
           new_removed + unchanged,
       {{"MY.BAK", EARLIER}, {"MY.SET", BEFORE}}},
      {"a copy broken off, an empty name made for the older backup",
       {{"MY.SET", BEFORE}, {"MY.BAK", EARLIER}, {copy, BEFORE.substr(0, 100)}, {stash, ""}},
       settled + "  " + shown(stash) + " を削除しました（" + shown("MY.SET") + " の途中までの写し）。\n  " +
           shown(copy) + " を削除しました（" + shown("MY.SET") + " の途中までの写し）。\n" + unchanged,
       {{"MY.BAK", EARLIER}, {"MY.SET", BEFORE}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    remove_all_but("");
    for (const auto& [name, bytes] : c.before) scratch.write(name, bytes);
    scratch.write("N.DEF", "; nothing changes\r\n");
    const Result result = run_tembo_apply({"MY.SET", "N.DEF"}, scratch.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, said(c.error));
    std::vector<std::string> expected_names = {"N.DEF"};
    for (const auto& [name, bytes] : c.after) {
      expected_names.push_back(name);
      EXPECT_TRUE(file(name) == bytes) << name;
    }
    std::sort(expected_names.begin(), expected_names.end());
    EXPECT_EQ(names(), expected_names);
  }

  // Replaced, the older backup not yet removed: the backup holds the
  // settings file as it was, so the older one cannot go back there.
  remove_all_but("");
  scratch.write("MY.SET", AFTER_40);
  scratch.write("MY.BAK", BEFORE);
  scratch.write(stash, EARLIER);
  scratch.write("MY.B01", "a name taken\r\n");
  scratch.write("N.DEF", "; nothing changes\r\n");
  const std::string command = (windows ? "MOVE " : "mv ") + spelled(stash) + " " + spelled("MY.B02");
  expect_refused({"MY.SET", "N.DEF"}, 255,
                 said("\n" + shown("MY.SET") +
                     " を置き換える実行が途中で終わり、次のファイルが残っています。どれも、ほかのファイルにない内容なので、"
                     "削除しないでください。それぞれ示すとおりにしてから、もう一度実行してください。\n  " +
                     shown(stash) + " は、今の " + shown("MY.BAK") + " より前のバックアップです。" + shown("MY.BAK") +
                     " には別の内容があるので、そこへは戻せません。残すには: " + command +
                     "\n設定ファイルは変更していません。\n"));
  // As the user follows it.
  if (windows) {
    std::filesystem::rename(scratch.path() + "/" + stash, scratch.path() + "/MY.B02");
  } else {
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  const Result again = run_tembo_apply({"MY.SET", "N.DEF"}, scratch.path());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.error, said(unchanged));
  EXPECT_TRUE(file("MY.B02") == EARLIER);
  EXPECT_TRUE(file("MY.BAK") == BEFORE);
  EXPECT_TRUE(file("MY.SET") == AFTER_40);
}

// --------------------------------------------- the file changed meanwhile

// The settings file is compared by its bytes: a write that leaves size and
// times as they were is seen, and a new file of the same bytes is no change.
TEST_F(ApplySafety, SettingsFileChangedUnnoticeablyDuringTheRunIsNotReplaced) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string path = scratch.path() + "/MY.SET";
  // Another program's work; what the settings file then holds.
  const struct {
    const char* name;
    std::function<std::string(const struct stat&)> change;
  } cases[] = {
      {"rewritten in place, size and modification time as they were",
       [&](const struct stat& as_read) {
         const int fd = open(path.c_str(), O_WRONLY);
         const std::string edited = BEFORE.substr(0, BEFORE.size() - 3) + "3\r\n";  // B=3
         EXPECT_EQ(pwrite(fd, edited.data(), edited.size(), 0), static_cast<ssize_t>(edited.size()));
         const struct timespec times[2] = {{0, UTIME_OMIT}, as_read.st_mtim};
         EXPECT_EQ(futimens(fd, times), 0);
         close(fd);
         return edited;
       }},
      {"replaced by a copy of the same bytes and modification time (no change)",
       [&](const struct stat& as_read) {
         const std::string copy = scratch.write("COPY.TMP", BEFORE);
         const struct timespec times[2] = {as_read.st_atim, as_read.st_mtim};
         EXPECT_EQ(utimensat(AT_FDCWD, copy.c_str(), times, 0), 0);
         EXPECT_EQ(rename(copy.c_str(), path.c_str()), 0);
         return BEFORE;
       }},
  };
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_all_but("MY.DEF");
    scratch.write("MY.SET", BEFORE);
    struct stat as_read;
    ASSERT_EQ(stat(path.c_str(), &as_read), 0);
    // The new file's flush (the second fsync) waits half a second: the
    // change comes while the copy and the new file both exist.
    StartedRun run = start_program(apply_under_strace("fsync:delay_exit=500000:when=2", {"MY.SET", "MY.DEF"}),
                                   scratch.path(), UNDER_STRACE);
    const bool in_time = wait_until([&] { return temporary_files() == 2; });
    const std::string left = c.change(as_read);
    struct stat changed;
    ASSERT_EQ(stat(path.c_str(), &changed), 0);
    const Result result = finish_run(run);
    ASSERT_TRUE(in_time);
    if (left == BEFORE) {
      EXPECT_EQ(result.status, 0) << said_text(result.error);
      EXPECT_TRUE(file("MY.SET") == AFTER_40);
      EXPECT_TRUE(file("MY.BAK") == BEFORE);
      continue;
    }
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.error, said("\n" + shown("MY.SET") +
                                " は読み込んだ後で変更されています。設定ファイルは変更していません。\n"));
    EXPECT_TRUE(file("MY.SET") == left);
    struct stat now;
    ASSERT_EQ(stat(path.c_str(), &now), 0);
    EXPECT_EQ(now.st_ino, changed.st_ino);  // the other program's file, not a new one
    EXPECT_EQ(names(), (std::vector<std::string>{"MY.DEF", "MY.SET"}));
  }
}

// Another program writes the settings file after it was read and before
// it is copied (the run held in its look at the free space): the copy must
// hold the key line that was read, where it was read, or the new key line
// would land on other bytes.
TEST_F(ApplySafety, SettingsFileChangedBeforeTheCopyIsNotReplaced) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* name;
    std::string written;
  } cases[] = {
      {"a line put in before the key line", "A=1\r\nC=3\r\n" + BEFORE.substr(5)},
      {"the key line changed where it stands", AFTER_41},
  };
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_all_but("MY.DEF");
    scratch.write("MY.SET", BEFORE);
    StartedRun run = start_program(apply_under_strace("statfs:delay_exit=1500000:when=1", {"MY.SET", "MY.DEF"}),
                                   scratch.path(), UNDER_STRACE);
    const pid_t program = held_process(run, [] { return true; }, SYS_statfs);
    if (program > 0) scratch.write("MY.SET", c.written);
    const Result result = finish_run(run);
    ASSERT_GT(program, 0);
    EXPECT_EQ(result.status, 255) << said_text(result.error);
    EXPECT_EQ(result.error, said("\n" + shown("MY.SET") +
                                " は読み込んだ後で変更されています。設定ファイルは変更していません。\n"));
    EXPECT_TRUE(file("MY.SET") == c.written);
    EXPECT_EQ(names(), (std::vector<std::string>{"MY.DEF", "MY.SET"}));
  }
}

TEST_F(ApplySafety, FailedRenameKeepsTheOlderBackup) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  // With an older backup, three renames: the older backup aside, the copy
  // of the settings file to the backup's name, the new file to the
  // settings file's name.
  const std::string backup_failed = said("\nバックアップファイル " + shown("MY.BAK") +
                                        " を作成できません。設定ファイルは変更していません。\n");
  const struct {
    int rename;
    std::string error;
  } cases[] = {
      {1, backup_failed},
      {2, backup_failed},
      {3, said("\n" + shown("MY.SET") + " を置き換えられません。設定ファイルは変更していません。\n")},
  };
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE("rename " + std::to_string(c.rename));
    remove_all_but("MY.DEF");
    scratch.write("MY.SET", BEFORE);
    scratch.write("MY.BAK", "an earlier backup\r\n");
    const Result result = run_program(
        apply_under_strace("rename,renameat,renameat2:error=EPERM:when=" + std::to_string(c.rename),
               {"MY.SET", "MY.DEF"}),
        scratch.path(), UNDER_STRACE);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.error, c.error);
    EXPECT_TRUE(file("MY.SET") == BEFORE);
    EXPECT_EQ(file("MY.BAK"), "an earlier backup\r\n");
    EXPECT_EQ(names(), (std::vector<std::string>{"MY.BAK", "MY.DEF", "MY.SET"}));
  }
}

// A removal that fails once the run is done (the disk went away) leaves
// the run's status as what it did, and names the file left: else the lock
// left would stop the next run without a word. With an older backup, a run
// that replaces removes three names: the older backup under its moment's
// name (no other file holds it: not offered for deletion), the copy (by
// then the backup, so gone already) and the lock (which may be deleted); a
// run that changes nothing, the lock alone.
TEST_F(ApplySafety, FileThatCannotBeRemovedAfterTheRunIsNamed) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* keys;
    int unlink;
    std::string settings;  // MY.SET afterwards
    std::string report;
    bool older_backup;  // the file left is the older backup
  } cases[] = {
      {"40: ^Q [BS]\r\n", 1, AFTER_40, success(CHANGE_40, 1), true},
      {"40: ^Q [BS]\r\n", 3, AFTER_40, success(CHANGE_40, 1), false},
      {"40: ^H [BS]\r\n", 1, BEFORE, unchanged(), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " unlink " + std::to_string(c.unlink));
    remove_all_but("");
    scratch.write("MY.SET", BEFORE);
    scratch.write("MY.BAK", "an earlier backup\r\n");
    scratch.write("MY.DEF", c.keys);
    const Result result =
        run_program(apply_under_strace("unlink:error=EIO:when=" + std::to_string(c.unlink), {"MY.SET", "MY.DEF"}),
                    scratch.path(), UNDER_STRACE);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(file("MY.SET") == c.settings);
    const std::vector<std::string> left = names_left_beside();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(result.error,
              c.report + said(c.older_backup ? "\nバックアップのさらに前の内容が " + shown(left.front()) +
                                                   " に残りました。ほかにない内容です。次の実行が、残しておく名前を示します。\n"
                                             : "\nこの実行が作った次のファイルを削除できませんでした。"
                                               "実行は終わっているので、削除してかまいません。\n  " +
                                                   shown(left.front()) + "\n"));
    if (c.older_backup) {
      EXPECT_EQ(file(left.front()), "an earlier backup\r\n");
    }
  }
}

// What a dry run wrote to see that its files fit holds nothing: left by a
// removal that failed, the next run removes it as such, not as the only
// copy of a version to keep.
TEST_F(ApplySafety, CheckFileThatADryRunLeftIsRemovedByTheNextRun) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  scratch.write("MY.SET", BEFORE);
  scratch.write("MY.BAK", "an earlier backup\r\n");
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  // The copy's name, the third to go.
  const Result dry = run_program(apply_under_strace("unlink:error=EIO:when=3", {"-n", "MY.SET", "MY.DEF"}),
                                 scratch.path(), UNDER_STRACE);
  EXPECT_EQ(dry.status, 0);
  const std::vector<std::string> left = names_left_beside();
  ASSERT_EQ(left.size(), 1u);
  ASSERT_EQ(left.front().rfind(".tembo-", 0), 0u) << left.front();
  const Result next = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
  EXPECT_EQ(next.status, 0) << said_text(next.error);
  EXPECT_EQ(next.error.find(said("\n途中で終わった実行が残したファイルを片付けました。\n  " + shown(left.front()) +
                                 " を削除しました（確かめるために作られた、中身のないファイル）。\n")),
            0u)
      << said_text(next.error);
  EXPECT_TRUE(file("MY.SET") == AFTER_40);
  EXPECT_EQ(names_left_beside(), std::vector<std::string>{});
}

// A replacement whose renames fail from its second on (the disk went
// away) cannot put the older backup back under its name: the run names
// where it waits, the only copy of that version, and the next run puts it
// back. From the third on, the backup already holds the copy.
TEST_F(ApplySafety, ReplacementThatCannotPutTheOlderBackupBackNamesIt) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    int rename;  // the first rename that fails
    const char* refusal;
  } cases[] = {
      {2, "\nバックアップファイル {B} を作成できません。設定ファイルは変更していません。\n"},
      {3, "\n{S} を置き換えられません。設定ファイルは変更していません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rename);
    remove_all_but("");
    scratch.write("MY.SET", BEFORE);
    scratch.write("MY.BAK", "an earlier backup\r\n");
    scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
    const Result result = run_program(
        apply_under_strace("rename:error=EIO:when=" + std::to_string(c.rename) + "+", {"MY.SET", "MY.DEF"}),
        scratch.path(), UNDER_STRACE);
    EXPECT_EQ(result.status, 255);
    EXPECT_TRUE(file("MY.SET") == BEFORE);
    const std::vector<std::string> left = names_left_beside();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(file(left.front()), "an earlier backup\r\n");
    std::string refusal = c.refusal;
    refusal.replace(refusal.find('{'), 3, refusal.find("{B}") != std::string::npos ? shown("MY.BAK") : shown("MY.SET"));
    EXPECT_EQ(result.error, said(refusal + "\nバックアップのさらに前の内容が " + shown(left.front()) +
                                 " に残りました。ほかにない内容です。次の実行が、残しておく名前を示します。\n"));
    // The next run puts it back.
    const Result next = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
    EXPECT_EQ(next.status, 0) << said_text(next.error);
    EXPECT_TRUE(file("MY.SET") == AFTER_40);
    EXPECT_EQ(file("MY.BAK"), BEFORE);
  }
}

// A dry run makes names to check, and removes them: one that the disk
// will not remove (the lock, which would stop the next run) is named, as a
// real run names its own.
TEST_F(ApplySafety, DryRunNamesWhatItCouldNotRemove) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  scratch.write("MY.SET", BEFORE);
  scratch.write("MY.BAK", "an earlier backup\r\n");
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  // Its names go the latest first: the older backup's, the new file's, the
  // copy's, then the lock.
  for (const int unlink : {3, 4}) {
    SCOPED_TRACE(unlink);
    const Result result = run_program(
        apply_under_strace("unlink:error=EIO:when=" + std::to_string(unlink), {"-n", "MY.SET", "MY.DEF"}),
        scratch.path(), UNDER_STRACE);
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(file("MY.SET") == BEFORE);
    EXPECT_EQ(file("MY.BAK"), "an earlier backup\r\n");
    const std::vector<std::string> left = names_left_beside();
    ASSERT_EQ(left.size(), 1u);
    if (unlink == 4) {
      EXPECT_EQ(left.front(), "MY.LCK");
    }
    EXPECT_NE(result.error.find(said("\nこの実行が作った次のファイルを削除できませんでした。"
                                     "実行は終わっているので、削除してかまいません。\n  " +
                                     shown(left.front()) + "\n")),
              std::string::npos)
        << said_text(result.error);
    std::filesystem::remove(scratch.path() + "/" + left.front());
  }
}

TEST_F(ApplySafety, RefusesALinkToAFileWithTheBackupsName) {
  if (windows_host()) GTEST_SKIP() << "POSIX symbolic links";
  const std::string real = scratch.path() + "/real";
  std::filesystem::create_directory(real);
  scratch.write("real/OLD.BAK", BEFORE);
  ASSERT_EQ(symlink("real/OLD.BAK", (scratch.path() + "/MY.SET").c_str()), 0);
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  const std::string target = own_name(std::filesystem::canonical(real).string()) + "/OLD.BAK";
  // The file written must be named as a settings file too.
  expect_refused({"MY.SET", "MY.DEF"}, 255,
                 said("\n" + shown("MY.SET") + " が指すファイル " + target +
                     " は設定ファイル（*.SET）ではありません。設定ファイルは変更していません。\n"));
  EXPECT_TRUE(file("real/OLD.BAK") == BEFORE);
  EXPECT_EQ(names("real"), std::vector<std::string>{"OLD.BAK"});
  // A link to a settings file whose own name lacks .SET (another file's
  // backup name would be taken), and a backup that is the settings file
  // under a second name.
  scratch.write("real/MY.SET1", BEFORE);
  scratch.write("real/MY.BAK", "the backup of real/MY.SET");
  ASSERT_EQ(symlink("real/MY.SET1", (scratch.path() + "/LINK.SET").c_str()), 0);
  expect_refused({"LINK.SET", "MY.DEF"}, 255,
                 said("\n" + shown("LINK.SET") + " が指すファイル " +
                     own_name(std::filesystem::canonical(real).string()) +
                     "/MY.SET1 は設定ファイル（*.SET）ではありません。設定ファイルは変更していません。\n"));
  EXPECT_EQ(file("real/MY.BAK"), "the backup of real/MY.SET");
  scratch.write("TWO.SET", BEFORE);
  ASSERT_EQ(link((scratch.path() + "/TWO.SET").c_str(), (scratch.path() + "/TWO.BAK").c_str()), 0);
  expect_refused({"TWO.SET", "MY.DEF"}, 255, said("\n" + shown("TWO.SET") + " はバックアップファイルと同じ名前です。\n"));
}

// ------------------------------------------------------- definition texts

TEST_F(ApplySafety, RefusesDefinitionLinesThatNameNoOperation) {
  scratch.write("MY.SET", BEFORE);
  const std::string head = "\nキー定義として読めない行があります。設定ファイルは変更していません。\n";
  const std::string number = "  （機能番号は半角数字の 1～224 で書いてください）\n";
  const std::string after_keys = "  （第２キーの後ろに書けるのは ; で始まるコメントだけです）\n";
  const std::string lone_cr = "  （改行が CR だけです。改行は CR LF にしてください）\n";
  const std::string too_long = "  （１行が改行を除いて 510 バイトを超えています）\n";
  const std::string no_notation = "  （定義テキストに書けないキーコードです）\n";
  const std::string where = shown("MY.DEF");
  const auto at = [&](int line) { return where + " (" + std::to_string(line) + ") : "; };
  // A comment line of 600 bytes whose second 511-byte piece reads as a
  // line that names operation 40.
  const std::string comment = ";" + std::string(510, 'x');
  const std::string long_line = comment + std::string(78, ' ') + "40: ^Q [BS]";
  ASSERT_EQ(long_line.size(), 600u);
  const struct {
    std::string text;   // UTF-8, written in code page 932
    std::string error;  // UTF-8, as tembo writes it
  } cases[] = {
      {"４０: ^Q [BS]\r\n", head + at(1) + "４０: ^Q [BS]\n" + number},
      {"key 40: ^Q [BS]\r\n", head + at(1) + "key 40: ^Q [BS]\n" + number},
      {"0: ^A ^B\r\n", head + at(1) + "0: ^A ^B\n" + number},
      {"abc: ^A ^B", head + at(1) + "abc: ^A ^B\n" + number},
      {"40: ^Q [BS] x\r\n", head + at(1) + "40: ^Q [BS] x\n" + after_keys},
      {"40: ^Q [BS]\r41: ^W --\r", head + at(1) + "40: ^Q [BS]\r41: ^W --\r\n" + lone_cr},
      {long_line + "\r\n", head + at(1) + comment + "\n" + too_long},
      // Every such line, in the order of the text; good lines do not count.
      {"; keys\r\nkey 40: ^Q [BS]\r\n41: ^W --\r\n42: ^A ^B x\r\n0: ^A ^B\r\n",
       head + at(2) + "key 40: ^Q [BS]\n" + number + at(4) + "42: ^A ^B x\n" + after_keys + at(5) +
           "0: ^A ^B\n" + number},
      // A new key whose code has no notation: it would not come back.
      {"40: \\\\[BS] [BS]\r\n", REFUSED + at(1) + "40: \\\\[BS] [BS]\n" + no_notation},
      {"40: ^^[BS] [BS]\r\n", REFUSED + at(1) + "40: ^^[BS] [BS]\n" + no_notation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    scratch.write("MY.DEF", cp932(c.text));
    expect_refused({"MY.SET", "MY.DEF"}, 255, said(c.error));
    // tembo reads them as it always has.
    EXPECT_EQ(run_tembo({"MY.DEF"}, scratch.path()).status, 0);
  }
  // A long line cut inside a double-byte character: shown up to the last
  // whole one, so that the message is code page 932 throughout.
  scratch.write("MY.DEF", cp932(comment.substr(0, 510) + "あいう\r\n"));
  expect_refused({"MY.SET", "MY.DEF"}, 255, said(head + at(1) + comment.substr(0, 510) + "\n" + too_long));
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MY.BAK"));
}

TEST_F(ApplySafety, TextsWithAByteOrderMarkReadAsTheSameText) {
  // As Notepad saves a text: in code page 932, UTF-8 with its mark, or
  // "Unicode" (UTF-16, either byte order). A Japanese comment, and a first
  // line of the longest that is read (510 bytes and its line end), which
  // the mark does not lengthen.
  const std::string first_line = ";" + std::string(509, 'x') + "\r\n";
  const std::string text = first_line + "40: ^Q [BS] ; １文字削除\r\n";
  scratch.write("PLAIN.DEF", cp932(text));
  const Result plain = run_tembo({"PLAIN.DEF"}, scratch.path());
  ASSERT_EQ(plain.status, 0) << said_text(plain.error);
  for (const std::string& bytes : {"\xEF\xBB\xBF" + cp932(text), "\xEF\xBB\xBF" + text, utf16(text), utf16(text, false)}) {
    SCOPED_TRACE(bytes.substr(0, 3));
    scratch.write("MY.DEF", bytes);
    const Result marked = run_tembo({"MY.DEF"}, scratch.path());
    EXPECT_EQ(marked.status, 0) << said_text(marked.error);
    EXPECT_EQ(marked.output, plain.output);
    scratch.write("MY.SET", BEFORE);
    const Result applied = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
    EXPECT_EQ(applied.status, 0);
    EXPECT_EQ(applied.error, success(CHANGE_40, 1));
    EXPECT_TRUE(file("MY.SET") == AFTER_40);
    std::filesystem::remove(scratch.path() + "/MY.BAK");
  }
  // A text of its mark alone is an empty text, as an empty file is.
  scratch.write("EMPTY.DEF", "");
  const Result empty = run_tembo({"EMPTY.DEF"}, scratch.path());
  for (const std::string& mark : {std::string("\xEF\xBB\xBF"), std::string("\xFF\xFE")}) {
    scratch.write("MY.DEF", mark);
    const Result marked = run_tembo({"MY.DEF"}, scratch.path());
    EXPECT_EQ(marked.status, 0) << said_text(marked.error);
    EXPECT_EQ(marked.output, empty.output);
  }
}

TEST_F(ApplySafety, CharacterWithoutCodePage932FormFailsOnlyWhereAKeyIsRead) {
  // An emoji, and a Korean letter, in a comment do no harm; in a key, its
  // line is refused, named by the character, and every other line is
  // checked as it would be without it.
  scratch.write("MY.SET", BEFORE);
  const std::string comments = "; 😀 한\r\n40: ^Q [BS] ; 😀 " + std::string(200, 'x') + "\r\n";
  for (const std::string& bytes : {utf16(comments), "\xEF\xBB\xBF" + comments}) {
    scratch.write("MY.DEF", bytes);
    const Result applied = run_tembo_apply({"-n", "MY.SET", "MY.DEF"}, scratch.path());
    EXPECT_EQ(applied.status, 0) << said_text(applied.error);
  }
  scratch.write("MY.DEF", utf16("41: 😀 --\r\n40: ^Q [BS] ; 😀\r\n42: ^A ^B x\r\n43: 한 --\r\n"));
  const std::string at = shown("MY.DEF");
  expect_refused({"MY.SET", "MY.DEF"}, 255,
                 said("\nキー定義として読めない行があります。設定ファイルは変更していません。\n" + at +
                     " (1) : 41: 〓 --\n"
                     "  （U+1F600 はシフト JIS（コードページ 932）にない文字です。キーの指定には使えません）\n" +
                     at + " (3) : 42: ^A ^B x\n  （第２キーの後ろに書けるのは ; で始まるコメントだけです）\n" + at +
                     " (4) : 43: 〓 --\n"
                     "  （U+D55C はシフト JIS（コードページ 932）にない文字です。キーの指定には使えません）\n"));
  EXPECT_TRUE(file("MY.SET") == BEFORE);
}

TEST_F(ApplySafety, TembosOwnTextKeepsOddCodesOnLinesLeftAlone) {
  // Operation 40's first key 2008, which tembo writes "H" (read back, 0008);
  // operation 41's first key 0040, which tembo writes as nothing.
  const std::string before = settings_with("20080108", "0040ffff");
  scratch.write("MY.SET", before);
  const Result text = run_tembo({"MY.SET"}, scratch.path());
  ASSERT_EQ(text.status, 0) << said_text(text.error);
  scratch.write("MY.DEF", text.output);
  const Result same = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
  EXPECT_EQ(same.status, 0);
  EXPECT_EQ(same.error, unchanged());
  EXPECT_EQ(names(), (std::vector<std::string>{"MY.DEF", "MY.SET"}));
  EXPECT_TRUE(file("MY.SET") == before);

  // The user edits the line of operation `number` to `line`.
  std::string edited = text.output;
  const auto edit = [&](const std::string& number, const std::string& line) {
    const std::size_t start = edited.find("\r\n" + number + ":\t");
    ASSERT_NE(start, std::string::npos);
    const std::size_t end = edited.find("\r\n", start + 2);
    edited.replace(start + 2, end - start - 2, line);
  };
  const auto apply = [&](int count) {
    scratch.write("MY.DEF", edited);
    const Result applied = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
    EXPECT_EQ(applied.status, 0) << said_text(applied.error);
    EXPECT_TRUE(ends_with(applied.error, said("\n" + std::to_string(count) + " 件のキー定義を変更しました。\n\n" +
                                             shown("MY.SET") + " のキー定義行を置き換えました。（バックアップ: " +
                                             shown("MY.BAK") + "）\n")));
  };
  // One other line: that operation alone changes.
  edit(" 42", " 42:\t^Q\t--");
  apply(1);
  const std::string after = with_group(before, 2, "1011ffff");
  EXPECT_EQ(file("MY.SET"), after);
  EXPECT_TRUE(file("MY.BAK") == before);
  // Operation 40's second key, its first left as tembo wrote it: 2008 stays.
  // The settings file was written since: the text is made anew from it.
  edited = run_tembo({"MY.SET"}, scratch.path()).output;
  edit(" 40", " 40:\tH\t^B");
  apply(1);
  EXPECT_EQ(file("MY.SET"), with_group(after, 0, "20081002"));
}

TEST_F(ApplySafety, ChangesOnlyTheDigitsOfTheChangedKey) {
  // Digits in capitals (the tag has no small letters); operation 40 has
  // ^J and no second key.
  const std::string before = "A=1\r\n" + upper(key_line({{0, "100affff"}})) + "\r\n";
  scratch.write("MY.SET", before);
  scratch.write("MY.DEF", "40: ^Z --\r\n");
  const Result result = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
  ASSERT_EQ(result.status, 0) << said_text(result.error);
  std::string after = before;
  after.replace(10, 4, "101a");
  EXPECT_EQ(file("MY.SET"), after);
}

// ---------------------------------------------------------------- options

TEST_F(ApplySafety, OptionsBeforeOrAfterTheNames) {
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  scratch.write("-n", AFTER_40.substr(5, 1797) + "\r\n");  // a key-line file named -n
  const std::string report = dry_report(CHANGE_40, 1);
  const struct {
    std::vector<std::string> arguments;
    int status;
    std::string output, error;
    bool applies;
  } cases[] = {
      {{"MY.SET", "MY.DEF", "-n"}, 0, report, "", false},
      {{"MY.SET", "-n", "MY.DEF"}, 0, report, "", false},
      {{"--", "MY.SET", "-n"}, 0, "", success(CHANGE_40, 1), true},
      {{"-n", "--", "MY.SET", "-n"}, 0, report, "", false},
      {{}, 0, "", USAGE, false},
      // Asked for: on standard output, so that `| less` shows it.
      {{"-h"}, 0, USAGE, "", false},
      {{"--help"}, 0, USAGE, "", false},
      {{"MY.SET", "MY.DEF", "-h"}, 0, USAGE, "", false},
      {{"-x", "MY.SET", "MY.DEF"}, 255, "", USAGE, false},
      {{"MY.SET", "MY.DEF", "--dry-run"}, 255, "", USAGE, false},
      {{"MY.SET"}, 255, "", USAGE, false},
      {{"-n", "MY.SET"}, 255, "", USAGE, false},
      {{"MY.SET", "MY.DEF", "-n", "X"}, 255, "", USAGE, false},
      {{"MY.SET", "MY.DEF", "MY.DEF"}, 255, "", USAGE, false},
  };
  for (const auto& c : cases) {
    std::string trace;
    for (const std::string& word : c.arguments) trace += word + " ";
    SCOPED_TRACE(trace);
    scratch.write("MY.SET", BEFORE);
    std::filesystem::remove(scratch.path() + "/MY.BAK");
    const Result result = run_tembo_apply(c.arguments, scratch.path());
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.error, c.error);
    EXPECT_TRUE(file("MY.SET") == (c.applies ? AFTER_40 : BEFORE));
    std::vector<std::string> expected_names = {"-n", "MY.DEF", "MY.SET"};
    if (c.applies) expected_names.insert(expected_names.begin() + 1, "MY.BAK");
    EXPECT_EQ(names(), expected_names);
  }
}

// ------------------------------------------------ what -n says is the truth

// Permissions bind only a user other than root; .ci/run runs the suite as
// one too. Root meets an immutable file instead. On Windows a file without
// write permission has the read-only attribute, which binds everyone.
TEST_F(ApplySafety, DryRunRefusesWhatTheRealRunWouldRefuse) {
  const bool posix = !windows_host();
  const bool root = posix && geteuid() == 0;
  scratch.write("MY.SET", BEFORE);
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  const std::string directory = scratch.path();
  const std::string settings = directory + "/MY.SET";
  const std::string backup = directory + "/MY.BAK";
  const std::string not_writable =
      said("\n" + shown("MY.SET") + " には書き込みが許可されていません。設定ファイルは変更していません。\n");
  struct Case {
    const char* name;
    std::function<bool()> make;  // false: not possible here
    std::function<void()> undo;
    std::string error;
  };
  std::vector<Case> cases = {
      {"the backup's name a directory's", [&] { return std::filesystem::create_directory(backup); },
       [&] { std::filesystem::remove(backup); },
       said("\nバックアップファイル " + shown("MY.BAK") + " を作成できません。設定ファイルは変更していません。\n")},
  };
  if (!root) {
    cases.push_back({"settings file without write permission", [&] { return chmod(settings.c_str(), 0444) == 0; },
                     [&] { chmod(settings.c_str(), 0644); }, not_writable});
  }
  if (posix && !root) {
    cases.push_back({"directory without write permission", [&] { return chmod(directory.c_str(), 0555) == 0; },
                     [&] { chmod(directory.c_str(), 0755); },
                     said("\n一時ファイルを作成できません。設定ファイルは変更していません。\n")});
  }
  const auto run_chattr = [settings](char sign) {
    const std::string command = "chattr " + std::string(1, sign) + "i '" + settings + "' 2> /dev/null";
    return std::system(command.c_str()) == 0;
  };
  bool immutable_possible = true;
  if (root) {
    cases.push_back({"settings file immutable", [&] { return immutable_possible = run_chattr('+'); },
                     [&] { run_chattr('-'); }, not_writable});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undone however the checks end.
    struct Undo {
      const std::function<void()>& undo;
      ~Undo() { undo(); }
    } undo{c.undo};
    if (!c.make()) continue;
    expect_refused({"-n", "MY.SET", "MY.DEF"}, 255, c.error);
    expect_refused({"MY.SET", "MY.DEF"}, 255, c.error);
  }
  if (posix && !root) {
    // Nothing to change: nothing is needed, and none of it is asked for.
    scratch.write("SAME.DEF", "40: ^H [BS]\r\n");
    chmod(directory.c_str(), 0555);
    const Result dry = run_tembo_apply({"-n", "MY.SET", "SAME.DEF"}, directory);
    const Result real = run_tembo_apply({"MY.SET", "SAME.DEF"}, directory);
    const std::vector<std::string> after = names();
    chmod(directory.c_str(), 0755);
    EXPECT_EQ(dry.status, 0);
    EXPECT_EQ(dry.output, unchanged());
    EXPECT_EQ(real.status, 0);
    EXPECT_EQ(real.error, unchanged());
    EXPECT_EQ(after, (std::vector<std::string>{"MY.DEF", "MY.SET", "SAME.DEF"}));
    EXPECT_TRUE(file("MY.SET") == BEFORE);
  }
  if (!immutable_possible) GTEST_SKIP() << "chattr +i fails on this file system";
}

// ------------------------------------------------------------- interrupts

TEST_F(ApplySafety, InterruptLeavesNothingBehind) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const auto temporary_file = [&] { return temporary_files() == 1; };
  const auto lock_file = [&] { return std::filesystem::exists(scratch.path() + "/MY.LCK"); };
  // Where the run is held, by a delayed return from a system call, and
  // when it is interrupted there.
  const struct {
    const char* when;
    std::string injection;
    std::function<bool()> there;  // what the directory shows by then
    long call;                    // the call that the run is in
    int signal_number;
    bool dry_run = false;
  } cases[] = {
      {"flushing the copy", "fsync:delay_exit=1000000:when=1", temporary_file, SYS_fsync, SIGINT},
      {"flushing the copy", "fsync:delay_exit=1000000:when=1", temporary_file, SYS_fsync, SIGTERM},
      {"flushing the copy", "fsync:delay_exit=1000000:when=1", temporary_file, SYS_fsync, SIGHUP},
      // Each open returns late; the interrupt comes as the file is made.
      {"making the lock", "openat:delay_exit=100000", lock_file, SYS_openat, SIGTERM},
      {"making the copy", "openat:delay_exit=100000", temporary_file, SYS_openat, SIGTERM},
      // A dry run makes the same names for a moment.
      {"a dry run making the lock", "openat:delay_exit=100000", lock_file, SYS_openat, SIGTERM, true},
      {"a dry run making the copy", "openat:delay_exit=100000", temporary_file, SYS_openat, SIGINT, true},
  };
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.when) + ", " + strsignal(c.signal_number));
    const auto [held, result] = interrupted(c.injection, c.there, c.call, c.signal_number, false, c.dry_run);
    ASSERT_TRUE(held);
    EXPECT_EQ(result.status, 1000 + c.signal_number);
    EXPECT_EQ(result.error, said("\n中断しました。設定ファイルは変更していません。\n"));
    EXPECT_TRUE(file("MY.SET") == BEFORE);
    EXPECT_EQ(names(), (std::vector<std::string>{"MY.DEF", "MY.SET"}));
  }
}

// A dry run makes the lock for a moment as a run takes it. A lock that
// another run takes after the dry run looked for one (made here while the
// dry run is held just after its look) is waited for, neither emptied nor
// removed, and the dry run goes on once it is gone.
TEST_F(ApplySafety, DryRunWaitsForALockTakenAfterItLooked) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string lock = scratch.path() + "/MY.LCK";
  scratch.write("MY.SET", BEFORE);
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  // The first statfs is the look for room beside the settings file, right
  // after the look for the lock.
  StartedRun run = start_program(apply_under_strace("statfs:delay_exit=1000000:when=1", {"-n", "MY.SET", "MY.DEF"}),
                                 scratch.path(), UNDER_STRACE);
  const pid_t program = held_process(run, [] { return true; }, SYS_statfs);
  bool waited = false;
  std::string lock_then;
  if (program > 0) {
    scratch.write("MY.LCK", "another run's");
    waited = wait_until([&] { return in_system_call(program, SYS_clock_nanosleep); });
    lock_then = read_file(lock);
    std::filesystem::remove(lock);
  }
  const Result result = finish_run(run);
  ASSERT_GT(program, 0) << said_text(result.error);
  EXPECT_TRUE(waited);
  EXPECT_EQ(lock_then, "another run's");
  EXPECT_EQ(result.status, 0) << said_text(result.error);
  EXPECT_NE(result.output.find(said("1 件のキー定義が変わります。")), std::string::npos) << said_text(result.output);
  EXPECT_TRUE(file("MY.SET") == BEFORE);
  EXPECT_EQ(names(), (std::vector<std::string>{"MY.DEF", "MY.SET"}));
}

// A run that replaces nothing removes its lock as it ends. An interrupt
// just then must not remove that name again: by then it may be the lock
// of the run that came next. The run is held once its lock is gone.
TEST_F(ApplySafety, InterruptAsTheLockGoesLeavesTheNextRunsLock) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string lock = scratch.path() + "/MY.LCK";
  scratch.write("MY.SET", BEFORE);
  scratch.write("MY.DEF", "40: ^H [BS]\r\n");  // the key it has
  RunOptions options = UNDER_STRACE;
  options.default_interrupts = true;
  StartedRun run = start_program(apply_under_strace("unlink:delay_exit=1000000:when=1", {"MY.SET", "MY.DEF"}),
                                 scratch.path(), options);
  const pid_t program = held_process(run, [] { return true; }, SYS_unlink);
  const bool gone = program > 0 && wait_until([&] { return !std::filesystem::exists(lock); });
  if (gone) {
    scratch.write("MY.LCK", "the next run's");
    kill(program, SIGTERM);
  }
  const Result result = finish_run(run);
  ASSERT_TRUE(gone);
  EXPECT_EQ(result.status, 1000 + SIGTERM);
  EXPECT_EQ(result.error, said("\n中断しました。設定ファイルは変更していません。\n"));
  EXPECT_EQ(read_file(lock), "the next run's");
  EXPECT_TRUE(file("MY.SET") == BEFORE);
}

// What the run does not obey: an interrupt that whoever started it ignores
// (nohup), and one that comes once the last check is made, which waits and
// is dropped: the replacement goes through.
TEST_F(ApplySafety, InterruptsThatTheRunDoesNotObey) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const auto temporary_file = [&] { return temporary_files() == 1; };
  const auto backup_made = [&] { return temporary_files() >= 1; };
  const struct {
    const char* when;
    std::string injection;
    std::function<bool()> there;
    long call;
    int signal_number;
    bool ignored;  // by whoever started the run
  } cases[] = {
      {"flushing the copy, ignored", "fsync:delay_exit=1000000:when=1", temporary_file, SYS_fsync, SIGINT, true},
      {"flushing the copy, ignored", "fsync:delay_exit=1000000:when=1", temporary_file, SYS_fsync, SIGTERM, true},
      {"flushing the copy, ignored", "fsync:delay_exit=1000000:when=1", temporary_file, SYS_fsync, SIGHUP, true},
      {"replacing", "rename:delay_exit=1000000:when=1", backup_made, SYS_rename, SIGTERM, false},
      {"replacing", "rename:delay_exit=1000000:when=1", backup_made, SYS_rename, SIGINT, false},
  };
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.when) + ", " + strsignal(c.signal_number));
    const auto [held, result] = interrupted(c.injection, c.there, c.call, c.signal_number, c.ignored);
    ASSERT_TRUE(held);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, success(CHANGE_40, 1));
    EXPECT_TRUE(file("MY.SET") == AFTER_40);
    EXPECT_EQ(names(), (std::vector<std::string>{"MY.BAK", "MY.DEF", "MY.SET"}));
  }
}

// Ctrl-C on Windows while the copy of the settings file is flushed: the
// console's handler removes the copy, still open, and the run ends as
// interrupted. Wine passes a SIGINT to a program as Ctrl-C; the run is held
// in the flush under strace, long enough for Wine to start the console's
// thread on a busy machine (the run ends only when the hold does). Wine may
// fail a program whose console thread ends it while the main thread is held
// ("wine client error", status 1 or the program's): such a run is repeated.
class WindowsInterrupt : public ApplySafety {};

TEST_F(WindowsInterrupt, CtrlCLeavesNoCopyBehind) {
  const char* wrapper = std::getenv("TEMBO_WRAPPER");
  if (!windows_host() || !wrapper || std::string(wrapper) != "wine") GTEST_SKIP() << "the Windows build under Wine";
  if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << missing_tool("needs strace");
  constexpr long I386_FSYNC = 118;  // Wine's 32-bit programs make i386 system calls
  constexpr int STATUS_CONTROL_C_EXIT = 0xC000013A & 0xFF;  // as Wine reports it
  const auto copy_made = [&] {
    const std::vector<std::string> all = names();
    return std::any_of(all.begin(), all.end(), [](const std::string& name) {
      return upper(name).rfind("TMB", 0) == 0 && ends_with(upper(name), ".TMP");
    });
  };
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  scratch.write("MY.SET", BEFORE);
  const auto interrupted_in_the_flush = [&] {
    StartedRun run = start_program({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=fsync:delay_exit=8000000:when=1",
                                    "wine", tembo_apply_program(), "MY.SET", "MY.DEF"},
                                   scratch.path(), {.default_interrupts = true});
    const pid_t program = held_process(run, copy_made, I386_FSYNC);
    if (program > 0) kill(program, SIGINT);
    return std::pair{program, finish_run(run)};
  };
  auto [program, result] = interrupted_in_the_flush();
  for (int repeat = 0; repeat < 3 && program > 0 && failed_by_wine(result); ++repeat) {
    note_repeat_for_wine("tembo-apply interrupted in the flush");
    std::tie(program, result) = interrupted_in_the_flush();
  }
  ASSERT_GT(program, 0);
  EXPECT_EQ(result.status, STATUS_CONTROL_C_EXIT);
  EXPECT_EQ(result.error, said("\n中断しました。設定ファイルは変更していません。\n"));
  EXPECT_TRUE(file("MY.SET") == BEFORE);
  EXPECT_EQ(names(), (std::vector<std::string>{"MY.DEF", "MY.SET"}));
}

TEST_F(ApplySafety, StandardErrorThatNobodyReadsDoesNotStopTheRun) {
  if (windows_host()) GTEST_SKIP() << "POSIX pipes and SIGPIPE";
  scratch.write("MY.SET", BEFORE);
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  const Result result = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path(), {.stderr_closed_pipe = true});
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(file("MY.SET") == AFTER_40);
  EXPECT_TRUE(file("MY.BAK") == BEFORE);
  EXPECT_EQ(names(), (std::vector<std::string>{"MY.BAK", "MY.DEF", "MY.SET"}));
}

// ---------------------------------------------------- names of the files

TEST_F(ApplySafety, OtherHardLinksKeepTheOldKeysAndAreCounted) {
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  const std::string settings = scratch.path() + "/MY.SET";
  for (const int others : {1, 2}) {
    SCOPED_TRACE(others);
    std::filesystem::remove_all(scratch.path() + "/links");
    std::filesystem::create_directory(scratch.path() + "/links");
    scratch.write("MY.SET", BEFORE);
    for (int i = 0; i < others; ++i) {
      ASSERT_EQ(link(settings.c_str(), (scratch.path() + "/links/" + std::to_string(i)).c_str()), 0);
    }
    const Result result = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error,
              success(CHANGE_40, 1) + said("\n" + shown("MY.SET") + " には他の名前（ハードリンク）が " +
                                          std::to_string(others) +
                                          " 個あります。それらの名前では元のキー定義のままです。\n"));
    EXPECT_TRUE(file("MY.SET") == AFTER_40);
    for (int i = 0; i < others; ++i) EXPECT_TRUE(file("links/" + std::to_string(i)) == BEFORE);
  }
}

TEST_F(ApplySafety, BackupExtensionFollowsTheCaseOfTheSettingsFiles) {
  // Each in a directory of its own: names that differ only in case are one
  // name on Windows. An older backup is replaced under its own name.
  const struct {
    std::string settings, backup;
  } cases[] = {{"my.set", "my.bak"}, {"MY.SET", "MY.BAK"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.settings);
    const std::string directory = c.settings.substr(0, 2);
    std::filesystem::create_directory(scratch.path() + "/" + directory);
    scratch.write(directory + "/MY.DEF", "40: ^Q [BS]\r\n");
    scratch.write(directory + "/" + c.settings, BEFORE);
    scratch.write(directory + "/" + c.backup, "an earlier backup\r\n");
    const Result result = run_tembo_apply({c.settings, "MY.DEF"}, scratch.path() + "/" + directory);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, success(CHANGE_40, 1, directory + "/" + c.settings, directory + "/" + c.backup));
    EXPECT_TRUE(file(directory + "/" + c.backup) == BEFORE);
    EXPECT_TRUE(file(directory + "/" + c.settings) == AFTER_40);
    std::vector<std::string> expected = {"MY.DEF", c.backup, c.settings};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names(directory), expected);
  }
}

// ------------------------------------- what -n says is what the run does

// Every check that a real run makes before writing, a dry run makes too,
// with the same words: the user's own read-only backup is kept, and a lock
// whose name something else has stops both alike.
TEST_F(ApplySafety, DryAndRealRunsRefuseAlike) {
  const std::string backup_command =
      windows_host() ? "ATTRIB -R \"" + spelled("MY.BAK") + "\"" : "chmod u+w " + spelled("MY.BAK");  // a scratch path needs no quotes
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::string error;
  } cases[] = {
      {"a read-only older backup",
       [&] {
         scratch.write("MY.BAK", "the user's own");
         std::filesystem::permissions(scratch.path() + "/MY.BAK", std::filesystem::perms::owner_read);
       },
       "\nバックアップファイル " + shown("MY.BAK") +
           " は読み取り専用です。残しておくなら、別の名前に変えてください。書き換えてよければ、" + backup_command +
           " で書き込みを許可してから、もう一度実行してください。設定ファイルは変更していません。\n"},
      {"a directory in the lock's place",
       [&] { std::filesystem::create_directory(scratch.path() + "/MY.LCK"); },
       "\n一時ファイルを作成できません。設定ファイルは変更していません。\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_all_but("");
    scratch.write("MY.SET", BEFORE);
    scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
    c.arrange();
    const std::string backup = file("MY.BAK");
    for (const bool dry_run : {true, false}) {
      std::vector<std::string> arguments = {"MY.SET", "MY.DEF"};
      if (dry_run) arguments.insert(arguments.begin(), "-n");
      const auto started = std::chrono::steady_clock::now();
      expect_refused(arguments, 255, said(c.error));
      EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3)) << "waited for a lock";
      EXPECT_TRUE(file("MY.BAK") == backup);
    }
    std::filesystem::permissions(scratch.path(), std::filesystem::perms::owner_all);
    if (std::filesystem::exists(scratch.path() + "/MY.BAK")) {
      std::filesystem::permissions(scratch.path() + "/MY.BAK", std::filesystem::perms::owner_all);
    }
  }
}

// A whole text that tembo wrote comes back after the settings file was
// written: applied as it stands, it could undo that change, so it is
// refused, whatever file or folder its header names, wherever the header
// stands and in either code page. A text without the header is the user's
// word as it stands.
TEST_F(ApplySafety, WholeTextWrittenBeforeTheFileChangedIsRefused) {
  const std::string text_time = "124-03-01 12:00:00";
  const std::string file_time = "124-03-01 12:00:04";
  const std::time_t written = 1709294400;  // 2024-03-01 12:00:00 UTC
  // The text with `header` (a path; empty: no header line) and any change
  // that the case makes to it.
  const auto with_header = [&](std::string text, const std::string& header) {
    const std::size_t end = text.find("\r\n") + 2;
    if (header.empty()) return text.erase(0, end);
    const std::size_t open = text.find(cp932("〔"));
    return text.replace(open, end - open, cp932("〔" + shown(header) + "  " + text_time + "〕\r\n"));
  };
  const struct {
    const char* name;
    std::string header;
    std::function<std::string(const std::string&)> change;
    std::time_t settings_written;
    bool refused;
  } cases[] = {
      {"the file written since", "MY.SET", nullptr, written + 4, true},
      {"the file as the text was written", "MY.SET", nullptr, written, false},
      {"the header spells its folder otherwise", "LINK/MY.SET", nullptr, written + 4, true},
      {"the header names another file", "OTHER.SET", nullptr, written + 4, true},
      {"a note above the header", "MY.SET", [](const std::string& text) { return "; my note\r\n" + text; },
       written + 4, true},
      {"text after the header", "MY.SET",
       [](const std::string& text) { return std::string(text).insert(text.find("\r\n"), cp932(" memo〔古い方〕")); },
       written + 4, true},
      {"a tab before the time, the title changed", "MY.SET",
       [&](const std::string& text) {
         std::string changed = text;
         changed.replace(changed.find("  " + text_time), 2, "\t");
         return changed.replace(changed.find("ATOK9Win"), 8, "ATOK9win");
       },
       written + 4, true},
      {"a bracketed note before it on its line", "MY.SET",
       [](const std::string& text) { return cp932("; 〔メモ〕 ") + text.substr(1); }, written + 4, true},
      {"a fresh header pasted above", "MY.SET",
       [&](const std::string& text) {
         return cp932(";■ ATOK9Win キー定義〔" + shown("MY.SET") + "  " + file_time + "〕\r\n") + text;
       },
       written + 4, true},
      {"the text in UTF-8, as an editor had it", "MY.SET", [](const std::string& text) { return utf8(text); },
       written + 4, true},
      {"the text in EUC-JP, as iconv made it", "MY.SET",
       [](const std::string& text) { return in_charset(utf8(text), "EUC-JP"); }, written + 4, true},
      {"no header", "", nullptr, written + 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    remove_all_but("");
    scratch.write("MY.SET", BEFORE);
    const Result text = run_tembo({"MY.SET"}, scratch.path());
    ASSERT_EQ(text.status, 0);
    std::string edited = with_header(text.output, c.header);
    edited.replace(edited.find(cp932(" 40:\t^H")), 7, cp932(" 40:\t^Q"));
    if (c.change) edited = c.change(edited);
    scratch.write("MY.DEF", edited);
    set_modification_time(scratch.path() + "/MY.SET", c.settings_written);
    if (!c.refused) {
      const Result result = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
      EXPECT_EQ(result.status, 0) << said_text(result.error);
      EXPECT_TRUE(file("MY.SET") == AFTER_40);
      continue;
    }
    for (const bool dry_run : {true, false}) {
      std::vector<std::string> arguments = {"MY.SET", "MY.DEF"};
      if (dry_run) arguments.insert(arguments.begin(), "-n");
      expect_refused(arguments, 255,
                     said("\n" + shown("MY.DEF") + " は " + shown(c.header) + " の " + text_time +
                         " の内容から作られたテキストですが、" + shown("MY.SET") + " の最終更新は " + file_time +
                         " で、これと違います。このまま書き込むと、テキストを作った後の変更を元に戻すことがあります。"
                         "今の内容から tembo で別の名前の定義ファイルを作り、編集をそこへ移してください。"
                         "それでもこのまま書き込むには、見出しの行（;■ ATOK9Win キー定義…）を削除してください。"
                         "設定ファイルは変更していません。\n"));
    }
  }
}

// A text that tembo-edit kept records the keys it was made from: the
// advice is the command that applies only what the user changed, never to
// delete the header, which would undo what was written since.
TEST_F(ApplySafety, OlderTextThatTemboEditKeptPointsToTemboEdit) {
  scratch.write("MY.SET", BEFORE);
  set_modification_time(scratch.path() + "/MY.SET", 1709618829);
  const Result text = run_tembo({"MY.SET"}, scratch.path());
  ASSERT_EQ(text.status, 0);
  std::string kept = text.output;
  kept.replace(kept.find(cp932(" 40:\t^H")), 7, cp932(" 40:\t^Q"));
  scratch.write("MY.DEF", kept + ";@BASE 1 0\r\n");
  set_modification_time(scratch.path() + "/MY.SET", 1709618829 + 4);
  const Result result = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.error.find(said("元に戻すことがあります。tembo-edit " + shown("MY.SET") + " " + shown("MY.DEF") +
                                  " なら、テキストで変えた行だけを書き込めます。設定ファイルは変更していません。")),
            std::string::npos)
      << said_text(result.error);
  EXPECT_EQ(result.error.find(said("見出しの行")), std::string::npos);
  EXPECT_EQ(file("MY.SET"), BEFORE);
}

// While a run replaces the settings file it may have no name for a moment
// (Windows 95, 98 and Me): a second run waits for the lock before it says
// that the file does not exist.
TEST_F(ApplySafety, MissingSettingsFileIsLookedForAgainAfterTheLock) {
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  scratch.write("MY.LCK", "");
  StartedRun run = start_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
  // Waiting: the lock is still there some time after the start.
  const auto started = std::chrono::steady_clock::now();
  const bool waits = wait_until([&] { return std::chrono::steady_clock::now() - started > std::chrono::seconds(1); });
  scratch.write("MY.SET", BEFORE);
  std::filesystem::remove(scratch.path() + "/MY.LCK");
  const Result result = finish_apply(run, {"MY.SET", "MY.DEF"});
  ASSERT_TRUE(waits);
  EXPECT_EQ(result.status, 0) << said_text(result.error);
  EXPECT_TRUE(file("MY.SET") == AFTER_40);
}

// The name may go at any moment while another run holds the lock, also
// just after a run has found the file there: every run waits its turn and
// finds the file at the end. Here the name comes and goes for a second.
TEST_F(ApplySafety, SettingsFileWhoseNameComesAndGoesIsWaitedFor) {
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  scratch.write("MY.SET", BEFORE);
  scratch.write("MY.LCK", "");
  const std::string settings = scratch.path() + "/MY.SET";
  const std::string away = scratch.path() + "/MY.AWAY";
  std::atomic<bool> stop = false;
  std::thread another_run([&] {
    while (!stop) {
      std::rename(settings.c_str(), away.c_str());
      std::rename(away.c_str(), settings.c_str());
    }
    std::filesystem::remove(scratch.path() + "/MY.LCK");
  });
  std::vector<StartedRun> runs;
  for (int run = 0; run < 8; ++run) {
    runs.push_back(start_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path()));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  stop = true;
  another_run.join();
  for (StartedRun& run : runs) {
    const Result result = finish_run(run);
    EXPECT_EQ(result.status, 0) << said_text(result.error);
  }
  EXPECT_TRUE(file("MY.SET") == AFTER_40);
}


// Another program replaces the settings file between the two looks that
// tell the file named as typed from the file that its full path leads to:
// the names lead to one file, looked at again, and the run goes on with
// the file that stands there now, a real run keeping the other's change.
// The run is held in its look at the name as typed, the call that spells
// it "MY.SET" among the calls on that file in a clean run's trace.
TEST_F(ApplySafety, SettingsFileReplacedBetweenTheLooksAtItsNamesIsNoOtherFile) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string settings = scratch.path() + "/MY.SET";
  const auto traced = [&](const std::vector<std::string>& arguments, const std::string& injection) {
    std::vector<std::string> command = {"strace", "-f", "--quiet=attach,personality,exit,path-resolution",
                                        "-o", scratch.path() + "/TRACE", "-P", "MY.SET", "-e", "trace=newfstatat"};
    if (!injection.empty()) command.insert(command.end(), {"-e", "inject=newfstatat:" + injection});
    command.push_back(tembo_apply_program());
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
  };
  const struct {
    std::vector<std::string> arguments;
    std::string output;
    std::string error;
    std::string left;  // MY.SET afterwards
  } cases[] = {
      {{"-n", "MY.SET", "MY.DEF"}, dry_report(CHANGE_40, 1), "", AFTER_41},
      {{"MY.SET", "MY.DEF"}, "", success(CHANGE_40, 1), with_group(AFTER_40, 1, "1017ffff")},
  };
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    remove_all_but("MY.DEF");
    scratch.write("MY.SET", BEFORE);
    ASSERT_EQ(run_program(traced(c.arguments, ""), scratch.path(), UNDER_STRACE).status, 0);
    int look = 0;
    bool found = false;
    std::istringstream trace(file("TRACE"));
    for (std::string call; !found && std::getline(trace, call);) {
      if (call.find("resumed>") != std::string::npos) continue;
      ++look;
      found = call.find(", \"MY.SET\"") != std::string::npos;
    }
    ASSERT_TRUE(found) << file("TRACE");
    remove_all_but("MY.DEF");
    scratch.write("MY.SET", BEFORE);
    StartedRun run = start_program(
        traced(c.arguments, "delay_enter=3000000:when=" + std::to_string(look)), scratch.path(), UNDER_STRACE);
    // Held there, not passing through another look.
    const pid_t program = held_process(run, [] { return true; }, SYS_newfstatat);
    const bool held = program > 0 && wait_until([&] {
      if (!in_system_call(program, SYS_newfstatat)) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      return in_system_call(program, SYS_newfstatat);
    });
    if (held) {
      const std::string replacement = scratch.write("MY.NEW", AFTER_41);
      std::rename(replacement.c_str(), settings.c_str());
    }
    const Result result = finish_run(run);
    ASSERT_TRUE(held);
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    EXPECT_EQ(result.output, c.output);
    EXPECT_EQ(result.error, c.error);
    EXPECT_TRUE(file("MY.SET") == c.left);
  }
}

}  // namespace
}  // namespace e2e
