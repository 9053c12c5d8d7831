/*
 * Checks that the record of a base key table survives what an editor may do to a kept text.
 * sample_keys makes the tables, record_only cuts the bare record lines out of what
 * with_base_record returns, and FORMS wraps one ASCII text in each encoding, so that the same case
 * runs through all of them. The tests read a whole record back, tell a damaged one from none, and
 * have a whole one put in place of what is left.
 */
#include "edit/base_record.h"

#include <gtest/gtest.h>

#include <functional>

namespace tembo {
namespace {

// The shift makes the tables differ: number 1 gets (2, 1) and (0, 8) with shift 1, but (3, 1) and
// (0, 9) with shift 2. Slot 0 keeps its initial value, as the record's 4 times 448 digits are 8
// for each of the 224 functions and leave no room for it.
KeyTable sample_keys(int shift) {
  KeyTable keys{};
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    keys[number].first = make_key_code(static_cast<std::uint8_t>((number + shift) % 4), static_cast<std::uint8_t>(number));
    keys[number].second = make_key_code(0, static_cast<std::uint8_t>((number * 7 + shift) % 256));
  }
  return keys;
}

// The record as a text given to an editor holds it: code page 932 with
// CR LF, after some lines of the text.
std::string cp932_text(const KeyTable& base) {
  std::string text = "; a text\r\n40:\t^H\t\t^B\r\n";
  // Replacing byte by byte cannot split a character: 0x0A is never the second byte of one in code
  // page 932.
  for (const char byte : message_in_cp932(base_record(base))) text += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
  return text;
}

std::string widened(std::string_view ascii, bool little_endian) {
  std::string wide = little_endian ? "\xFF\xFE" : "\xFE\xFF";
  // Right for ASCII alone, where the high byte of each UTF-16 unit is zero. The braces make a
  // string of two bytes, the zero included.
  for (const char byte : ascii) wide += little_endian ? std::string{byte, '\0'} : std::string{'\0', byte};
  return wide;
}

// The record's lines alone, in ASCII, LF or CR LF.
std::string record_only(const KeyTable& base, bool dos) {
  std::string text;
  // The starting text must hold an LF and no CR: with_base_record takes its line ends from it, and
  // an empty text would give CR LF, which the loop below would turn into CR CR LF.
  for (const char byte : with_base_record("40: ^H ^B\n", base)) text += byte;
  text = text.substr(text.find(";@BASE"));
  if (!dos) return text;
  std::string crlf;
  for (const char byte : text) crlf += byte == '\n' ? std::string("\r\n") : std::string(1, byte);
  return crlf;
}

// Each form a kept text may come in, from the same ASCII lines.
struct Form {
  const char* name;
  std::function<std::string(std::string_view)> of;
};
const Form FORMS[] = {
    {"bytes, CR LF", [](std::string_view ascii) { return std::string(ascii); }},
    {"UTF-8 with its mark", [](std::string_view ascii) { return "\xEF\xBB\xBF" + std::string(ascii); }},
    {"UTF-16 LE", [](std::string_view ascii) { return widened(ascii, true); }},
    {"UTF-16 BE", [](std::string_view ascii) { return widened(ascii, false); }},
};

TEST(BaseRecord, IsReadBackInEveryFormOfAKeptText) {
  const KeyTable base = sample_keys(1);
  const BaseReading cp932 = read_base_record(cp932_text(base));
  ASSERT_EQ(cp932.state, BaseState::FOUND);
  EXPECT_EQ(cp932.keys, base);
  for (const Form& form : FORMS) {
    SCOPED_TRACE(form.name);
    const std::string text = form.of("; a text\r\n40: ^H ^B\r\n" + record_only(base, true));
    const BaseReading reading = read_base_record(text);
    ASSERT_EQ(reading.state, BaseState::FOUND);
    EXPECT_EQ(reading.keys, base);
  }
}

TEST(BaseRecord, ARecordNotWholeIsDamagedAndNoneIsNone) {
  const KeyTable base = sample_keys(2);
  const std::string record = record_only(base, false);
  std::string digit_changed = record;
  const std::size_t digit = digit_changed.find(' ', digit_changed.find("@BASE 2")) + 9;
  digit_changed[digit] = digit_changed[digit] == '0' ? '1' : '0';
  std::string line_gone = record;
  line_gone.erase(line_gone.find(";@BASE 3"), line_gone.find(";@BASE 4") - line_gone.find(";@BASE 3"));
  const std::string other = record_only(sample_keys(3), false);
  const struct {
    const char* what;
    std::string text;
    BaseState state;
  } cases[] = {
      {"no record", "40: ^H ^B\n", BaseState::NONE},
      {"the same record twice", record + record, BaseState::FOUND},
      {"a digit changed", digit_changed, BaseState::DAMAGED},
      {"a line deleted", line_gone, BaseState::DAMAGED},
      {"the checksum cut", record.substr(0, record.size() - 2) + "\n", BaseState::DAMAGED},
      {"two records of other keys", record + other, BaseState::DAMAGED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Form& form : FORMS) {
      SCOPED_TRACE(form.name);
      EXPECT_EQ(read_base_record(form.of(c.text)).state, c.state);
    }
  }
}

TEST(BaseRecord, IsPutBackWholeOnceWhereTheUserTookItApart) {
  const KeyTable base = sample_keys(4);
  const std::string record = record_only(base, true);
  std::string damaged = record;
  damaged.erase(damaged.find(";@BASE 2"), damaged.find(";@BASE 3") - damaged.find(";@BASE 2"));
  const std::string user_lines = "; mine\r\n40: ^Q ^B\r\n";
  for (const Form& form : FORMS) {
    SCOPED_TRACE(form.name);
    // Four starting points: no record, one without its second line, a whole one of other keys, and
    // a last line without its line end. That last text still holds one CR LF, so CR LF is also
    // what closes its open line.
    for (const std::string& text : {form.of(user_lines), form.of(user_lines + damaged),
                                    form.of(user_lines + record_only(sample_keys(5), true)),
                                    form.of(user_lines.substr(0, user_lines.size() - 2))}) {
      const std::string mended = with_base_record(text, base);
      const BaseReading reading = read_base_record(mended);
      ASSERT_EQ(reading.state, BaseState::FOUND);
      EXPECT_EQ(reading.keys, base);
      // The user's lines stay, each on its own line, and the record follows.
      EXPECT_EQ(mended.substr(0, form.of(user_lines).size()), form.of(user_lines));
      EXPECT_EQ(mended, form.of(user_lines + record));
    }
    // A text with the record whole is left as it is.
    EXPECT_EQ(with_base_record(form.of(user_lines + record), base), form.of(user_lines + record));
  }
}

}  // namespace
}  // namespace tembo
