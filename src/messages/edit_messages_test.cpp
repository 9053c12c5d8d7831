/*
 * Pins down the exact bytes of the session's closing messages in Japanese and English, along with
 * which answers count as a yes. Small builders make the outcomes by hand, so no editor runs and no
 * settings file is touched. The endings are run from a table, once per language, and compared
 * whole, which also fixes the blank lines and the spacing between sentences.
 */
#include "messages/edit_messages.h"

#include <gtest/gtest.h>

#include "host/editor.h"
#include "words/words.h"

namespace tembo {
namespace {

// Each test says in the language it sets, and leaves Japanese behind.
class EditMessages : public ::testing::Test {
 protected:
  // The language outlives a single test, so it is put back here, which also happens when a test
  // fails partway.
  void TearDown() override { set_language(Language::JAPANESE); }
};

// Covers the trimming and the cut at the first LF: "y\nn" is a yes because only its first line is
// read, and "n\ny" is not for the same reason. "ye" and "yess" show that the whole word must
// match.
TEST_F(EditMessages, YOrYesInAnyCaseIsAYes) {
  const struct {
    const char* answer;
    bool yes;
  } cases[] = {
      {"y", true},   {"Y", true},    {"yes", true},   {"y\r", true},  {"yes\r\n", true}, {"y\nn", true},
      {" y", true},  {"y \r\n", true}, {"\tyes", true}, {"Yes", true}, {"YES", true},  {"yEs\r", true},
      {"n", false},  {"", false},    {"\n", false},   {"no", false},  {"yess", false},   {"y y", false},
      {"ye", false}, {"n\ny", false}, {"  ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_yes(c.answer), c.yes) << '"' << c.answer << '"';
}

// The named file and the settings file are the same here, with one string as both shown and host
// path, so the expected messages can spell the path just as it was given.
ApplyFiles settings_files_at(const char* settings) {
  ApplyFiles files;
  files.named = files.settings = ResolvedPath{settings, settings};
  return files;
}

// The fields for a resumed text stay at their defaults, so the expected messages end with the
// resume command.
EditOutcome kept_at(const char* kept, KeptBecause because) {
  EditOutcome outcome;
  outcome.end = EditEnd::KEPT;
  outcome.kept = kept;
  outcome.kept_because = because;
  return outcome;
}

// How an edit that was not applied ends, in either language: the kept
// text named, and the command that takes it up again.
TEST_F(EditMessages, EndsThatKeepTheText) {
  // Status 1 is not negative, so the message says that the editor ended with an error, not that it
  // could not start. With kept empty and resumed set, the older text is the one offered.
  EditOutcome failed;
  failed.end = EditEnd::EDITOR_FAILED;
  failed.editor = "vi";
  failed.editor_status = 1;
  failed.directory = "/T/TEMBO-EDIT-X";
  failed.resumed = "/D/MYKEYS.D01";
  EditOutcome gone;
  gone.end = EditEnd::TEXT_REMOVED;
  gone.text = "/T/TEMBO-EDIT-X/MYKEYS.DEF";
  // Names in capitals show alike on every host; one with a blank is
  // quoted as the host's shell quotes it.
  const std::string blank = shell_word("/D/MY KEYS.D01");
  const struct {
    const char* name;
    EditOutcome outcome;
    int status;
    std::string japanese;
    std::string english;
  } cases[] = {
      {"answered no", kept_at("/D/MYKEYS.DEF", KeptBecause::NOT_WRITTEN), 255,
       "\n何も書き込んでいません。\n\n編集したテキストは /D/MYKEYS.DEF に残しました。"
       "tembo-edit /D/MYKEYS.SET /D/MYKEYS.DEF で続きを編集できます。\n",
       "\nNothing was written.\n\nThe edited text is kept in /D/MYKEYS.DEF. "
       "To go on editing it: tembo-edit /D/MYKEYS.SET /D/MYKEYS.DEF\n"},
      {"a private file not written", kept_at("/D/MY KEYS.D01", KeptBecause::CANNOT_WRITE), 255,
       "\n一時ファイルに書き込めません。設定ファイルは変更していません。\n\n編集したテキストは /D/MY KEYS.D01 に残しました。"
       "tembo-edit /D/MYKEYS.SET " + blank + " で続きを編集できます。\n",
       "\nCannot write to a temporary file. The settings file is unchanged.\n\nThe edited text is kept in "
       "/D/MY KEYS.D01. To go on editing it: tembo-edit /D/MYKEYS.SET " + blank + "\n"},
      {"the editor failed", failed, 255,
       "\nエディタ vi がエラーで終わりました。設定ファイルは変更していません。\n\n残したテキスト /D/MYKEYS.D01 は"
       "そのままです。tembo-edit /D/MYKEYS.SET /D/MYKEYS.D01 で続きを編集できます。\n\nエディタが残したファイルと"
       "編集中のテキストは /T/TEMBO-EDIT-X にあります。\n",
       "\nThe editor vi ended with an error. The settings file is unchanged.\n\nThe kept text /D/MYKEYS.D01 is as "
       "it was. To go on editing it: tembo-edit /D/MYKEYS.SET /D/MYKEYS.D01\n\nThe files that the editor left and "
       "the text being edited are in /T/TEMBO-EDIT-X.\n"},
      {"the text removed", gone, 255,
       "\n編集したテキスト /T/TEMBO-EDIT-X/MYKEYS.DEF がなくなりました。設定ファイルは変更していません。\n",
       "\nThe edited text /T/TEMBO-EDIT-X/MYKEYS.DEF is gone. The settings file is unchanged.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const Language language : {Language::JAPANESE, Language::ENGLISH}) {
      // Set before the ending is built, since joined looks up the language at that moment to
      // decide on the blank between sentences.
      set_language(language);
      const Failure ending = edit_ending(c.outcome, settings_files_at("/D/MYKEYS.SET"));
      EXPECT_EQ(ending.status, c.status);
      EXPECT_EQ(ending.message.bytes(), language == Language::JAPANESE ? c.japanese : c.english);
    }
  }
}

// The first expectation sets no language and counts on Japanese being in force, which TearDown
// restores after each test of this fixture.
TEST_F(EditMessages, InterruptWhileEditingNamesTheText) {
  const ResolvedPath settings{"/D/MYKEYS.SET", "/D/MYKEYS.SET"};
  EXPECT_EQ(interrupted_editing_message(settings, "/T/X/MYKEYS.DEF").bytes(),
            "\n中断しました。設定ファイルは変更していません。編集したテキストは /T/X/MYKEYS.DEF にあります。"
            "tembo-edit /D/MYKEYS.SET /T/X/MYKEYS.DEF で続きを編集できます。\n");
  set_language(Language::ENGLISH);
  EXPECT_EQ(interrupted_editing_message(settings, "/T/X/MYKEYS.DEF").bytes(),
            "\nInterrupted. The settings file is unchanged. The edited text is in /T/X/MYKEYS.DEF. "
            "To go on editing it: tembo-edit /D/MYKEYS.SET /T/X/MYKEYS.DEF\n");
  EXPECT_EQ(question_message(Question::WRITE_CHANGES).bytes(), "\nWrite these changes to the settings file? (y/n) ");
  EXPECT_EQ(say(Said::EDIT_TITLE).bytes(), "key definition editor");
  EXPECT_NE(say(Said::EDIT_USAGE).bytes().find("-y  write without asking"), std::string::npos);
}

}  // namespace
}  // namespace tembo
