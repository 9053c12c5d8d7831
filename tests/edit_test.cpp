// End-to-end: tembo-edit opens the definition text in a stand-in editor (a
// command that edits the file given to it), reads the answers from
// standard input, and applies through tembo-apply.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

const std::string SAMPLE = read_file(source_file("examples/MYKEYS.SET"));

// The sample's key line with operation 40's first key (position 0) as `digits`.
std::string with_first_key_of_40(const std::string& digits) {
  std::string bytes = SAMPLE;
  const std::size_t at = bytes.find(cp932("キー=")) + 5;
  bytes.replace(at, 4, digits);
  return bytes;
}

class Edit : public ::testing::Test {
 protected:
  void SetUp() override {
    if (windows_host()) GTEST_SKIP() << "the editor is started through the POSIX shell";
    scratch.write("MYKEYS.SET", SAMPLE);
    std::filesystem::create_directory(scratch.path() + "/tmp");
  }
  // Runs tembo-edit with `editor` as EDITOR (and more settings), the
  // private files under scratch/tmp.
  Result edit(const std::vector<std::string>& arguments, const std::string& editor,
              const std::string& answers = "", std::vector<std::string> environment = {}) {
    environment.push_back("EDITOR=" + editor);
    environment.push_back("TMPDIR=" + scratch.path() + "/tmp");
    return run_tembo_edit(arguments, scratch.path(), {.environment = environment, .input = answers});
  }
  // An editor script in the scratch directory: `body` runs with $f the file.
  std::string script(const std::string& name, const std::string& body) {
    const std::string path = scratch.write(name, "#!/bin/sh\nfor f; do :; done\n" + body + "\n");
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
  }
  std::string file(const std::string& name) const { return read_file(scratch.path() + "/" + name); }
  bool private_files_gone() const { return std::filesystem::is_empty(scratch.path() + "/tmp"); }
  // The names in the scratch directory's `folder`, and in its folders.
  std::string left_in(const std::string& folder) const {
    std::string names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(scratch.path() + "/" + folder)) {
      names += entry.path().lexically_relative(scratch.path()).string() + " ";
    }
    return names;
  }
  ScratchDirectory scratch;
};

const std::string TO_Q = "sed -i 's/^ 40:\t^H/ 40:\t^Q/'";

TEST_F(Edit, AppliesTheEditedText) {
  for (const auto& [arguments, answers] :
       std::vector<std::pair<std::vector<std::string>, std::string>>{{{"-y", "MYKEYS.SET"}, ""},
                                                                     {{"MYKEYS.SET"}, "y\n"}}) {
    scratch.write("MYKEYS.SET", SAMPLE);
    const Result result = edit(arguments, TO_Q, answers);
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
    EXPECT_EQ(file("MYKEYS.BAK"), SAMPLE);
    EXPECT_NE(result.error.find(said("のキー定義行を置き換えました。")), std::string::npos);
    EXPECT_TRUE(private_files_gone());
  }
}

// The answer is one line: y, Y or yes, whether the line ends with LF or
// CR LF (a Windows console, a file of answers from Windows); anything
// else, or no answer at all, is no.
TEST_F(Edit, OnlyYOrYesInAnyCaseWritesTheChange) {
  const struct {
    std::string answer;
    bool yes;
  } cases[] = {
      {"y\n", true},   {"y\r\n", true}, {"Y\n", true},  {"Y\r\n", true}, {"yes\n", true}, {"yes\r\n", true},
      {"Yes\r\n", true}, {" y \n", true},
      {"n\n", false},  {"\n", false},    {"", false},     {"yess\n", false}, {"y y\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    scratch.write("MYKEYS.SET", SAMPLE);
    std::filesystem::remove(scratch.path() + "/MYKEYS.BAK");
    std::filesystem::remove(scratch.path() + "/MYKEYS.DEF");
    const Result result = edit({"MYKEYS.SET"}, TO_Q, c.answer);
    EXPECT_EQ(result.status, c.yes ? 0 : 255) << said_text(result.error);
    EXPECT_EQ(file("MYKEYS.SET"), c.yes ? with_first_key_of_40("1011") : SAMPLE);
    EXPECT_NE(result.error.find(said(c.yes ? "のキー定義行を置き換えました。" : "何も書き込んでいません。")),
              std::string::npos)
        << said_text(result.error);
  }
}

TEST_F(Edit, UnchangedTextWritesNothing) {
  const Result result = edit({"MYKEYS.SET"}, "true");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.error,
            said("\n" + own_name(scratch.path()) + "/MYKEYS.SET のキー定義は変わりません。何も書き込んでいません。\n"));
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.BAK"));
  EXPECT_TRUE(private_files_gone());
}

TEST_F(Edit, RefusedKeyThenASecondEditThatMendsIt) {
  // Named vi, so that it is given the line to start at. The first round
  // makes operation 41's first key A, which cannot be pressed; the second
  // makes it ^W.
  std::filesystem::create_directory(scratch.path() + "/bin");
  const std::string vi = script("bin/vi",
                                "echo \"$@\" >> " + scratch.path() + "/calls\n"
                                "if [ -e " + scratch.path() + "/once ]; then sed -i 's/^ 41:\tA/ 41:\t^W/' \"$f\";\n"
                                "else sed -i 's/^ 41:\t^G/ 41:\tA/' \"$f\"; touch " + scratch.path() + "/once; fi");
  const Result result = edit({"MYKEYS.SET"}, vi, "y\ny\n");
  EXPECT_EQ(result.status, 0) << said_text(result.error);
  EXPECT_NE(result.error.find(said("指定できないキーがあります")), std::string::npos);
  const std::string calls = file("calls");
  // Line 49 of the text is operation 41's.
  EXPECT_EQ(calls.substr(calls.find('\n') + 1, 4), "+49 ");
  EXPECT_NE(file("MYKEYS.SET"), SAMPLE);
  EXPECT_TRUE(private_files_gone());
}

TEST_F(Edit, RefusedKeyThenQuitKeepsTheText) {
  const Result result = edit({"MYKEYS.SET"}, "sed -i 's/^ 41:\t^G/ 41:\tA/'", "n\n");
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.error.find(said("編集したテキストは ") + scratch.path() + said("/MYKEYS.DEF に残しました。")),
            std::string::npos)
      << said_text(result.error);
  EXPECT_NE(file("MYKEYS.DEF").find(cp932(" 41:\tA\t\t[DEL]")), std::string::npos);
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
  EXPECT_TRUE(private_files_gone());
  // A second time, the kept text does not take the place of the first.
  ASSERT_EQ(edit({"MYKEYS.SET"}, "sed -i 's/^ 41:\t^G/ 41:\tB/'", "").status, 255);
  EXPECT_TRUE(std::filesystem::exists(scratch.path() + "/MYKEYS.D01"));
}

// A kept text is one that tembo-apply reads, and `tembo-edit SETTINGS KEPT`
// takes it up again: in code page 932 where it has every character, else
// in UTF-8 with its mark, so that nothing typed is lost.
TEST_F(Edit, KeptTextIsTakenUpAgainAndReadByTemboApply) {
  const std::string mend = script("mend", "cp \"$f\" " + scratch.path() + "/seen; sed -i 's/^ 41:\tA/ 41:\t^W/' \"$f\"");
  const std::string look = script("look", "cp \"$f\" " + scratch.path() + "/seen");
  std::string both = with_first_key_of_40("1011");
  both.replace(SAMPLE.find(cp932("キー=")) + 5 + 8, 4, "1017");  // and 41, position 1: ^W
  const struct {
    const char* name;
    std::string typed;  // a sed script for the first round, in the editor's UTF-8
    std::string answer;
    std::string kept_start;
    std::string kept_line;  // in the kept text, and in the text taken up again
    std::string resume_editor;
    std::string applied;
  } cases[] = {
      // Not written at the question; taken up again and saved unchanged,
      // what the user changed before is applied.
      {"code page 932", "s/^ 40:\t^H/ 40:\t^Q/", "n\n", ";", " 40:\t^Q\t\t[BS]", look, with_first_key_of_40("1011")},
      // Refused, with a character that code page 932 has not in a comment.
      {"an emoji", "s/^ 41:\t^G/ 41:\tA/; s/^ 40:\t^H/ 40:\t^Q/; s/; １文字削除/; 😀 １文字削除/", "n\n",
       "\xEF\xBB\xBF;", " 41:\tA\t\t[DEL]", mend, both},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Last written in 2024, so that the replacement's time differs.
    set_modification_time(scratch.write("MYKEYS.SET", SAMPLE), 1709618829);
    const std::vector<std::string> utf8_screen = {"LC_ALL=C.UTF-8"};
    const Result first = edit({"MYKEYS.SET"}, "sed -i '" + c.typed + "'", c.answer, utf8_screen);
    ASSERT_EQ(first.status, 255);
    const std::string kept = scratch.path() + "/MYKEYS.DEF";
    EXPECT_NE(first.error.find(said("に残しました。tembo-edit " + scratch.path() + "/MYKEYS.SET " + kept +
                                   " で続きを編集できます。\n")),
              std::string::npos)
        << said_text(first.error);
    const std::string text = file("MYKEYS.DEF");
    EXPECT_EQ(text.substr(0, c.kept_start.size()), c.kept_start);
    // tembo-apply reads it as the edit did.
    const Result apply = run_tembo_apply({"-n", "MYKEYS.SET", "MYKEYS.DEF"}, scratch.path());
    EXPECT_NE((apply.status == 0 ? apply.output : apply.error).find(cp932(c.kept_line.substr(0, 5))), std::string::npos)
        << said_text(apply.error);
    // Taken up again: the editor opens what was kept, and what the user
    // changed then and now is applied.
    const Result again = edit({"-y", "MYKEYS.SET", "MYKEYS.DEF"}, c.resume_editor, "", utf8_screen);
    ASSERT_EQ(again.status, 0) << said_text(again.error);
    EXPECT_NE(file("seen").find(c.kept_line), std::string::npos);
    EXPECT_EQ(file("MYKEYS.SET"), c.applied);
    EXPECT_TRUE(private_files_gone());
    // Applied, the kept text goes: it holds nothing more.
    EXPECT_FALSE(std::filesystem::exists(kept));
    EXPECT_NE(again.error.find(said("残したテキスト " + kept + " は、もう不要なので削除しました。")), std::string::npos);
    std::filesystem::remove(scratch.path() + "/MYKEYS.BAK");
  }
  // A key-line file is no text to edit.
  scratch.write("KEY.TXT", SAMPLE.substr(SAMPLE.find(cp932("キー=")), 1797));
  const Result line = edit({"MYKEYS.SET", "KEY.TXT"}, TO_Q);
  EXPECT_EQ(line.status, 255);
  EXPECT_EQ(line.error, said("\n" + scratch.path() + "/KEY.TXT はキー定義行のファイルです。定義ファイルを指定してください。\n"));
}

// Whatever the editor saved, a kept text is code page 932 where that holds
// it: saved in code page 932 under a UTF-8 locale, or under a folder whose
// name code page 932 has not (its header, as tembo writes it, has ?).
TEST_F(Edit, KeptTextIsCodePage932WhereThatHoldsIt) {
  std::filesystem::create_directory(scratch.path() + "/josé");
  scratch.write("josé/MYKEYS.SET", SAMPLE);
  const struct {
    const char* name;
    std::string settings;
    std::string editor;
    std::string header;
  } cases[] = {
      {"saved in code page 932", "MYKEYS.SET",
       TO_Q + " \"$f\"; iconv -f UTF-8 -t CP932 \"$f\" > \"$f.932\" && mv \"$f.932\" \"$f\"", scratch.path() + "/MYKEYS.SET"},
      {"a folder's name without a form", "josé/MYKEYS.SET", TO_Q + " \"$f\"", scratch.path() + "/jos?/MYKEYS.SET"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result result = edit({c.settings}, script("save", c.editor), "n\n", {"LC_ALL=C.UTF-8"});
    EXPECT_EQ(result.status, 255);
    const std::string kept_name = c.settings.substr(0, c.settings.size() - 4) + ".DEF";
    const std::string kept = file(kept_name);
    EXPECT_EQ(kept.substr(0, 1), ";");
    EXPECT_NE(utf8(kept).find("〔" + c.header + "  "), std::string::npos);
    EXPECT_NE(kept.find(cp932(" 40:\t^Q\t\t[BS]")), std::string::npos);
    std::filesystem::remove(scratch.path() + "/" + kept_name);
  }
  // A name not in ASCII is quoted in the command to take it up again.
  const Result quoted = edit({"josé/MYKEYS.SET"}, TO_Q, "n\n", {"LC_ALL=C.UTF-8"});
  EXPECT_NE(quoted.error.find(said("tembo-edit '" + scratch.path() + "/josé/MYKEYS.SET' '")), std::string::npos)
      << said_text(quoted.error);
}

// The record of the keys a text was made from, as tembo-edit kept it in
// MYKEYS.DEF: its lines from the comment before the first ;@BASE on.
std::string record_in(const std::string& kept) {
  const std::size_t first = kept.find(";@BASE 1 ");
  return kept.substr(kept.rfind(";\r\n;", first));
}

// Under an EUC-JP locale the editor gets EUC-JP, and a text left in it (the
// private text after a hang-up) is taken up again as EUC-JP, by the record
// of the keys it was made from; a second time, what it changed is there.
TEST_F(Edit, TextInTheLocalesCharacterSetIsTakenUpAgain) {
  const TestLocales locales;
  if (!locales.made()) GTEST_SKIP() << missing_tool("needs localedef and Debian's locales");
  const std::vector<std::string> euc = {"LC_ALL=ja_JP.eucJP", "LOCPATH=" + locales.path()};
  ASSERT_EQ(edit({"MYKEYS.SET"}, TO_Q, "n\n").status, 255);
  const std::string record = record_in(file("MYKEYS.DEF"));
  std::filesystem::remove(scratch.path() + "/MYKEYS.DEF");
  // A short text, whose EUC-JP bytes would read as code page 932 too.
  const std::string left = in_charset(";■ ATOK9Win キー〔" + scratch.path() +
                                          "/MYKEYS.SET  124-03-05 06:07:08〕\r\n; キー\r\n 40:\t^Q\t[BS]\r\n",
                                      "EUC-JP") + in_charset(utf8(record), "EUC-JP");
  scratch.write("LEFT.DEF", left);
  const std::string look = script("look", "cp \"$f\" " + scratch.path() + "/seen");
  const Result again = edit({"-y", "MYKEYS.SET", "LEFT.DEF"}, look, "", euc);
  EXPECT_EQ(again.status, 0) << said_text(again.error);
  EXPECT_EQ(file("seen"), left);
  EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
  // A text the user named, not one that was kept, stays.
  EXPECT_TRUE(std::filesystem::exists(scratch.path() + "/LEFT.DEF"));
  const Result late = edit({"-y", "MYKEYS.SET", "LEFT.DEF"}, look, "", euc);
  EXPECT_EQ(late.status, 0) << said_text(late.error);
  // Its words too are EUC-JP.
  EXPECT_NE(late.error.find(in_charset("のキー定義は変わりません。", "EUC-JP")), std::string::npos);
  EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
}

// A kept text taken up again applies only what the user changed from the
// keys it was made from: another program's change meanwhile to an
// operation the user did not touch stays, whenever it came (in the same
// second as the text, or after it was kept), and one to an operation the
// user changed too is a conflict, with nothing written.
TEST_F(Edit, KeptTextTakenUpAgainKeepsWhatAnotherProgramChanged) {
  // 40 is the user's; the other program writes 42 (^D, position 2, to ^Y),
  // and in the second case 40 too (^R).
  std::string theirs = SAMPLE;
  theirs.replace(SAMPLE.find(cp932("キー=")) + 5 + 16, 4, "1019");
  std::string both = theirs;
  both.replace(SAMPLE.find(cp932("キー=")) + 5, 4, "1011");
  const struct {
    const char* name;
    std::string other;       // the other program's text
    bool meanwhile;          // written while the user edits, else after the text was kept
    int status;              // of the resume, saved unchanged with -y
    std::string settings;    // then
  } cases[] = {
      {"42 while the user edits", " 42:\t^Y\t[-->]\r\n", true, 0, both},
      {"42 after the text was kept", " 42:\t^Y\t[-->]\r\n", false, 0, both},
      {"40 and 42 while the user edits", " 40:\t^R\t[BS]\r\n 42:\t^Y\t[-->]\r\n", true, 255, ""},
      {"40 and 42 after the text was kept", " 40:\t^R\t[BS]\r\n 42:\t^Y\t[-->]\r\n", false, 255, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.write("MYKEYS.SET", SAMPLE);
    std::filesystem::remove(scratch.path() + "/MYKEYS.DEF");
    scratch.write("OTHER.DEF", c.other);
    const std::string other = tembo_apply_program() + " MYKEYS.SET OTHER.DEF >/dev/null 2>&1";
    const Result first = edit({"MYKEYS.SET"}, script("user", TO_Q + " \"$f\"" + (c.meanwhile ? "; " + other : "")), "n\n");
    ASSERT_EQ(first.status, 255) << said_text(first.error);
    // The command to take it up again is offered, and does what it says.
    EXPECT_NE(first.error.find(said(" で続きを編集できます。")), std::string::npos) << said_text(first.error);
    if (!c.meanwhile) {
      ASSERT_EQ(run_tembo_apply({"MYKEYS.SET", "OTHER.DEF"}, scratch.path()).status, 0);
    }
    const std::string before = file("MYKEYS.SET");
    const Result again = edit({"-y", "MYKEYS.SET", "MYKEYS.DEF"}, "true");
    EXPECT_EQ(again.status, c.status) << said_text(again.error);
    if (c.status == 0) {
      EXPECT_EQ(file("MYKEYS.SET"), c.settings);
      EXPECT_EQ(again.error.find(said("^Y\t[-->]\t→")), std::string::npos) << said_text(again.error);
    } else {
      EXPECT_EQ(file("MYKEYS.SET"), before);
      EXPECT_NE(again.error.find(said("別のプログラムが書き換えました")), std::string::npos) << said_text(again.error);
      // The text stays, to be mended.
      EXPECT_TRUE(std::filesystem::exists(scratch.path() + "/MYKEYS.DEF"));
      EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.D01"));
    }
  }
}

// A kept text taken up again, changed and kept once more (answered n),
// goes for the one kept now, which was made from it: the message says so.
TEST_F(Edit, KeptTextKeptAgainSaysTheEarlierWent) {
  ASSERT_EQ(edit({"MYKEYS.SET"}, TO_Q, "n\n").status, 255);
  const Result again = edit({"MYKEYS.SET", "MYKEYS.DEF"}, "sed -i 's/^ 42:\t^D/ 42:\t^Y/'", "n\n");
  EXPECT_EQ(again.status, 255) << said_text(again.error);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.DEF"));
  EXPECT_NE(file("MYKEYS.D01").find(cp932(" 42:\t^Y")), std::string::npos);
  EXPECT_NE(again.error.find(said("に残しました。")), std::string::npos) << said_text(again.error);
  EXPECT_NE(again.error.find(said("\n前に残したテキスト " + own_name(scratch.path()) +
                                  "/MYKEYS.DEF は、このテキストの元なので削除しました。\n")),
            std::string::npos)
      << said_text(again.error);
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
  // Changed on the disk meanwhile, it stays with what it holds, and is said
  // to have changed.
  const std::string kept = scratch.path() + "/MYKEYS.D01";
  const Result changed = edit({"MYKEYS.SET", "MYKEYS.D01"},
                              script("note", "sed -i 's/^ 43:/ 43:/' \"$f\"; printf '; a note\\r\\n' >> " + kept), "n\n");
  EXPECT_EQ(changed.status, 255) << said_text(changed.error);
  EXPECT_NE(file("MYKEYS.D01").find("; a note\r\n"), std::string::npos);
  EXPECT_NE(changed.error.find(said("\n残したテキスト " + own_name(kept) +
                                    " は、この実行が読んだ後で変わっています。今の内容は書き込んでいません。\n")),
            std::string::npos)
      << said_text(changed.error);
}

// A kept text goes only while it is the file that the run took up, as it
// took it up: another run may have applied it and kept another text under
// its name meanwhile, the user may have changed it, and an editor that
// failed may have saved it cut.
TEST_F(Edit, KeptTextIsRemovedOnlyWhileItIsTheOneTakenUp) {
  const std::string resume = "EDITOR=true " + tembo_edit_program() + " -y MYKEYS.SET MYKEYS.DEF >/dev/null 2>&1; ";
  const std::string other_keeps = "printf 'n\\n' | EDITOR=\"sed -i 's/^ 45:\t[^\t]*/ 45:\t^K/'\" " +
                                  tembo_edit_program() + " MYKEYS.SET >/dev/null 2>&1; ";
  const std::string to_r = "sed -i 's/^ 43:\t[^\t]*/ 43:\t^R/' \"$f\"";
  const struct {
    const char* name;
    std::string editor;  // of the run that takes MYKEYS.DEF up again
    std::string answer;
    int status;
    std::string kept_holds;  // what a text that the run names as kept holds
    std::string stays;       // what MYKEYS.DEF holds at the end, if it stays
    const char* says = "";   // about it
  } cases[] = {
      {"another run applied it meanwhile, then this one keeps", resume + to_r, "n\n", 255, " 43:\t^R", ""},
      // Said to have changed, not to be needed no more: its 45 is not applied.
      {"another run applied it and kept another", resume + other_keeps + to_r, "y\n", 0, "", " 45:\t^K",
       "は、この実行が読んだ後で変わっています。今の内容は書き込んでいません。"},
      {"the editor failed after saving it cut", "sed -i '100,$d' \"$f\"; exit 1", "", 255, "", " 40:\t^Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.write("MYKEYS.SET", SAMPLE);
    for (const char* name : {"MYKEYS.DEF", "MYKEYS.D01", "MYKEYS.BAK"}) std::filesystem::remove(scratch.path() + "/" + name);
    ASSERT_EQ(edit({"MYKEYS.SET"}, TO_Q, "n\n").status, 255);
    const Result again = edit({"MYKEYS.SET", "MYKEYS.DEF"}, script("again", c.editor), c.answer);
    EXPECT_EQ(again.status, c.status) << said_text(again.error);
    const std::string error = said_text(again.error);
    if (const std::size_t at = error.find("編集したテキストは "); at != std::string::npos) {
      const std::size_t start = at + std::string("編集したテキストは ").size();
      const std::string kept = error.substr(start, error.find(" に残しました", start) - start);
      EXPECT_NE(read_file(kept).find(cp932(c.kept_holds)), std::string::npos) << kept;
    } else {
      EXPECT_TRUE(c.kept_holds.empty()) << error;
    }
    if (!c.stays.empty()) {
      EXPECT_NE(file("MYKEYS.DEF").find(cp932(c.stays)), std::string::npos);
    }
    EXPECT_NE(again.error.find(said(c.says)), std::string::npos) << said_text(again.error);
  }
}

// A text that an interrupt left is taken up in its directory only for the
// settings file it was made for; another file of the same name leaves that
// directory, and what the editor kept there, as it is.
TEST_F(Edit, TextLeftForAnotherSettingsFileOfTheSameNameIsNotTakenUpInPlace) {
  std::filesystem::create_directory(scratch.path() + "/other");
  scratch.write("other/MYKEYS.SET", SAMPLE);
  const std::string typing = script("typing", TO_Q + " \"$f\"; printf %s \"$f\" > " + scratch.path() + "/edited.new; mv " + scratch.path() +
                                                  "/edited.new " + scratch.path() + "/edited; exec sleep 60");
  StartedRun run = start_tembo_edit({"-y", "other/MYKEYS.SET"}, scratch.path(),
                                    {.environment = {"EDITOR=" + typing, "TMPDIR=" + scratch.path() + "/tmp"},
                                     .default_interrupts = true});
  const bool editing = wait_until([&] { return std::filesystem::exists(scratch.path() + "/edited"); });
  kill(run.pid, editing ? SIGTERM : SIGKILL);
  ASSERT_EQ(finish_run(run).status, 1000 + SIGTERM);
  const std::string text = file("edited");
  const std::string left = read_file(text);
  const Result again = edit({"-y", "MYKEYS.SET", text}, "true");
  EXPECT_EQ(again.status, 0) << said_text(again.error);
  EXPECT_EQ(read_file(text), left);
  EXPECT_EQ(file("other/MYKEYS.SET"), SAMPLE);
}

// In a kept text taken up again, a line the user changes now is theirs,
// even back to the key that the text was made from: where another program
// changed that key meanwhile, it is a conflict, not passed over.
TEST_F(Edit, ChangeBackToTheKeyGivenIsTheUsersToo) {
  ASSERT_EQ(edit({"MYKEYS.SET"}, TO_Q, "n\n").status, 255);
  scratch.write("OTHER.DEF", " 40:\t^R\t[BS]\r\n");
  ASSERT_EQ(run_tembo_apply({"MYKEYS.SET", "OTHER.DEF"}, scratch.path()).status, 0);
  const std::string before = file("MYKEYS.SET");
  const Result again = edit({"-y", "MYKEYS.SET", "MYKEYS.DEF"}, "sed -i 's/^ 40:\t^Q/ 40:\t^H/'");
  EXPECT_EQ(again.status, 255) << said_text(again.error);
  EXPECT_NE(again.error.find(said("別のプログラムが書き換えました")), std::string::npos) << said_text(again.error);
  EXPECT_EQ(file("MYKEYS.SET"), before);
}

// A text taken up again says what it was made from, or is refused: no
// clock tells.
TEST_F(Edit, TextWithoutItsRecordIsNotTakenUpAgain) {
  ASSERT_EQ(edit({"MYKEYS.SET"}, TO_Q, "n\n").status, 255);
  const std::string kept = file("MYKEYS.DEF");
  std::string damaged = kept;
  damaged.erase(damaged.find(";@BASE 2 "), damaged.find(";@BASE 3 ") - damaged.find(";@BASE 2 "));
  const struct {
    const char* name;
    std::string text;
    std::string says;
  } cases[] = {
      {"tembo's own text", run_tembo({"MYKEYS.SET"}, scratch.path()).output, "には、元のキーの記録"},
      {"a line of the record deleted", damaged, "の元のキーの記録（;@BASE の行）は、欠けているか変わっています。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scratch.write("MINE.DEF", c.text);
    const Result result = edit({"-y", "MYKEYS.SET", "MINE.DEF"}, "true");
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.error.find(said(c.says)), std::string::npos) << said_text(result.error);
    EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
    EXPECT_EQ(file("MINE.DEF"), c.text);
  }
}

// An editor that removes the text: nothing is applied, and nothing said to
// be kept.
TEST_F(Edit, TextRemovedByTheEditorIsSaidSo) {
  const Result result = edit({"-y", "MYKEYS.SET"}, script("remove", "rm \"$f\""));
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.error.find(said(" がなくなりました。設定ファイルは変更していません。\n")), std::string::npos)
      << said_text(result.error);
  EXPECT_EQ(result.error.find(said("残しました")), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.DEF"));
  EXPECT_TRUE(private_files_gone()) << left_in("tmp");
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
}

// An editor that saves "Unicode" (UTF-16 with its mark), as Notepad may,
// and a character without a code page 932 form in a key: the text is read
// as it stands, only that line is refused, and the user edits again.
TEST_F(Edit, TextSavedInUtf16OrWithAnEmojiInAKeyIsReadAsItStands) {
  const std::string editor = script(
      "unicode", "if grep -q '^ 41:' \"$f\"; then cp \"$f\" \"$f.8\"; else iconv -f UTF-16 -t UTF-8 \"$f\" > \"$f.8\"; fi; "
                 "if grep -q '😀' \"$f.8\"; then sed -i 's/^ 41:\t😀/ 41:\t^W/' \"$f.8\"; "
                 "else sed -i 's/^ 40:\t^H/ 40:\t^Q/; s/^ 41:\t^G/ 41:\t😀/' \"$f.8\"; fi; "
                 "iconv -f UTF-8 -t UTF-16 \"$f.8\" > \"$f\"; rm \"$f.8\"");
  const Result result = edit({"-y", "MYKEYS.SET"}, editor, "y\n", {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.status, 0) << said_text(result.error);
  EXPECT_NE(result.error.find(said("  （U+1F600 はシフト JIS（コードページ 932）にない文字です。キーの指定には使えません）\n")),
            std::string::npos)
      << said_text(result.error);
  // Only that line: the other changed line is read as it would be.
  const std::size_t refusal = result.error.find(said("キー定義として読めない行があります。"));
  const std::string refused = result.error.substr(refusal, result.error.find(said("もう一度編集しますか")) - refusal);
  EXPECT_NE(refused.find(said(" :  41:\t〓\t\t[DEL]")), std::string::npos) << said_text(refused);
  EXPECT_EQ(refused.find(said(" :  40:")), std::string::npos) << said_text(refused);
  std::string expected = with_first_key_of_40("1011");
  expected.replace(SAMPLE.find(cp932("キー=")) + 5 + 8, 4, "1017");  // 41, position 1: ^W
  EXPECT_EQ(file("MYKEYS.SET"), expected);
}

TEST_F(Edit, ASecondRoundThatChangesNothingMoreStillNeedsTheTextToRead) {
  // The first round changes operation 40 and spoils line 42's number; the
  // second leaves the text as it is, which still cannot be applied.
  const std::string editor = script("twice", "sed -i 's/^ 40:\t^H/ 40:\t^Q/; s/^ 42:/４２:/' \"$f\"");
  const Result result = edit({"MYKEYS.SET"}, editor, "y\nn\n");
  EXPECT_EQ(result.status, 255) << said_text(result.error);
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
  EXPECT_NE(file("MYKEYS.DEF").find(cp932(" 40:\t^Q")), std::string::npos);
  EXPECT_TRUE(private_files_gone());
}

TEST_F(Edit, EditorFilesBesideTheTextGoToo) {
  const std::string editor = script("swap", "touch \"$(dirname \"$f\")/.MYKEYS.DEF.swp\" \"$f~\"; mkdir -p \"$f.d/sub\"; "
                                            "touch \"$f.d/sub/x\"; " + TO_Q + " \"$f\"");
  const Result result = edit({"-y", "MYKEYS.SET"}, editor);
  EXPECT_EQ(result.status, 0) << said_text(result.error);
  EXPECT_TRUE(private_files_gone());
}

TEST_F(Edit, WhatTembApplyRefusesWhateverTheTextSaysIsSaidBeforeTheEditor) {
  // A link named .SET to a file that is no settings file.
  std::filesystem::create_directory(scratch.path() + "/real");
  scratch.write("real/X.TXT", SAMPLE);
  ASSERT_EQ(symlink("real/X.TXT", (scratch.path() + "/X.SET").c_str()), 0);
  const std::string editor = script("never", "touch " + scratch.path() + "/opened");
  const Result result = edit({"X.SET"}, editor);
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.error.find(said("は設定ファイル（*.SET）ではありません。")), std::string::npos) << said_text(result.error);
  EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/opened"));
  EXPECT_TRUE(private_files_gone());
}

// An editor that fails may have left the user's typing beside the text (a
// swap file): its directory stays, and the message names it. One that
// never started left nothing.
TEST_F(Edit, EditorThatFailsChangesNothing) {
  const struct {
    std::string editor;
    std::string message;
    bool kept;
  } cases[] = {
      {"false", "\nエディタ false がエラーで終わりました。設定ファイルは変更していません。\n", true},
      {"/nonexistent/editor", "\nエディタ /nonexistent/editor を起動できません。設定ファイルは変更していません。\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.editor);
    const Result result = edit({"-y", "MYKEYS.SET"}, c.editor);
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.error.find(said(c.message)), std::string::npos) << said_text(result.error);
    EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
    // Nothing was changed: no text is kept beside the settings file.
    EXPECT_EQ(result.error.find(said("残しました")), std::string::npos) << said_text(result.error);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.DEF"));
    EXPECT_EQ(private_files_gone(), !c.kept);
    if (!c.kept) continue;
    const std::string named = said("\nエディタが残したファイルと編集中のテキストは ");
    const std::size_t at = result.error.find(named);
    ASSERT_NE(at, std::string::npos) << said_text(result.error);
    const std::string directory =
        result.error.substr(at + named.size(), result.error.find(' ', at + named.size()) - at - named.size());
    if (!windows_host()) {
      EXPECT_TRUE(std::filesystem::exists(directory + "/MYKEYS.DEF")) << directory;
    }
    std::filesystem::remove_all(scratch.path() + "/tmp");
    std::filesystem::create_directory(scratch.path() + "/tmp");
  }
}

// What the user typed is kept whatever ends the run but the user's own
// answer: an editor that fails after the text was changed, and a run that
// cannot write (a folder where the backup goes), keep the text beside the
// settings file. (An interrupt keeps the private directory: see the
// hang-up test.)
TEST_F(Edit, WhatWasTypedIsKeptWhenTheEditorOrTheRunFails) {
  const struct {
    const char* name;
    std::string after;  // what the editor does after the change
    std::string message;
  } cases[] = {
      {"the editor fails", "exit 3", "エディタ "},
      {"the run cannot write", "mkdir " + scratch.path() + "/MYKEYS.BAK", "バックアップファイル "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(scratch.path() + "/MYKEYS.BAK");
    std::filesystem::remove(scratch.path() + "/MYKEYS.DEF");
    const Result result = edit({"-y", "MYKEYS.SET"}, script("typed", TO_Q + " \"$f\"; " + c.after));
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.error.find(said(c.message)), std::string::npos) << said_text(result.error);
    EXPECT_NE(result.error.find(said("編集したテキストは " + scratch.path() + "/MYKEYS.DEF に残しました。")),
              std::string::npos)
        << said_text(result.error);
    EXPECT_NE(file("MYKEYS.DEF").find(cp932(" 40:\t^Q\t\t[BS]")), std::string::npos);
    EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
  }
}

// An interrupt while the text is being kept beside the settings file (held
// in its flush) waits: the run ends as it was ending, and the one text kept
// is the one that its message names.
TEST_F(Edit, InterruptWhileTheTextIsKeptWaits) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  StartedRun run = start_program(
      {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:delay_exit=1000000:when=1",
       tembo_edit_program(), "-y", "MYKEYS.SET"},
      scratch.path(),
      {.environment = {"EDITOR=" + script("fails", TO_Q + " \"$f\"; exit 3"), "TMPDIR=" + scratch.path() + "/tmp",
                       "ASAN_OPTIONS=detect_leaks=0"},
       .default_interrupts = true});
  const pid_t program = held_process(
      run, [&] { return std::filesystem::exists(scratch.path() + "/MYKEYS.DEF"); }, SYS_fsync);
  if (program > 0) kill(program, SIGTERM);
  const Result result = finish_run(run);
  ASSERT_GT(program, 0);
  EXPECT_EQ(result.status, 255) << said_text(result.error);
  EXPECT_NE(result.error.find(said("編集したテキストは " + scratch.path() + "/MYKEYS.DEF に残しました。")),
            std::string::npos)
      << said_text(result.error);
  EXPECT_EQ(result.error.find(said("中断しました")), std::string::npos) << said_text(result.error);
  EXPECT_NE(file("MYKEYS.DEF").find(cp932(" 40:\t^Q\t\t[BS]")), std::string::npos);
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
}

// An interrupt while the edit is applied (held as the copy of the settings
// file is flushed) leaves no file of the run beside the settings file,
// though the checks before the editor and after it made and removed the
// same names before.
TEST_F(Edit, InterruptWhileApplyingLeavesNothingBesideTheSettingsFile) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  scratch.write("MYKEYS.BAK", "older");
  const auto beside = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.path())) {
      if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::string editor = script("change", TO_Q + " \"$f\"");
  const std::vector<std::string> before = beside();
  StartedRun run = start_program(
      {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=fsync", "-e", "inject=fsync:delay_exit=1000000:when=1",
       tembo_edit_program(), "-y", "MYKEYS.SET"},
      scratch.path(),
      {.environment = {"EDITOR=" + editor, "TMPDIR=" + scratch.path() + "/tmp", "ASAN_OPTIONS=detect_leaks=0"},
       .default_interrupts = true});
  const auto copy_made = [&] {
    const std::vector<std::string> names = beside();
    return std::any_of(names.begin(), names.end(), [](const std::string& name) { return name.rfind(".tembo-", 0) == 0; });
  };
  const pid_t program = held_process(run, copy_made, SYS_fsync);
  if (program > 0) kill(program, SIGTERM);
  const Result result = finish_run(run);
  ASSERT_GT(program, 0) << said_text(result.error);
  EXPECT_EQ(result.status, 1000 + SIGTERM) << said_text(result.error);
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
  EXPECT_EQ(file("MYKEYS.BAK"), "older");
  EXPECT_EQ(beside(), before);
}

// An end asked just as the editor starts (tembo-edit held as its fork
// returns) reaches the editor, which would otherwise run on to its end.
TEST_F(Edit, TerminationAsTheEditorStartsEndsIt) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  StartedRun run = start_program(
      {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=clone", "-e", "inject=clone:delay_exit=1000000:when=1",
       tembo_edit_program(), "-y", "MYKEYS.SET"},
      scratch.path(),
      {.environment = {"EDITOR=" + script("long", "exec sleep 60"), "TMPDIR=" + scratch.path() + "/tmp",
                       "ASAN_OPTIONS=detect_leaks=0"},
       .default_interrupts = true});
  const std::string tmp = scratch.path() + "/tmp";
  const auto private_directory_made = [&] { return std::filesystem::exists(tmp) && !std::filesystem::is_empty(tmp); };
  const pid_t program = held_process(run, private_directory_made, SYS_clone);
  if (program > 0) kill(program, SIGTERM);
  const Result result = finish_run(run, std::chrono::seconds(20));
  ASSERT_GT(program, 0) << said_text(result.error);
  EXPECT_EQ(result.status, 1000 + SIGTERM) << said_text(result.error);
  EXPECT_NE(result.error.find(said("\n中断しました。設定ファイルは変更していません。編集したテキストは ")), std::string::npos)
      << said_text(result.error);
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
}

// A temporary folder whose name holds a backslash byte, typed or as the
// second byte of a code page 932 character (表 is 0x95 0x5C): the text is
// still made in the private directory, and goes with it.
TEST_F(Edit, PrivateTextStaysInItsDirectoryWhateverTheTemporaryFolderHolds) {
  for (const std::string& folder : {std::string("t\\mp"), cp932("一時表")}) {
    SCOPED_TRACE(utf8(folder));
    scratch.write("MYKEYS.SET", SAMPLE);
    const std::string temporary = scratch.path() + "/" + folder;
    std::filesystem::create_directory(temporary);
    const std::string editor = script("note", "printf %s \"$f\" > " + scratch.path() + "/edited; " + TO_Q + " \"$f\"");
    const Result result = run_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(),
                                         {.environment = {"EDITOR=" + editor, "TMPDIR=" + temporary}});
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    const std::filesystem::path text = file("edited");
    EXPECT_EQ(text.parent_path().parent_path(), std::filesystem::path(temporary));
    EXPECT_EQ(text.filename(), "MYKEYS.DEF");
    EXPECT_TRUE(std::filesystem::is_empty(temporary));
    EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
  }
}

TEST_F(Edit, VisualComesBeforeEditor) {
  const Result result = edit({"-y", "MYKEYS.SET"}, "false", "", {"VISUAL=" + TO_Q});
  EXPECT_EQ(result.status, 0) << said_text(result.error);
  EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
}

TEST_F(Edit, EditorGetsTheTextInItsLocalesCharacterSet) {
  if (windows_host()) GTEST_SKIP() << "Notepad gets code page 932";
  const TestLocales locales;
  if (!locales.made()) GTEST_SKIP() << missing_tool("needs localedef and Debian's locales");
  const std::string editor = script("look", "cp \"$f\" " + scratch.path() + "/seen; locale charmap > " +
                                                 scratch.path() + "/charmap; " + TO_Q + " \"$f\"");
  // The C locale of a system without LANG counts as UTF-8, and the editor
  // reads by a UTF-8 character type; where the locale's character set
  // cannot hold the text, it is code page 932.
  const struct {
    std::string locale;
    const char* charset;
    const char* editors;  // the character set the editor reads by
  } cases[] = {{"C.UTF-8", "UTF-8", "UTF-8"},
               {"C", "UTF-8", "UTF-8"},
               {"ja_JP.eucJP", "EUC-JP", "EUC-JP"},
               {"en_US.ISO-8859-1", "CP932", "ISO-8859-1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    scratch.write("MYKEYS.SET", SAMPLE);
    const std::string text = with_own_names(run_tembo({"MYKEYS.SET"}, scratch.path()).output, scratch.path());
    const Result result = edit({"-y", "MYKEYS.SET"}, editor, "", {"LC_ALL=" + c.locale, "LOCPATH=" + locales.path()});
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    // The text as tembo writes it, and the record of the keys it was made
    // from after it.
    const std::string seen = file("seen");
    const std::string expected = in_charset(utf8(text), c.charset);
    EXPECT_EQ(seen.substr(0, expected.size()), expected);
    EXPECT_NE(seen.find(";@BASE 4 ", expected.size()), std::string::npos);
    EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
    EXPECT_EQ(file("charmap"), std::string(c.editors) + "\n");
    std::filesystem::remove(scratch.path() + "/MYKEYS.BAK");
  }
  // Without LANG or LC_ALL at all, as on a fresh system.
  scratch.write("MYKEYS.SET", SAMPLE);
  const Result bare = edit({"-y", "MYKEYS.SET"}, editor, "", {"LC_ALL", "LC_CTYPE", "LANG", "LANGUAGE"});
  EXPECT_EQ(bare.status, 0) << said_text(bare.error);
  EXPECT_EQ(file("charmap"), "UTF-8\n");
}

// With neither VISUAL nor EDITOR, the editor is Debian's choice for the
// user, sensible-editor, else the system's editor, else vi.
TEST_F(Edit, WithoutVisualOrEditorTheSystemsChoiceEdits) {
  // PATH holds the stand-in editors alone, and no wrapper's program.
  if (std::getenv("TEMBO_WRAPPER")) GTEST_SKIP() << "run under TEMBO_WRAPPER";
  std::filesystem::create_directory(scratch.path() + "/bin");
  // Only these: a system's own /usr/bin/editor is not this test's.
  const std::string path = std::string("PATH=") + scratch.path() + "/bin";
  for (const char* name : {"sensible-editor", "editor", "vi"}) {
    script(std::string("bin/") + name, "echo " + std::string(name) + " > " + scratch.path() + "/ran");
  }
  for (const char* name : {"sensible-editor", "editor", "vi"}) {
    SCOPED_TRACE(name);
    const Result result = run_tembo_edit({"MYKEYS.SET"}, scratch.path(),
                                         {.environment = {"VISUAL", "EDITOR", path, "TMPDIR=" + scratch.path() + "/tmp"}});
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    EXPECT_EQ(file("ran"), std::string(name) + "\n");
    std::filesystem::remove(scratch.path() + "/bin/" + name);
  }
}

TEST_F(Edit, RefusalUnderAUtf8LocaleNamesTheFileBeingEdited) {
  const std::string editor =
      script("spoil", "printf %s \"$f\" > " + scratch.path() + "/edited; sed -i 's/^ 41:\t^G/ 41:\tA/' \"$f\"");
  const Result result = edit({"MYKEYS.SET"}, editor, "n\n", {"LC_ALL=C.UTF-8"});
  EXPECT_EQ(result.status, 255);
  EXPECT_NE(result.error.find(said(own_name(file("edited")) + " (49) : ")), std::string::npos) << said_text(result.error);
}

TEST_F(Edit, JapaneseNamesOnAUtf8ScreenAreShownAsTheyAre) {
  const std::string folder = scratch.path() + "/日本 語";
  std::filesystem::create_directory(folder);
  const std::string settings = folder + "/キー設定.SET";
  scratch.write("日本 語/キー設定.SET", SAMPLE);
  const std::string spoil = script("spoil", "cp \"$f\" " + scratch.path() + "/seen; printf %s \"$f\" > " +
                                                scratch.path() + "/edited; sed -i 's/^ 41:\t^G/ 41:\tA/' \"$f\"");
  RunOptions on_screen{.terminal = true,
                       .environment = {"LC_ALL=C.UTF-8", "EDITOR=" + spoil, "TMPDIR=" + scratch.path() + "/tmp"}};
  // The text in UTF-8, the names in it as they are; refused, then left.
  on_screen.input = "n\n";
  const Result refused = run_tembo_edit({settings}, scratch.path(), on_screen);
  EXPECT_EQ(refused.status, 255);
  EXPECT_EQ(file("seen").find(";■ ATOK9Win キー定義"), 0u);
  EXPECT_NE(file("seen").find("〔" + own_name(scratch.path()) + "/日本 語/キー設定.SET  "), std::string::npos);
  EXPECT_NE(refused.output.find(own_name(file("edited")) + " (49) : "), std::string::npos) << refused.output;
  EXPECT_NE(refused.output.find("編集したテキストは " + folder + "/キー設定.DEF に残しました。"), std::string::npos)
      << refused.output;
  // Interrupted while the question waits: the message names the text kept.
  const std::string answers = scratch.path() + "/answers";
  ASSERT_EQ(mkfifo(answers.c_str(), 0600), 0);
  on_screen.input.clear();
  on_screen.input_fifo = answers;
  on_screen.default_interrupts = true;
  StartedRun run = start_tembo_edit({settings}, scratch.path(), on_screen);
  // Asked: the question is on the screen.
  const bool waits = wait_until([&] { return shows(run, "もう一度編集しますか？"); });
  kill(run.pid, waits ? SIGTERM : SIGKILL);
  const Result interrupted = finish_run(run);
  ASSERT_TRUE(waits);
  EXPECT_EQ(interrupted.status, 1000 + SIGTERM);
  EXPECT_NE(interrupted.output.find("中断しました。設定ファイルは変更していません。編集したテキストは " + file("edited") +
                                    " にあります。"),
            std::string::npos)
      << interrupted.output;
}

// In a log (standard error a pipe) every message is code page 932, the
// user's names in UTF-8 converted: the interrupt's message too, which is
// made before the editor opens.
TEST_F(Edit, JapaneseNamesInALogAreCodePage932EvenAsInterrupted) {
  scratch.write("キー設定.SET", SAMPLE);
  const std::string editor = script("waits", "printf %s \"$f\" > " + scratch.path() + "/edited.new; mv " + scratch.path() +
                                                  "/edited.new " + scratch.path() + "/edited; exec sleep 60");
  StartedRun run = start_tembo_edit({"-y", "キー設定.SET"}, scratch.path(),
                                    {.environment = {"LC_ALL=C.UTF-8", "EDITOR=" + editor, "TMPDIR=" + scratch.path() + "/tmp"},
                                     .default_interrupts = true});
  const bool editing = wait_until([&] { return std::filesystem::exists(scratch.path() + "/edited") && !file("edited").empty(); });
  kill(run.pid, editing ? SIGTERM : SIGKILL);
  const Result result = finish_run(run);
  ASSERT_TRUE(editing);
  const std::string text = file("edited");
  EXPECT_EQ(result.status, 1000 + SIGTERM);
  EXPECT_NE(result.error.find(said("\n中断しました。設定ファイルは変更していません。編集したテキストは " + text +
                                  " にあります。tembo-edit '" + scratch.path() + "/キー設定.SET' '" + text +
                                  "' で続きを編集できます。\n")),
            std::string::npos)
      << said_text(result.error);
}

// Another program writes the settings file while the user edits, or
// while the question waits. The edit applies only what the user changed
// (40: ^Q) onto what the file holds then; another's change to the same
// keys is a conflict: nothing written, both keys shown, the text kept.
TEST_F(Edit, AnotherProgramsChangeIsKeptOrIsAConflict) {
  // The sample's key line with digits at `at` (from the first digit).
  const auto with_digits = [](std::string bytes, std::size_t at, const std::string& digits) {
    return bytes.replace(bytes.find(cp932("キー=")) + 5 + at, digits.size(), digits);
  };
  const std::string another_key = with_digits(SAMPLE, 8, "1019");  // another operation's first key: ^Y
  const struct {
    const char* name;
    std::string other;   // what the other program writes
    std::string result;  // the settings file at the end; empty: as the other left it, nothing applied
  } changes[] = {
      {"a line after the key line", SAMPLE + "X=1\r\n", with_first_key_of_40("1011") + "X=1\r\n"},
      {"another operation's key", another_key, with_digits(another_key, 0, "1011")},
      {"the same operation's key", with_first_key_of_40("1019"), ""},
      {"the same operation, to the user's own keys", with_first_key_of_40("1011"), with_first_key_of_40("1011")},
  };
  const std::string answers = scratch.path() + "/answers";
  ASSERT_EQ(mkfifo(answers.c_str(), 0600), 0);
  for (const auto& change : changes) {
    for (const bool while_editing : {true, false}) {
      SCOPED_TRACE(std::string(change.name) + (while_editing ? ", while editing" : ", before the answer"));
      scratch.write("MYKEYS.SET", SAMPLE);
      std::filesystem::remove(scratch.path() + "/MYKEYS.BAK");
      std::filesystem::remove(scratch.path() + "/MYKEYS.DEF");
      scratch.write("OTHER", change.other);
      const std::string meddle = while_editing ? "cat " + scratch.path() + "/OTHER > " + scratch.path() + "/MYKEYS.SET; " : "";
      RunOptions options{.environment = {"EDITOR=" + script("meddle", meddle + TO_Q + " \"$f\""),
                                         "TMPDIR=" + scratch.path() + "/tmp"},
                         .input_fifo = answers};
      StartedRun run = start_tembo_edit({"MYKEYS.SET"}, scratch.path(), options);
      // A conflict, or nothing left to change, seen before the question is
      // said at once.
      const bool question = !(while_editing && (change.result.empty() || change.result == change.other));
      const bool asked =
          question && wait_until([&] { return shows(run, said("この変更を設定ファイルに書き込みますか？")); });
      if (!while_editing) scratch.write("MYKEYS.SET", change.other);
      if (asked) std::ofstream(answers) << "y\n";
      const Result result = finish_run(run);
      ASSERT_EQ(asked, question);
      const std::string listed = said("\n 40:\t^H\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)\n");
      EXPECT_EQ(result.error.find(listed), question ? 0u : std::string::npos) << said_text(result.error);
      if (change.result == change.other) {
        // Nothing left to write: said so, and nothing written.
        const std::string unchanged =
            said("\n" + own_name(scratch.path()) + "/MYKEYS.SET のキー定義は変わりません。何も書き込んでいません。\n");
        EXPECT_EQ(result.error.substr(result.error.size() - std::min(result.error.size(), unchanged.size())), unchanged)
            << said_text(result.error);
        EXPECT_EQ(result.status, 0) << said_text(result.error);
        EXPECT_EQ(file("MYKEYS.SET"), change.other);
        EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.BAK"));
        EXPECT_TRUE(private_files_gone());
        continue;
      }
      if (!change.result.empty()) {
        EXPECT_EQ(result.status, 0) << said_text(result.error);
        EXPECT_EQ(file("MYKEYS.SET"), change.result);
        EXPECT_EQ(file("MYKEYS.BAK"), change.other);
        EXPECT_TRUE(private_files_gone());
        continue;
      }
      EXPECT_EQ(result.status, 255);
      EXPECT_NE(result.error.find(said((question ? "書き込みますか？ (y/n) \n" : "\n") + own_name(scratch.path()) +
                                      "/MYKEYS.SET は、編集している間に別のプログラムが書き換えました。"
                                      "次の機能は、編集したキーと今のキーが違います。設定ファイルは変更していません。\n"
                                      " 40:\t^Y\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)\n")),
                std::string::npos)
          << said_text(result.error);
      EXPECT_EQ(file("MYKEYS.SET"), change.other);
      EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.BAK"));
      EXPECT_NE(file("MYKEYS.DEF").find(cp932(" 40:\t^Q")), std::string::npos);
    }
  }
}

// Two tembo-edit -y at once on different keys: the later one applies onto
// the earlier one's result, and both changes stand.
TEST_F(Edit, TwoEditsAtOnceOnDifferentKeysBothStand) {
  const std::string settings = scratch.path() + "/MYKEYS.SET";
  // The first edit closes only once the second has applied.
  const std::string slow = script("slow", TO_Q + " \"$f\"; for i in $(seq 400); do cmp -s " + settings + " " +
                                              scratch.path() + "/SAMPLE || exit 0; sleep 0.05; done; exit 1");
  const std::string quick = script("quick", "sed -i 's/^ 41:\t^G/ 41:\t^W/' \"$f\"");
  scratch.write("SAMPLE", SAMPLE);
  const auto options = [&](const std::string& editor) {
    return RunOptions{.environment = {"EDITOR=" + editor, "TMPDIR=" + scratch.path() + "/tmp"}};
  };
  StartedRun first = start_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(), options(slow));
  StartedRun second = start_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(), options(quick));
  const Result later = finish_run(first);
  const Result earlier = finish_run(second);
  EXPECT_EQ(earlier.status, 0) << said_text(earlier.error);
  EXPECT_EQ(later.status, 0) << said_text(later.error);
  const std::string text = run_tembo({"MYKEYS.SET"}, scratch.path()).output;
  EXPECT_NE(text.find(cp932(" 40:\t^Q")), std::string::npos);
  EXPECT_NE(text.find(cp932(" 41:\t^W")), std::string::npos);
  EXPECT_TRUE(private_files_gone());
}

// Ctrl-C pressed on the terminal while the editor runs reaches the editor
// too, and is the editor's: one that takes it as a key and saves leaves
// tembo-edit to go on and apply.
TEST_F(Edit, CtrlCOnTheTerminalBelongsToTheEditor) {
  const std::string pressed = scratch.path() + "/pressed";
  const std::string edited = scratch.path() + "/edited";
  const std::string editor = script("keys", "trap 'touch " + pressed + "' INT; touch " + edited + "; until [ -e " +
                                                pressed + " ]; do sleep 0.05; done; " + TO_Q + " \"$f\"");
  StartedRun run = start_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(),
                                    {.terminal = true,
                                     .terminal_interrupts = true,
                                     .environment = {"EDITOR=" + editor, "TMPDIR=" + scratch.path() + "/tmp"},
                                     .default_interrupts = true});
  const bool editing = wait_until([&] { return std::filesystem::exists(edited); });
  if (editing) {
    EXPECT_EQ(write(run.terminal, "\x03", 1), 1);
  }
  const Result result = finish_run(run, std::chrono::seconds(20));
  ASSERT_TRUE(editing);
  EXPECT_TRUE(std::filesystem::exists(pressed));
  EXPECT_EQ(result.status, 0) << said_text(result.output);
  EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
  EXPECT_TRUE(private_files_gone());
}

// An end that the user did not choose keeps what the editor holds of the
// typing: vim's swap file, nano's .save, beside the text. The signal is
// passed on to the editor itself; whether it dies of it or saves and exits
// 0, nothing is applied: the directory stays, the message names the text in
// it, and tembo-edit ends as killed by the signal. A SIGINT sent to
// tembo-edit alone (kill, timeout; not the terminal's Ctrl-C) is such an
// end too.
TEST_F(Edit, HangUpOrTerminationWhileEditingKeepsTheEditorsFiles) {
  const std::string start = "printf 'unsaved' > \"$(dirname \"$f\")/.MYKEYS.DEF.swp\"; echo $$ > " + scratch.path() +
                            "/editor; ";
  // Said once the editor is ready for the signal, the path whole once the
  // file has its name.
  const std::string ready = "printf %s \"$f\" > " + scratch.path() + "/edited.new; mv " + scratch.path() +
                            "/edited.new " + scratch.path() + "/edited; ";
  const struct {
    const char* name;
    std::string body;
  } editors[] = {
      {"ended by it", start + ready + "exec sleep 60"},
      {"saves and exits 0",
       start + "save() { kill $!; " + TO_Q + " \"$f\"; exit 0; }; trap save TERM HUP INT; " + ready + "sleep 60 & wait"},
  };
  for (const auto& e : editors) {
    for (const int signal_number : {SIGHUP, SIGTERM, SIGINT}) {
      SCOPED_TRACE(std::string(e.name) + ", signal " + std::to_string(signal_number));
      std::filesystem::remove(scratch.path() + "/edited");
      StartedRun run = start_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(),
                                        {.environment = {"EDITOR=" + script("typing", e.body),
                                                         "TMPDIR=" + scratch.path() + "/tmp"},
                                         .default_interrupts = true});
      const bool editing = wait_until([&] { return std::filesystem::exists(scratch.path() + "/edited"); });
      kill(run.pid, editing ? signal_number : SIGKILL);
      const Result result = finish_run(run);
      // The signal reached the editor itself: none is left running.
      const pid_t editor = std::atoi(file("editor").c_str());
      const bool editor_left = editor > 0 && kill(editor, 0) == 0;
      if (editor_left) kill(editor, SIGKILL);
      EXPECT_FALSE(editor_left);
      ASSERT_TRUE(editing);
      const std::string text = file("edited");
      EXPECT_EQ(read_file(text.substr(0, text.rfind('/')) + "/.MYKEYS.DEF.swp"), "unsaved");
      EXPECT_EQ(result.status, 1000 + signal_number);
      EXPECT_NE(result.error.find(said("\n中断しました。設定ファイルは変更していません。編集したテキストは " + text +
                                      " にあります。tembo-edit " + scratch.path() + "/MYKEYS.SET " + text +
                                      " で続きを編集できます。\n")),
                std::string::npos)
          << said_text(result.error);
      EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
      EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.BAK"));
    }
  }
}

// Taken up again as the message says, a text that an interrupt left is
// edited where it is, beside what the editor kept (its swap file), and the
// directory goes at the end that the user chose.
TEST_F(Edit, TextLeftByAnInterruptIsTakenUpInItsOwnDirectory) {
  const std::string typing = script("typing", "printf 'unsaved' > \"$(dirname \"$f\")/.MYKEYS.DEF.swp\"; " + TO_Q +
                                                  " \"$f\"; printf %s \"$f\" > " + scratch.path() + "/edited.new; mv " + scratch.path() +
                                                  "/edited.new " + scratch.path() + "/edited; exec sleep 60");
  StartedRun run = start_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(),
                                    {.environment = {"EDITOR=" + typing, "TMPDIR=" + scratch.path() + "/tmp"},
                                     .default_interrupts = true});
  const bool editing = wait_until([&] { return std::filesystem::exists(scratch.path() + "/edited"); });
  kill(run.pid, editing ? SIGTERM : SIGKILL);
  ASSERT_EQ(finish_run(run).status, 1000 + SIGTERM);
  ASSERT_TRUE(editing);
  const std::string text = file("edited");
  const std::string look = script("look", "printf %s \"$f\" > " + scratch.path() + "/seen; cp \"$(dirname \"$f\")/.MYKEYS.DEF.swp\" " +
                                              scratch.path() + "/swap");
  const Result again = edit({"-y", "MYKEYS.SET", text}, look);
  EXPECT_EQ(again.status, 0) << said_text(again.error);
  EXPECT_EQ(file("seen"), text);
  EXPECT_EQ(file("swap"), "unsaved");
  EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
  EXPECT_TRUE(private_files_gone()) << left_in("tmp");
}

// A kept text that is refused opens at the first line that the refusal
// names, as the second round of an edit does.
TEST_F(Edit, KeptTextOpensAtItsFirstRefusedLine) {
  ASSERT_EQ(edit({"MYKEYS.SET"}, "sed -i 's/^ 41:\t^G/ 41:\tA/'", "n\n").status, 255);
  std::filesystem::create_directory(scratch.path() + "/bin");
  const std::string vi = script("bin/vi", "echo \"$@\" >> " + scratch.path() + "/calls; sed -i 's/^ 41:\tA/ 41:\t^W/' \"$f\"");
  const Result again = edit({"-y", "MYKEYS.SET", "MYKEYS.DEF"}, vi);
  EXPECT_EQ(again.status, 0) << said_text(again.error);
  // Line 49 of the text is operation 41's.
  EXPECT_EQ(file("calls").substr(0, 4), "+49 ");
}

// A SIGTERM that comes as the editor ends, after it saved: the run ends
// as interrupted and applies nothing, however the editor ended.
TEST_F(Edit, TerminationAsTheEditorEndsIsNotLost) {
  for (const char* ending : {"exit 0", "exec sleep 1"}) {
    SCOPED_TRACE(ending);
    const std::string editor = script("last", TO_Q + " \"$f\"; kill -TERM $PPID; " + ending);
    const Result result = run_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(),
                                         {.environment = {"EDITOR=" + editor, "TMPDIR=" + scratch.path() + "/tmp"},
                                          .default_interrupts = true});
    EXPECT_EQ(result.status, 1000 + SIGTERM) << said_text(result.error);
    EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.BAK"));
    EXPECT_FALSE(private_files_gone());  // what was typed is kept
  }
}

// A SIGTERM at any moment of a run that changes nothing ends it whole:
// as interrupted, with that message alone, or as the run ends, with its
// own alone. The handler removes the private directory while the program
// may be anywhere (in malloc, say); a text that a message names is there,
// and no other is left. Many runs, each sent the signal a little later.
TEST_F(Edit, TerminationAtAnyMomentEndsWhole) {
  if (std::getenv("TEMBO_WRAPPER")) GTEST_SKIP() << "many short runs, timed as the program runs alone";
  const std::string unchanged =
      said("\n" + own_name(scratch.path()) + "/MYKEYS.SET のキー定義は変わりません。何も書き込んでいません。\n");
  const std::string interrupted = said("\n中断しました。設定ファイルは変更していません。");
  const std::string kept_at = said("編集したテキストは ");
  for (int run_number = 0; run_number < 300; ++run_number) {
    SCOPED_TRACE("SIGTERM after " + std::to_string(run_number * 20) + " microseconds");
    StartedRun run = start_tembo_edit(
        {"-y", "MYKEYS.SET"}, scratch.path(),
        {.environment = {"EDITOR=true", "TMPDIR=" + scratch.path() + "/tmp"}, .default_interrupts = true});
    std::this_thread::sleep_for(std::chrono::microseconds(run_number * 20));
    kill(run.pid, SIGTERM);
    const Result result = finish_run(run);
    if (result.status == 0) {
      ASSERT_EQ(result.error, unchanged);
      ASSERT_TRUE(private_files_gone());
      continue;
    }
    ASSERT_EQ(result.status, 1000 + SIGTERM) << said_text(result.error);
    // Before the guard is set, SIGTERM ends the program as it does any.
    if (result.error.empty()) continue;
    ASSERT_EQ(result.error.compare(0, interrupted.size(), interrupted), 0) << said_text(result.error);
    const std::size_t named = result.error.find(kept_at);
    if (named == std::string::npos) {
      ASSERT_EQ(result.error, said("\n中断しました。設定ファイルは変更していません。\n"));
      ASSERT_TRUE(private_files_gone()) << left_in("tmp");
      continue;
    }
    ASSERT_EQ(result.error.find(interrupted, 1), std::string::npos) << said_text(result.error);  // said once
    const std::size_t start = named + kept_at.size();
    const std::string text = result.error.substr(start, result.error.find(said(" にあります"), start) - start);
    ASSERT_TRUE(std::filesystem::is_regular_file(text)) << said_text(result.error);
    std::filesystem::remove_all(std::filesystem::path(text).parent_path());
    ASSERT_TRUE(private_files_gone()) << said_text(result.error);
  }
}

// Ctrl-C ends the editor (the terminal sends it there): the user's
// interrupt, not an editor's error; nothing applied, the text kept.
TEST_F(Edit, CtrlCThatEndsTheEditorIsAnInterrupt) {
  const std::string editor = script("ctrl-c", TO_Q + " \"$f\"; kill -INT $$");
  const Result result = run_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(),
                                       {.environment = {"EDITOR=" + editor, "TMPDIR=" + scratch.path() + "/tmp"},
                                        .default_interrupts = true});
  EXPECT_EQ(result.status, 1000 + SIGINT) << said_text(result.error);
  EXPECT_NE(result.error.find(said("\n中断しました。設定ファイルは変更していません。編集したテキストは ")), std::string::npos)
      << said_text(result.error);
  EXPECT_EQ(result.error.find(said("エラーで終わりました")), std::string::npos);
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
  EXPECT_FALSE(private_files_gone());
}

// The editor gets the signals as whoever started tembo-edit left them: an
// ignored SIGTERM or SIGHUP stays ignored (and tembo-edit ignores it too),
// SIGPIPE and SIGXFSZ are in their default action.
TEST_F(Edit, EditorGetsTheSignalsAsTheCallerLeftThem) {
  for (const bool ignored : {false, true}) {
    SCOPED_TRACE(ignored ? "started with them ignored" : "started with them in their default action");
    scratch.write("MYKEYS.SET", SAMPLE);
    std::filesystem::remove(scratch.path() + "/MYKEYS.BAK");
    const std::string editor = script(
        "signals", "grep '^SigIgn:' /proc/self/status > " + scratch.path() + "/ignored; " + TO_Q + " \"$f\"; " +
                       (ignored ? "kill -TERM $PPID; kill -HUP $PPID; " : "") + "exit 0");
    const Result result = run_tembo_edit(
        {"-y", "MYKEYS.SET"}, scratch.path(),
        {.environment = {"EDITOR=" + editor, "TMPDIR=" + scratch.path() + "/tmp"}, .default_interrupts = !ignored,
         .ignored_interrupts = ignored});
    const std::string line = file("ignored");
    ASSERT_EQ(line.compare(0, 8, "SigIgn:\t"), 0) << line;
    const unsigned long long mask = std::stoull(line.substr(8), nullptr, 16);
    const auto is_ignored = [mask](int number) { return (mask >> (number - 1) & 1) != 0; };
    EXPECT_EQ(is_ignored(SIGTERM), ignored);
    EXPECT_EQ(is_ignored(SIGHUP), ignored);
    EXPECT_FALSE(is_ignored(SIGPIPE));
    EXPECT_FALSE(is_ignored(SIGXFSZ));
    // Ignored by whoever started it, a SIGTERM or SIGHUP ends nothing.
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
  }
}

// One operation on two lines with other keys: refused with both lines,
// and the editor opens again at the first.
TEST_F(Edit, OperationNamedTwiceOpensTheEditorAgainAtTheFirstLine) {
  const std::string editor = script(
      "twice", "echo \"$@\" >> " + scratch.path() + "/calls; printf %s \"$f\" > " + scratch.path() +
                   "/edited; grep -q '^40: ^Y' \"$f\" || printf '40: ^Y [BS]\\r\\n' >> \"$f\"");
  // Named so that the editor is given +N.
  const std::string vi = scratch.path() + "/bin/vi";
  std::filesystem::create_directory(scratch.path() + "/bin");
  std::filesystem::create_symlink(editor, vi);
  const Result result = edit({"MYKEYS.SET"}, vi, "y\nn\n");
  EXPECT_EQ(result.status, 255);
  const std::string text = own_name(file("edited"));
  const std::string given = run_tembo({"MYKEYS.SET"}, scratch.path()).output;
  std::size_t line = 1;
  for (std::size_t at = 0; at < given.find(cp932(" 40:\t")); ++at) line += given[at] == '\n';
  EXPECT_NE(result.error.find(said("\n同じ機能を違うキーで定義している行があります。設定ファイルは変更していません。\n" + text +
                                  " (" + std::to_string(line) + ") : ")),
            std::string::npos)
      << said_text(result.error);
  EXPECT_NE(result.error.find(said(" : 40: ^Y [BS]\n")), std::string::npos) << said_text(result.error);
  EXPECT_NE(file("calls").find("+" + std::to_string(line) + " "), std::string::npos) << file("calls");
  EXPECT_EQ(file("MYKEYS.SET"), SAMPLE);
}

// Under an English locale tembo-edit speaks English: its banner, its
// questions, where it keeps a text and how to take it up again. The steps
// run in order on one settings file.
TEST_F(Edit, SaysItsWordsInEnglishUnderAnEnglishLocale) {
  const std::string at = own_name(scratch.path());
  const std::string resume = "To go on editing it: tembo-edit " + at + "/MYKEYS.SET " + at + "/MYKEYS.DEF\n";
  const std::string gone = script("gone", "rm \"$f\"");
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    std::string editor;
    std::string answers;
    int status;
    std::vector<std::string> said;  // in standard error, or for --help in standard output
  } steps[] = {
      {"help", {"--help"}, "true", "", 0,
       {"key definition editor\n\n  Usage: TEMBO-EDIT [-y] settings-file(*.SET)  [kept-text]\n"
        "         -y  write without asking\n"}},
      {"an editor that fails", {"MYKEYS.SET"}, "false", "", 255,
       {"\nThe editor false ended with an error. The settings file is unchanged.\n",
        "\nThe files that the editor left and the text being edited are in "}},
      {"an editor that removes the text", {"MYKEYS.SET"}, gone, "", 255,
       {"/MYKEYS.DEF is gone. The settings file is unchanged.\n"}},
      {"a change answered no", {"MYKEYS.SET"}, TO_Q, "n\n", 255,
       {"\nWrite these changes to the settings file? (y/n) \nNothing was written.\n\nThe edited text is kept in " +
        at + "/MYKEYS.DEF. " + resume}},
      {"the kept text taken up again and written", {"-y", "MYKEYS.SET", "MYKEYS.DEF"}, "true", "", 0,
       {"\nThe kept text " + at + "/MYKEYS.DEF is no longer needed and was deleted.\n"}},
      {"a refused text answered no", {"MYKEYS.SET"}, "sed -i 's/^ 41:\t^G/ 41:\tA/'", "n\n", 255,
       {"\nEdit it again? (y: edit / n: stop) \nThe edited text is kept in " + at + "/MYKEYS.DEF. " + resume}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const Result result = edit(step.arguments, step.editor, step.answers, {"LANG=en_US.UTF-8"});
    EXPECT_EQ(result.status, step.status) << said_text(result.error);
    const std::string& shown = step.arguments[0] == "--help" ? result.output : result.error;
    for (const std::string& words : step.said) EXPECT_NE(shown.find(words), std::string::npos) << said_text(shown);
    // None of tembo-edit's own words in Japanese.
    for (const char* japanese : {"編集", "残した", "エディタ", "書き込みますか", "確かめずに"}) {
      EXPECT_EQ(shown.find(said(japanese)), std::string::npos) << japanese << "\n" << said_text(shown);
    }
  }
  EXPECT_EQ(file("MYKEYS.SET"), with_first_key_of_40("1011"));
}

// The Windows build with a stand-in for the user's editor.
class WindowsEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* binary = std::getenv("TEMBO_EDITOR_BINARY");
    if (!windows_host() || !(binary && *binary)) {
      GTEST_SKIP() << "the Windows build with a stand-in editor program (TEMBO_EDITOR_BINARY)";
    }
    editor = binary;
  }
  std::string editor;  // the stand-in editor's path
};

// The Windows build starts %EDITOR% with CreateProcess and waits for it.
TEST_F(WindowsEdit, AppliesWhatTheEditorProgramWrote) {
  ScratchDirectory scratch;
  scratch.write("MYKEYS.SET", SAMPLE);
  std::filesystem::create_directory(scratch.path() + "/tmp");
  const std::string windows_editor = host_spelling(editor);
  for (const std::string& answers : {std::string(), std::string("y\n")}) {
    scratch.write("MYKEYS.SET", SAMPLE);
    std::vector<std::string> arguments = {"MYKEYS.SET"};
    if (answers.empty()) arguments.insert(arguments.begin(), "-y");
    const Result result = run_tembo_edit(arguments, scratch.path(),
                                         {.environment = {"EDITOR=" + windows_editor}, .input = answers});
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    EXPECT_EQ(read_file(scratch.path() + "/MYKEYS.SET"), with_first_key_of_40("1011"));
    EXPECT_EQ(read_file(scratch.path() + "/MYKEYS.BAK"), SAMPLE);
  }
}

// Notepad's "Unicode" (UTF-16) is read as the same text; a text kept in it
// is one that tembo-apply reads, and tembo-edit takes it up again. Named in
// Japanese where Wine runs in a Japanese locale.
TEST_F(WindowsEdit, TextSavedAsUnicodeIsReadKeptAndTakenUpAgain) {
  const char* locale = std::getenv("TEMBO_JAPANESE_LOCPATH");
  const bool japanese = locale && *locale;
  std::vector<std::string> environment;
  if (japanese) environment = {"LC_ALL=ja_JP.UTF-8", std::string("LOCPATH=") + locale};
  const std::string stem = japanese ? "キー設定" : "MYKEYS";
  ScratchDirectory scratch;
  set_modification_time(scratch.write(stem + ".SET", SAMPLE), 1709618829);
  const std::string unicode_editor = host_spelling(editor);
  environment.push_back("EDITOR=" + unicode_editor + " /unicode");
  const Result kept = run_tembo_edit({stem + ".SET"}, scratch.path(), {.environment = environment, .input = "n\n"});
  EXPECT_EQ(kept.status, 255);
  const std::string settings = shown_path(scratch.path() + "/" + stem + ".SET");
  const std::string text = shown_path(scratch.path() + "/" + stem + ".DEF");
  EXPECT_NE(kept.error.find(said("編集したテキストは " + text + " に残しました。tembo-edit " + settings + " " + text +
                                " で続きを編集できます。\n")),
            std::string::npos)
      << said_text(kept.error);
  EXPECT_EQ(read_file(scratch.path() + "/" + stem + ".DEF").substr(0, 2), "\xFF\xFE");
  const std::string expected = with_first_key_of_40("1011");
  const Result dry =
      run_tembo_apply({"-n", stem + ".SET", stem + ".DEF"}, scratch.path(), {.environment = environment});
  EXPECT_EQ(dry.status, 0) << said_text(dry.error);
  EXPECT_NE(dry.output.find(cp932(" 40:\t^H\t[BS]\t→\t^Q\t[BS]")), std::string::npos) << said_text(dry.output);
  // Taken up again and closed without a change: what was kept is applied.
  const Result again =
      run_tembo_edit({"-y", stem + ".SET", stem + ".DEF"}, scratch.path(), {.environment = environment});
  EXPECT_EQ(again.status, 0) << said_text(again.error);
  EXPECT_EQ(read_file(scratch.path() + "/" + stem + ".SET"), expected);
}

// Windows paths with blanks: the text's (named from the settings file's long
// name) and the editor's own, quoted as a command line quotes them, reach
// the editor whole; a settings file named by its short name keeps the text
// under its long name. (Wine takes TMP from its registry, not from the
// environment, so the private folder's own path has no blank here.)
TEST_F(WindowsEdit, BlanksInPathsAndShortNames) {
  ScratchDirectory scratch;
  scratch.write("Sample Long Name.SET", SAMPLE);
  std::filesystem::create_directories(scratch.path() + "/my editor");
  std::filesystem::copy_file(editor, scratch.path() + "/my editor/stand in editor.exe");
  const std::string listing = run_program({"wine", "cmd", "/c", "dir", "/x"}, scratch.path()).output;
  const std::size_t line = listing.find(" Sample Long Name.SET\r");
  ASSERT_NE(line, std::string::npos) << listing;
  const std::size_t start = listing.rfind(' ', line - 1) + 1;
  const std::string short_name = listing.substr(start, line - start);
  ASSERT_NE(short_name.find('~'), std::string::npos) << listing;
  const Result result = run_tembo_edit(
      {short_name}, scratch.path(),
      {.environment = {"EDITOR=\"" + host_spelling(scratch.path() + "/my editor/stand in editor.exe") + "\""},
       .input = "n\n"});
  EXPECT_EQ(result.status, 255) << said_text(result.error);
  EXPECT_NE(result.error.find(said("編集したテキストは " + shown_path(scratch.path() + "/Sample Long Name.DEF") +
                                  " に残しました。")),
            std::string::npos)
      << said_text(result.error);
  EXPECT_NE(read_file(scratch.path() + "/Sample Long Name.DEF").find(cp932(" 40:\t^Q\t\t[BS]")), std::string::npos);
}

// Ctrl-C while the editor runs, on Windows: the user's, to end tembo-edit
// once the editor has closed, nothing applied and the text kept. Pressed
// in the console, it reaches every program there; an editor may take it
// as a key and go on (tembo-edit sees it), or be ended by it (its status
// tells, whether or not tembo-edit sees it). Wine passes a SIGINT to a
// program as Ctrl-C; where the editor ends, only it gets one, since Wine
// may fail a program that ends while it starts the thread for a Ctrl-C
// (status 1, "wine client error").
TEST_F(WindowsEdit, CtrlCWhileTheEditorRunsEndsTheRunOnceItHasClosed) {
  const char* wrapper = std::getenv("TEMBO_WRAPPER");
  if (!wrapper || std::string(wrapper) != "wine") GTEST_SKIP() << "the Windows build under Wine";
  constexpr int STATUS_CONTROL_C_EXIT = 0xC000013A & 0xFF;  // as Wine reports it
  // Ctrl-C to the programs of the run's process group other than
  // tembo-edit: the editor.
  const auto interrupt_editor_only = [](pid_t group) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const pid_t pid = std::atoi(entry.path().filename().c_str());
      const std::string stat = pid > 0 ? read_file(entry.path() / "stat") : "";
      const std::size_t fields = stat.rfind(')');
      if (pid == group || fields == std::string::npos) continue;
      int process_group = 0;
      if (std::sscanf(stat.c_str() + fields + 1, " %*c %*d %d", &process_group) == 1 && process_group == group) {
        kill(pid, SIGINT);
      }
    }
  };
  const struct {
    const char* name;
    const char* mode;     // of the stand-in editor
    bool to_editor_only;  // else to the whole process group, as a console sends it
  } cases[] = {
      {"the editor takes it as a key, goes on and saves", "/ctrl-c-kept", false},
      {"the editor, which saved, is ended by it", "/ctrl-c-ends", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDirectory scratch;
    scratch.write("MYKEYS.SET", SAMPLE);
    const std::string marker = scratch.path() + "/waits";
    StartedRun run = start_tembo_edit(
        {"-y", "MYKEYS.SET"}, scratch.path(),
        {.environment = {"EDITOR=" + host_spelling(editor) + " " + c.mode + " " + host_spelling(marker)},
         .default_interrupts = true});
    const bool waits = wait_until([&] { return std::filesystem::exists(marker); });
    if (waits && c.to_editor_only) interrupt_editor_only(run.pid);
    if (waits && !c.to_editor_only) kill(-run.pid, SIGINT);
    const Result result = finish_run(run);
    ASSERT_TRUE(waits);
    EXPECT_EQ(result.status, STATUS_CONTROL_C_EXIT) << said_text(result.error);
    const std::string interrupted = said("\n中断しました。設定ファイルは変更していません。編集したテキストは ");
    ASSERT_EQ(result.error.compare(0, interrupted.size(), interrupted), 0) << said_text(result.error);
    EXPECT_EQ(read_file(scratch.path() + "/MYKEYS.SET"), SAMPLE);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.BAK"));
    // What the editor saved is kept where the message says: in the private
    // folder (Wine's own TEMP), read and removed through Windows.
    const std::size_t start = interrupted.size();
    const std::string text = result.error.substr(start, result.error.find(said(" にあります"), start) - start);
    EXPECT_NE(run_program({"wine", "cmd", "/c", "type", text}, scratch.path()).output.find(cp932(" 40:\t^Q")),
              std::string::npos)
        << text;
    run_program({"wine", "cmd", "/c", "rmdir", "/s", "/q", text.substr(0, text.rfind('\\'))}, scratch.path());
  }
}

TEST_F(WindowsEdit, NamesAHeldFileBeforeTheEditorOpens) {
  const char* holder = std::getenv("TEMBO_HOLD_BINARY");
  if (!(holder && *holder)) GTEST_SKIP() << "a program that holds a file (TEMBO_HOLD_BINARY)";
  ScratchDirectory scratch;
  scratch.write("MYKEYS.SET", SAMPLE);
  scratch.write("MYKEYS.BAK", "an older backup");
  const std::string windows_editor = host_spelling(editor);
  for (const char* held : {"MYKEYS.SET", "MYKEYS.BAK"}) {
    SCOPED_TRACE(held);
    StartedRun holding = start_program({"wine", holder, held, "4000"}, scratch.path());
    const std::string marker = scratch.path() + "/" + held + ".HELD";
    const bool holds = wait_until([&] { return std::filesystem::exists(marker); });
    const Result result =
        holds ? run_tembo_edit({"-y", "MYKEYS.SET"}, scratch.path(), {.environment = {"EDITOR=" + windows_editor}})
              : Result();
    EXPECT_EQ(finish_run(holding).status, 0);
    ASSERT_TRUE(holds);
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.error, said("\n" + shown_path(scratch.path() + "/" + held) +
                                " は他のプログラムが使用中です。そのプログラムを閉じてから、もう一度実行してください。"
                                "設定ファイルは変更していません。\n"));
    EXPECT_EQ(read_file(scratch.path() + "/MYKEYS.SET"), SAMPLE);
    EXPECT_FALSE(std::filesystem::exists(scratch.path() + "/MYKEYS.DEF"));
    std::filesystem::remove(marker);
  }
}

// A settings file that another program holds just as the edit is applied
// is named as in use, as tembo-apply names it, not as a file that cannot
// be opened or changed since: the edit is kept to be taken up again.
TEST_F(WindowsEdit, NamesAFileHeldWhileTheUserEdits) {
  const char* holder = std::getenv("TEMBO_HOLD_BINARY");
  if (!(holder && *holder)) GTEST_SKIP() << "a program that holds a file (TEMBO_HOLD_BINARY)";
  ScratchDirectory scratch;
  scratch.write("MYKEYS.SET", SAMPLE);
  const std::string editing = scratch.path() + "/editing";
  const std::string held = scratch.path() + "/MYKEYS.SET.HELD";
  StartedRun run = start_tembo_edit(
      {"-y", "MYKEYS.SET"}, scratch.path(),
      {.environment = {"EDITOR=" + host_spelling(editor) + " /waits " + host_spelling(editing)}});
  const bool edits = wait_until([&] { return std::filesystem::exists(editing); });
  StartedRun holding = start_program({"wine", holder, "MYKEYS.SET", "6000"}, scratch.path());
  const bool holds = edits && wait_until([&] { return std::filesystem::exists(held); });
  std::filesystem::remove(editing);
  const Result result = finish_run(run);
  EXPECT_EQ(finish_run(holding).status, 0);
  ASSERT_TRUE(holds);
  EXPECT_EQ(result.status, 255);
  const std::string settings = shown_path(scratch.path() + "/MYKEYS.SET");
  const std::string kept = shown_path(scratch.path() + "/MYKEYS.DEF");
  EXPECT_EQ(result.error, said("\n" + settings +
                              " は他のプログラムが使用中です。そのプログラムを閉じてから、もう一度実行してください。"
                              "設定ファイルは変更していません。\n\n編集したテキストは " + kept +
                              " に残しました。tembo-edit " + settings + " " + kept + " で続きを編集できます。\n"))
      << said_text(result.error);
  EXPECT_EQ(read_file(scratch.path() + "/MYKEYS.SET"), SAMPLE);
  EXPECT_NE(read_file(scratch.path() + "/MYKEYS.DEF").find(cp932(" 40:\t^Q")), std::string::npos);
}

}  // namespace
}  // namespace e2e
