// End-to-end: tembo-apply in English, where the user's language is
// neither Japanese nor the C locale's. The change lines are data and stay
// as they are, their descriptions Japanese.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apply_case.h"
#include "e2e_support.h"

namespace e2e {
namespace {

// As a user of an English locale runs it (LC_ALL and LANGUAGE emptied
// where the suite's host leaves them set).
const RunOptions ENGLISH = {.environment = {"LANG=en_US.UTF-8", "LC_ALL=", "LANGUAGE="}};

// 40: ^H [BS], no other keys.
const std::string SETTINGS = "A=1\r\n" + key_line({{0, "10080108"}}) + "\r\nB=2\r\n";
// Operation 40 going from ^H to ^Q, its second key [BS] staying. The dry run and the real run must
// both report this same line.
const std::string CHANGE_40 = " 40:\t^H\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)\n";
// Starts with a space because it follows another sentence on the same line, and ends that line.
const std::string UNCHANGED = " The settings file is unchanged.\n";

// GoogleTest makes a new fixture for each test, so what one test writes to its MY.SET does not
// reach the next.
class ApplyInEnglish : public ApplyCase {
 protected:
  void SetUp() override { scratch.write("MY.SET", SETTINGS); }
  // Runs in the scratch directory, which is why the tests give bare file names. English is the
  // default; the language test passes its own environment.
  Result apply(const std::vector<std::string>& arguments, const RunOptions& options = ENGLISH) {
    return run_tembo_apply(arguments, scratch.path(), options);
  }
};

TEST_F(ApplyInEnglish, UsageAndVersion) {
  const std::string banner = "TEMBO-APPLY.EXE ver.2.10 - ATOK9 for WINDOWS key line replacer\n";
  // A run without arguments is no failure: it shows the usage on standard error and ends with
  // status 0.
  const Result usage = apply({});
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(usage.error, said("\n" + banner +
                              "\n  Usage: (1) TEMBO-APPLY [-n] settings-file(*.SET)  definition-file(*.DEF)\n"
                              "         (2) TEMBO-APPLY [-n] settings-file(*.SET)  key-line-file\n"
                              "         -n  show the changes only; write nothing to the files\n"));
  // The version goes to standard output instead, as the banner alone without the blank line before
  // it.
  const Result version = apply({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, said(banner));
}

// Each case must fail with its own message, print nothing to standard output and leave MY.SET byte
// for byte as it was.
TEST_F(ApplyInEnglish, RefusalsSayWhyAndThatNothingChanged) {
  const std::string text = shown("MY.DEF");
  const std::string keys = shown("KEY.TXT");
  // A settings file without a key line, for the one case that ends with status 1 and not 255.
  scratch.write("NOKEY.SET", "A=1\r\n");
  const struct {
    std::string file;  // its bytes, written as MY.DEF, or as KEY.TXT where it is a key line's
    std::vector<std::string> arguments;
    int status;
    std::string error;
  } cases[] = {
      {"x1: ^A --\r\n", {"MY.SET", "MY.DEF"}, 255,
       "\nSome lines cannot be read as keys." + UNCHANGED + text +
           " (1) : x1: ^A --\n  (Write the operation number as 1 to 224 in ASCII digits)\n"},
      {"40: [BSS] [BS]\r\n", {"MY.SET", "MY.DEF"}, 255,
       "\nSome keys cannot be given." + UNCHANGED + text + " (1) : 40: [BSS] [BS]\n  (The legend has no such key)\n"},
      {"40: ^A --\r\n40: ^B --\r\n", {"MY.SET", "MY.DEF"}, 255,
       "\nSome lines give one operation different keys." + UNCHANGED + text + " (1) : 40: ^A --\n" + text +
           " (2) : 40: ^B --\n"},
      {cp932("キー=") + "1234\r\n", {"MY.SET", "KEY.TXT"}, 255,
       "\nThe first line of " + keys + " is not a key line (キー= and 1792 hexadecimal digits).\n"},
      // A key-line file's operations, each refused key named.
      {key_line({{0, "00010108"}}) + "\r\n", {"MY.SET", "KEY.TXT"}, 255,
       "\nSome keys cannot be given." + UNCHANGED + keys + " :\n 40:\tfirst key A\t; １文字削除(カーソルの左側)\n"
           "  (A character key can be given only with CTRL, as ^A)\n"},
      {"40: ^Q [BS]\r\n", {"NOKEY.SET", "MY.DEF"}, 1, "\n" + shown("NOKEY.SET") + " has no key line (キー=..).\n"},
      {"40: ^Q [BS]\r\n", {"MY.SET", "MY.BAK"}, 255, "\n" + shown("MY.BAK") + " has the backup file's name.\n"},
      {"40: ^Q [BS]\r\n", {"MY.SET", "NONE.DEF"}, 255, "\n" + shown("NONE.DEF") + " does not exist.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    // The second argument decides which file gets the case's bytes. For NONE.DEF they go to
    // MY.DEF, so the file named on the command line is really absent.
    const bool key_line_file = c.arguments[1] == "KEY.TXT";
    scratch.write(key_line_file ? "KEY.TXT" : "MY.DEF", c.file);
    // MY.BAK is there for its own case only.
    if (c.arguments[1] == "MY.BAK") scratch.write("MY.BAK", c.file);
    const Result result = apply(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.error, said(c.error)) << said_text(result.error);
    EXPECT_EQ(result.output, "");
    EXPECT_TRUE(file("MY.SET") == SETTINGS);
    // Takes MY.BAK away before the next case; where there is none, remove just returns false.
    std::filesystem::remove(scratch.path() + "/MY.BAK");
  }
}

TEST_F(ApplyInEnglish, AnotherRunsLock) {
  // An empty MY.LCK beside MY.SET is enough to have the run refused: its content does not matter.
  scratch.write("MY.LCK", "");
  // A definition that would otherwise change operation 40, so that the lock is the only reason for
  // MY.SET to stay as it is.
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  const Result result = apply({"MY.SET", "MY.DEF"});
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.error, said("\nAnother tembo-apply is rewriting " + shown("MY.SET") +
                               ". Run this again once it has ended. If none is running, delete " + spelled("MY.LCK") +
                               "." + UNCHANGED));
  EXPECT_TRUE(file("MY.SET") == SETTINGS);
}

// The four runs build on each other: a dry run, the same change made, the change asked for again,
// and a dry run of two changes. Their order matters, as each starts from the MY.SET that the one
// before left.
TEST_F(ApplyInEnglish, ReportsTheChanges) {
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  const Result dry = apply({"-n", "MY.SET", "MY.DEF"});
  EXPECT_EQ(dry.status, 0);
  // With -n the report is the run's result and goes to standard output, with nothing on standard
  // error.
  EXPECT_EQ(dry.output, said("\n" + CHANGE_40 + "\nThe keys of 1 operation would change. (-n: nothing was written)\n"));
  EXPECT_EQ(dry.error, "");
  // This run must still find ^H under operation 40, which also shows that the dry run wrote
  // nothing. Without -n the report goes to standard error.
  const Result done = apply({"MY.SET", "MY.DEF"});
  EXPECT_EQ(done.status, 0);
  EXPECT_EQ(done.output, "");
  EXPECT_EQ(done.error, said("\n" + CHANGE_40 + "\nChanged the keys of 1 operation.\n\nReplaced the key line of " +
                             shown("MY.SET") + ". (Backup: " + shown("MY.BAK") + ")\n"));
  // Applied again: nothing to do.
  const Result again = apply({"MY.SET", "MY.DEF"});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.error, said("\nThe keys of " + shown("MY.SET") + " do not change. Nothing was written.\n"));
  // Two operations are counted as many.
  scratch.write("MY.DEF", "40: ^H [BS]\r\n41: ^G [DEL]\r\n");
  // Operation 40 now goes from ^Q back to ^H, so the old keys in the report show what the real run
  // stored. Operation 41 had no keys, hence its two "--".
  const Result two = apply({"-n", "MY.SET", "MY.DEF"});
  EXPECT_EQ(two.status, 0);
  EXPECT_EQ(two.output, said("\n 40:\t^Q\t[BS]\t→\t^H\t[BS]\t; １文字削除(カーソルの左側)\n"
                             " 41:\t--\t--\t→\t^G\t[DEL]\t; １文字削除(カーソル位置)\n"
                             "\nThe keys of 2 operations would change. (-n: nothing was written)\n"));
}

// The language is chosen as gettext chooses it: LANGUAGE before the
// locale, but never in the C locale, which names none.
TEST_F(ApplyInEnglish, LanguageIsChosenAsGettextChoosesIt) {
  // The keys that operation 40 has already: every run reports no change and leaves MY.SET alone,
  // so all the cases can share it and differ only in language.
  scratch.write("MY.DEF", "40: ^H [BS]\r\n");
  const std::string english = "\nThe keys of " + shown("MY.SET") + " do not change. Nothing was written.\n";
  const std::string japanese = "\n" + shown("MY.SET") + " のキー定義は変わりません。何も書き込んでいません。\n";
  // In the fourth case LC_ALL=C decides first: the words are Japanese although both LANG and
  // LANGUAGE ask for English.
  const struct {
    std::vector<std::string> environment;
    std::string error;
  } cases[] = {
      {{"LANG=en_US.UTF-8"}, english},
      {{"LANGUAGE=en", "LANG=ja_JP.UTF-8"}, english},
      {{"LANGUAGE=ja", "LANG=en_US.UTF-8"}, japanese},
      {{"LC_ALL=C", "LANG=en_US.UTF-8", "LANGUAGE=en"}, japanese},
      {{"LC_MESSAGES=en_GB.UTF-8", "LANG=ja_JP.UTF-8"}, english},
      {{}, japanese},
  };
  for (const auto& c : cases) {
    // The last case has an empty environment, on which front() must not be called.
    SCOPED_TRACE(c.environment.empty() ? "(none)" : c.environment.front());
    // Replaces the default options altogether, so the emptied LC_ALL and LANGUAGE of ENGLISH are
    // not passed here.
    const Result result = apply({"MY.SET", "MY.DEF"}, {.environment = c.environment});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, said(c.error)) << said_text(result.error);
  }
}

}  // namespace
}  // namespace e2e
