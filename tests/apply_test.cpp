// End-to-end: tembo-apply puts a key line into a settings file, changing
// nothing else and never leaving it half-written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

const std::string TAG = cp932("キー=");

const std::string USAGE = out(
    "\nTEMBO-APPLY.EXE ver.2.10 ― ATOK9 for WINDOWS キー定義行置き換えツール\n\n"
    "  Usage: TEMBO-APPLY 設定ファイルパス名(*.SET)  キー定義行ファイルパス名\n");

std::string key_line_of(char digit) { return TAG + std::string(1792, digit); }

// A settings file around `line`: its key line ends with LF alone, a later
// line starts with the tag too, and bytes follow a Ctrl-Z.
std::string settings_around(const std::string& line) {
  return cp932("[ATOK9]\r\n辞書１=ATOK9.DIC\r\n") + line + "\n" + TAG + "0000\r\nX=1\r\n\x1A" +
         line + "junk";
}

class Apply : public ::testing::Test {
 protected:
  std::string file(const std::string& name) const { return read_file(scratch.path() + "/" + name); }
  std::string shown(const std::string& name) const { return shown_path(scratch.path() + "/" + name); }

  // The names in the directory: a temporary file left behind shows here.
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Runs tembo-apply, which must fail with `status` and `error` and leave
  // the directory as it was.
  void expect_refused(const std::vector<std::string>& arguments, int status,
                      const std::string& error) {
    const std::vector<std::string> before = names();
    const std::string settings = file("MY.SET");
    const Result result = run_tembo_apply(arguments, scratch.path());
    EXPECT_EQ(result.status, status);
    EXPECT_EQ(result.error, error);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(names(), before);
    EXPECT_EQ(file("MY.SET"), settings);
  }

  ScratchDirectory scratch;
};

TEST_F(Apply, ReplacesOnlyTheFirstKeyLine) {
  const std::string before = settings_around(key_line_of('f'));
  scratch.write("MY.SET", before);
  scratch.write("MY.BAK", "an older backup");
  const std::string new_line = TAG + std::string(1790, 'a') + "B9";  // either case, as given
  scratch.write("KEY.TXT", new_line + "\r\n");

  const Result result = run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path());
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.error, out("\n" + shown("MY.SET") + " のキー定義行を置き換えました。（バックアップ: " +
                              shown("MY.BAK") + "）\n"));
  EXPECT_EQ(file("MY.SET"), settings_around(new_line).substr(0, before.size() - 1797 - 4) +
                                key_line_of('f') + "junk");
  EXPECT_EQ(file("MY.BAK"), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"KEY.TXT", "MY.BAK", "MY.SET"}));
}

TEST_F(Apply, TakesTheFirstLineOfTheKeyLineFile) {
  const std::string line = key_line_of('0');
  for (const std::string& bytes :
       {line, line + "\n", line + "\r\n", line + "\r\n" + cp932("他の行\r\n"), line + "\x1A" + "x",
        TAG + std::string(1792, 'D')}) {
    scratch.write("MY.SET", "A=1\r\n" + key_line_of('f') + "\r\nB=2\r\n");
    scratch.write("KEY.TXT", bytes);
    const Result result = run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path());
    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(file("MY.SET"), "A=1\r\n" + bytes.substr(0, 1797) + "\r\nB=2\r\n");
  }
}

TEST_F(Apply, RefusesAKeyLineFileWithoutAKeyLine) {
  scratch.write("MY.SET", settings_around(key_line_of('f')));
  const std::string line = key_line_of('1');
  for (const std::string& bytes :
       {std::string(), line.substr(0, 1796) + "\r\n", line + "1\r\n", line.substr(0, 1796) + "g\r\n",
        line + " \r\n", "\x83\x6c" + line.substr(2), " " + line, line.substr(5),
        line.substr(0, 1000) + "\r\n" + line.substr(1000)}) {
    scratch.write("KEY.TXT", bytes);
    expect_refused({"MY.SET", "KEY.TXT"}, 255,
                   out("\n" + shown("KEY.TXT") +
                       " の１行目はキー定義行（キー=と16進数1792桁）ではありません。\n"));
  }
}

TEST_F(Apply, SettingsFileWithoutAUsableKeyLine) {
  scratch.write("KEY.TXT", key_line_of('0') + "\r\n");
  scratch.write("MY.SET", cp932("[ATOK9]\r\nキー\r\n"));
  expect_refused({"MY.SET", "KEY.TXT"}, 1,
                 out("\n" + shown("MY.SET") + " にはキー定義行(キー=..)がありません。\n"));
  scratch.write("MY.SET", key_line_of('f') + "0\r\n");
  expect_refused({"MY.SET", "KEY.TXT"}, 1, out("\n「キー=」定義行が正しくありません。\n"));
}

TEST_F(Apply, ArgumentErrors) {
  scratch.write("MY.SET", settings_around(key_line_of('f')));
  scratch.write("MY.TXT", settings_around(key_line_of('f')));
  scratch.write("KEY.TXT", key_line_of('0'));
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, {"MY.SET"}, {"MY.SET", "KEY.TXT", "X"}}) {
    expect_refused(arguments, 0, USAGE);
  }
  expect_refused({"MY.TXT", "KEY.TXT"}, 255, USAGE);
  expect_refused({"MY.SET", "K*.TXT"}, 255, out("\nワイルドカードは指定できません\n"));
  expect_refused({"NONE.SET", "KEY.TXT"}, 255, out("\n" + shown("NONE.SET") + " は存在しません。\n"));
  expect_refused({"MY.SET", "NONE.TXT"}, 255, out("\n" + shown("NONE.TXT") + " は存在しません。\n"));
  scratch.write("MY.BAK", key_line_of('0'));
  expect_refused({"MY.SET", "MY.BAK"}, 255,
                 out("\n" + shown("MY.BAK") + " はバックアップファイルと同じ名前です。\n"));
}

TEST_F(Apply, FailureLeavesTheSettingsFileAsItWas) {
  scratch.write("MY.SET", settings_around(key_line_of('f')));
  scratch.write("KEY.TXT", key_line_of('0'));
  // A directory where the backup must go: it cannot be replaced.
  std::filesystem::create_directory(scratch.path() + "/MY.BAK");
  const std::string message =
      windows_host() ? out("\n" + shown("MY.SET") + " を置き換えられません。設定ファイルは変更していません。\n")
                     : out("\nバックアップファイル " + shown("MY.BAK") +
                           " を作成できません。設定ファイルは変更していません。\n");
  expect_refused({"MY.SET", "KEY.TXT"}, 255, message);
}

TEST_F(Apply, KeepsThePermissionsOfTheSettingsFile) {
  if (windows_host()) GTEST_SKIP() << "POSIX permissions";
  const std::string path = scratch.write("MY.SET", settings_around(key_line_of('f')));
  chmod(path.c_str(), 0640);
  scratch.write("KEY.TXT", key_line_of('0'));
  ASSERT_EQ(run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path()).status, 0);
  struct stat status;
  ASSERT_EQ(stat(path.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
}

}  // namespace
}  // namespace e2e
