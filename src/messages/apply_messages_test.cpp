/*
 * Checks the words of refusals and change counts in Japanese and English. sample() fills a Refused
 * with what its kind needs, and the first test sends each kind through failure_of() in both
 * languages, using own_words() and is_ascii() to tell whether tembo's part is in the right one.
 * The other tests compare exact text for chosen cases. The language is shared state set by
 * set_language(), so each test sets the one it needs before it asks for a message.
 */
#include "messages/apply_messages.h"

#include <gtest/gtest.h>

#include <string>

#include "host/replace.h"
#include "settings/key_line.h"
#include "words/words.h"

namespace tembo {
namespace {

// Each test leaves the language as a run begins: Japanese.
class ApplyMessages : public ::testing::Test {
 protected:
  // TearDown() runs after a failed test too, so English cannot leak into the next one.
  void TearDown() override { set_language(Language::JAPANESE); }
};

// A refusal of `kind`, with what that kind names filled in.
Refused sample(Refusal kind) {
  // Every kind gets both paths and one place, because LINE_FAULT reads places.front() and the
  // first test looks for /d/MY.SET in most messages. The place has operation 0 and line number 3,
  // so it is shown as a line of a text.
  Refused refused;
  refused.kind = kind;
  refused.file = "/d/MY.SET";
  refused.other = "/d/MY.BAK";
  // A line of the user's text, ASCII, as the refused lines are quoted.
  refused.places.push_back({3, "40: ^Q [BS]\n"});
  // No default here, so a compiler can warn when a new kind has no sample.
  switch (kind) {
    case Refusal::NO_KEY_LINE: refused.search = KeyLineSearch::MISSING; break;
    case Refusal::LINE_FAULT: refused.fault = LineFault::FIRST_KEY; break;
    case Refusal::UNREAD_LINES:
      refused.places.front().why = Unread::NOT_AN_OPERATION;
      // The four bytes after ^ are the UTF-8 form of U+1F600, the character given at the end. The
      // reason line spells it "U+1F600", which is ASCII.
      refused.places.push_back({4, "41: ^\xF0\x9F\x98\x80\n", Unread::NO_CP932_FORM, U'\U0001F600'});
      break;
    case Refusal::UNUSABLE_KEYS: refused.places.front().first_key = KeyFault::NO_SUCH_KEY; break;
    case Refusal::CHANGED_SINCE_TEXT:
      // Differs from `file` in the case of one letter, so finding it in the message proves that
      // the header's path itself is shown.
      refused.header_path = "/D/MY.SET";
      refused.header_time = "1998-04-01 12:00:00";
      refused.file_time = "1998-04-02 09:30:00";
      break;
    case Refusal::LOCK_HELD:
      refused.lock = "/d/MY.LCK";
      // Files left by a run select the longer of the two lock messages, the one that lists them.
      refused.left_by_run = {"/d/.tembo-AAAAAA", "/d/.tbnew-BBBBBB"};
      break;
    case Refusal::LEFT_MIDWAY:
      // One file for each sentence of left_midway(); KEEP_COPY reaches its default.
      for (const LeftStep step :
           {LeftStep::BELONGS_AS_BACKUP, LeftStep::BELONGS_AS_SETTINGS, LeftStep::KEEP_OLDER_BACKUP, LeftStep::KEEP_COPY}) {
        refused.left.push_back({step, "/d/.tembo-AAAAAA", "/d/.tembo-AAAAAA", "/d/MY.B01", "/d/MY.B01"});
      }
      // Without a target there is no command to offer, which leads to the sentence that asks for
      // another name.
      refused.left.push_back({LeftStep::KEEP_COPY, "/d/.tembo-CCCCCC", "/d/.tembo-CCCCCC", "", ""});
      break;
    case Refusal::NO_ROOM: refused.bytes_needed = 4096; break;
    case Refusal::NOT_RESTORED:
      // A file moved aside selects the message with four names instead of three.
      refused.moved_aside = "/d/.tembo-AAAAAA";
      refused.temporary = "/d/.tbnew-BBBBBB";
      break;
    // These kinds need nothing beyond the fields filled in above.
    case Refusal::NONE:
    case Refusal::KINDS_END:
    case Refusal::CANNOT_OPEN:
    case Refusal::NOT_A_KEY_LINE_FILE:
    case Refusal::TEXT_AFTER_KEY_LINE:
    case Refusal::REPEATED:
    case Refusal::CONFLICT:
    case Refusal::NOT_A_TEXT:
    case Refusal::NO_BASE:
    case Refusal::BASE_DAMAGED:
    case Refusal::BACKUP_IN_THE_WAY:
    case Refusal::ANOTHER_FILE:
    case Refusal::NOT_A_SETTINGS_FILE:
    case Refusal::NOT_WRITABLE:
    case Refusal::HELD:
    case Refusal::CANNOT_REPLACE:
    case Refusal::CANNOT_CREATE:
    case Refusal::BACKUP_NOT_MADE:
    case Refusal::BACKUP_NOT_WRITABLE:
    case Refusal::BACKUP_READ_ONLY:
    case Refusal::CANNOT_WRITE:
    case Refusal::CHANGED: break;
  }
  return refused;
}

// Our own words of a message, the user's parts left out, and the key
// line's tag, which is the settings file's, not ours.
std::string own_words(const Message& message) {
  // A path is ASCII in either language and a quoted line may hold any bytes, so the user's parts
  // would blur the test of the language.
  std::string words;
  for (const Message::Part& part : message.parts()) {
    if (!part.users()) words += part.bytes;
  }
  // Erases every occurrence of the tag. Each round shortens the string, so the loop ends, provided
  // the tag is not empty: an empty one would be found again at 0 for ever.
  for (std::size_t at; (at = words.find(KEY_LINE_TAG)) != std::string::npos;) words.erase(at, KEY_LINE_TAG.size());
  return words;
}

bool is_ascii(std::string_view bytes) {
  for (const char byte : bytes) {
    // Where char is signed, a byte such as 0x82 is negative and would never reach 0x80 without the
    // cast. An empty string passes as ASCII, which is why the test checks for emptiness apart.
    if (static_cast<unsigned char>(byte) >= 0x80) return false;
  }
  return true;
}

// The switch in sample() names every kind.
TEST_F(ApplyMessages, EveryRefusalIsSaidInBothLanguages) {
  // Counts through the enumerators between NONE and KINDS_END, so the kinds must be consecutive
  // and KINDS_END must stay last.
  for (int at = static_cast<int>(Refusal::NONE) + 1; at < static_cast<int>(Refusal::KINDS_END); ++at) {
    const Refused refused = sample(static_cast<Refusal>(at));
    SCOPED_TRACE(at);
    set_language(Language::JAPANESE);
    // The words are fixed when the message is made: this one is still examined as Japanese after
    // the language has changed.
    const Message japanese = failure_of(refused).message;
    set_language(Language::ENGLISH);
    const Message english = failure_of(refused).message;
    EXPECT_FALSE(own_words(japanese).empty());
    // One byte outside ASCII is enough for Japanese, while English may have none; a sentence given
    // in the wrong language fails one of the two checks.
    EXPECT_FALSE(is_ascii(own_words(japanese))) << japanese.bytes();
    EXPECT_FALSE(own_words(english).empty());
    EXPECT_TRUE(is_ascii(own_words(english))) << english.bytes();
    // Neither drops what the refusal names.
    for (const Message* message : {&japanese, &english}) {
      const std::string bytes = message->bytes();
      // The sentences of these four kinds are made without a file name, so it is not asked of
      // them.
      if (refused.kind != Refusal::CANNOT_CREATE && refused.kind != Refusal::CANNOT_WRITE &&
          refused.kind != Refusal::UNREAD_LINES && refused.kind != Refusal::REPEATED) {
        EXPECT_NE(bytes.find("/d/MY.SET"), std::string::npos) << bytes;
      }
      for (const std::string& name : {refused.lock, refused.moved_aside, refused.temporary, refused.header_path}) {
        // An empty field is one that this kind does not name.
        if (!name.empty()) {
          EXPECT_NE(bytes.find(name), std::string::npos) << bytes;
        }
      }
      for (const std::string& name : refused.left_by_run) EXPECT_NE(bytes.find(name), std::string::npos) << bytes;
      if (refused.bytes_needed != 0) {
        EXPECT_NE(bytes.find("4096"), std::string::npos) << bytes;
      }
    }
  }
}

TEST_F(ApplyMessages, SentencesOfALineAreParted) {
  set_language(Language::ENGLISH);
  Refused refused = sample(Refusal::NO_ROOM);
  // The message has no line end of its own, so the second sentence follows after a space.
  EXPECT_EQ(failure_of(refused).message.bytes(),
            "\nThe disk that holds /d/MY.SET is short of room (4096 bytes more are needed). "
            "The settings file is unchanged.\n");
  refused = sample(Refusal::LEFT_MIDWAY);
  // Keeps only the older backup, which has a command, and adds a copy without a target, so both
  // endings of a line are seen. The list ends its last line, which puts the closing sentence on a
  // line of its own.
  refused.left.resize(1);
  refused.left.push_back({LeftStep::KEEP_COPY, "/d/.tembo-CCCCCC", "/d/.tembo-CCCCCC", "", ""});
  EXPECT_EQ(failure_of(refused).message.bytes(),
            "\nA run that replaced /d/MY.SET ended midway and left the files below. Each holds what no other file "
            "holds: do not delete them. Do as each line says, then run this again.\n"
            "  /d/.tembo-AAAAAA is the older backup /d/MY.BAK. To give it back its name: " +
                command_to_move(refused.left.front().host, refused.left.front().to_host) + "\n"
            "  /d/.tembo-CCCCCC is a copy of the settings file, unlike both the present /d/MY.SET and /d/MY.BAK. "
            "To keep it, give it another name.\n"
            "The settings file is unchanged.\n");
}

// Number 0 with operation 40 leads through refused_keys_line(), under the heading with the file's
// name. The second key has no fault, so neither its field nor a second reason appears.
TEST_F(ApplyMessages, RefusedKeysOfAKeyLineFileAreNamedByOperation) {
  Refused refused;
  refused.kind = Refusal::UNUSABLE_KEYS;
  refused.file = "/d/KEY.TXT";
  // 40: A and [BS], where ^H and [BS] are: the first key alone is refused.
  refused.places.push_back({0, std::string(), Unread::NONE, 0, KeyFault::CHARACTER_WITHOUT_CTRL, KeyFault::NONE, 40,
                            {0x0001, 0x0108}});
  // The description after the semicolon comes from the catalogue and is the same in both
  // languages.
  const struct {
    Language language;
    const char* message;
  } cases[] = {
      {Language::JAPANESE,
       "\n指定できないキーがあります。設定ファイルは変更していません。\n/d/KEY.TXT :\n"
       " 40:\t第１キー A\t; １文字削除(カーソルの左側)\n"
       "  （文字キーは CTRL と組み合わせた指定（^A など）だけが可能です）\n"},
      {Language::ENGLISH,
       "\nSome keys cannot be given. The settings file is unchanged.\n/d/KEY.TXT :\n"
       " 40:\tfirst key A\t; １文字削除(カーソルの左側)\n"
       "  (A character key can be given only with CTRL, as ^A)\n"},
  };
  for (const auto& c : cases) {
    set_language(c.language);
    EXPECT_EQ(failure_of(refused).message.bytes(), c.message);
  }
}

TEST_F(ApplyMessages, CountOfChangesInEnglishIsOneOrMany) {
  set_language(Language::ENGLISH);
  Applied applied;
  applied.wanted[40] = {0x1011, 0x0108};
  // The count comes from the size of `changed`, not from a comparison of the tables.
  applied.changed = {40};
  const auto ending = [&](ChangeCount count) {
    const std::string report = change_report(applied, count).bytes();
    // Takes the last line: the search starts before the final line end and finds the one ahead of
    // it. In "\nab\n", of size 4, it starts at 2, finds 0 and returns "ab\n".
    return report.substr(report.rfind('\n', report.size() - 2) + 1);
  };
  EXPECT_EQ(ending(CHANGES_MADE), "Changed the keys of 1 operation.\n");
  EXPECT_EQ(ending(CHANGES_PLANNED), "The keys of 1 operation will change.\n");
  EXPECT_EQ(ending(CHANGES_NOT_WRITTEN), "The keys of 1 operation would change. (-n: nothing was written)\n");
  // A second operation turns each of the three sentences to the plural.
  applied.wanted[41] = {0x1011, 0x0108};
  applied.changed = {40, 41};
  EXPECT_EQ(ending(CHANGES_MADE), "Changed the keys of 2 operations.\n");
  EXPECT_EQ(ending(CHANGES_PLANNED), "The keys of 2 operations will change.\n");
  EXPECT_EQ(ending(CHANGES_NOT_WRITTEN), "The keys of 2 operations would change. (-n: nothing was written)\n");
}

}  // namespace
}  // namespace tembo
