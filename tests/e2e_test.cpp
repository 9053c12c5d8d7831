// End-to-end: the built tembo run on files made here, its standard output,
// standard error and exit status compared byte for byte. Expected texts are
// written in UTF-8 and converted with iconv, apart from the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

const std::string TAG = cp932("キー=");

const std::string USAGE = out(
    "\nTEMBO.EXE ver.2.10 ― ATOK9 for WINDOWS キー定義支援ツール\n\n"
    "  Usage: (1) TEMBO 設定ファイルパス名(*.SET)  [ > 出力ファイルパス名(*.DEF)]\n"
    "         (2) TEMBO 定義ファイルパス名(*.DEF)  [ > 出力ファイルパス名]\n");

std::string settings_file(const std::string& line) {
  return cp932("[ATOK9]\r\n辞書１=ATOK9.DIC\r\n") + line + "\r\n" + cp932("学習=する\r\n");
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  EXPECT_EQ(start, text.size()) << "text ends without CR LF";
  return lines;
}

void expect_only_error(const Result& result, int status, const std::string& error) {
  EXPECT_EQ(result.status, status);
  EXPECT_EQ(result.error, error);
  EXPECT_EQ(result.output, "");
}

// The hand-written reference of a definition text after its header line,
// as tembo writes it (see MatchesTheReferenceTextLineForLine).
std::vector<std::string> reference_lines() {
  return lines_of(out(read_file(source_file("tests/reference/position_keys.def"))));
}

// 2024-03-05 06:07:09 UTC: the DOS time stamp keeps even seconds.
constexpr std::time_t MARCH_2024 = 1709618829;

// The definition text's first line, without its line end: the path and time
// stamp right-aligned in 56 bytes, which count the line end as one.
std::string header_line(const std::string& shown, const std::string& stamp) {
  const std::string field = cp932("〔" + shown + "  " + stamp + "〕\n");
  const std::string pad(field.size() < 56 ? 56 - field.size() : 0, ' ');
  return cp932(";■ ATOK9Win キー定義") + pad + field.substr(0, field.size() - 1);
}

// ---------------------------------------------------------------- command line

TEST(CommandLine, WrongArgumentCountShowsUsage) {
  ScratchDirectory scratch;
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"A.SET", "B.SET"}}) {
    expect_only_error(run_tembo(arguments, scratch.path()), 0, USAGE);
  }
}

// Our programs answer --help and --version on standard output with status
// 0; an option they do not know gets the usage on standard error and 255.
TEST(CommandLine, HelpAndVersionGoToStandardOutput) {
  ScratchDirectory scratch;
  const struct {
    Result (*run)(const std::vector<std::string>&, const std::string&, const RunOptions&);
    std::string banner;
    bool options;  // tembo-map, as tembo, takes any other word for a file's name
  } programs[] = {
      {run_tembo_apply, "TEMBO-APPLY.EXE ver.2.10 ― ATOK9 for WINDOWS キー定義行置き換えツール", true},
      {run_tembo_map, "TEMBO-MAP.EXE ver.2.10 ― ATOK9 for WINDOWS キー配置表作成ツール", false},
      {run_tembo_edit, "TEMBO-EDIT.EXE ver.2.10 ― ATOK9 for WINDOWS キー定義編集ツール", true},
  };
  for (const auto& p : programs) {
    SCOPED_TRACE(p.banner);
    const Result version = p.run({"--version"}, scratch.path(), {});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, said(p.banner + "\n"));
    EXPECT_EQ(version.error, "");
    for (const char* help : {"--help", "-h"}) {
      const Result asked = p.run({help}, scratch.path(), {});
      EXPECT_EQ(asked.status, 0);
      EXPECT_EQ(asked.output.find(said("\n" + p.banner + "\n\n  Usage: ")), 0u);
      EXPECT_EQ(asked.error, "");
    }
    // No argument at all, or an unknown option: the usage as an error.
    const Result none = p.run({}, scratch.path(), {});
    EXPECT_EQ(none.error.find(said("\n" + p.banner + "\n\n  Usage: ")), 0u);
    if (!p.options) continue;
    const Result unknown = p.run({"--versions"}, scratch.path(), {});
    EXPECT_EQ(unknown.status, 255);
    EXPECT_EQ(unknown.output, "");
    EXPECT_EQ(unknown.error, none.error);
  }
}

TEST(CommandLine, RefusesWildcardsBeforeLookingForFiles) {
  ScratchDirectory scratch;
  scratch.write("KEYA.DEF", "");
  scratch.write("KEYS.SET", "");
  for (const char* argument : {"*.SET", "KEY?.DEF", "dir*/KEYS.SET"}) {
    expect_only_error(run_tembo({argument}, scratch.path()), 255,
                      out("\nワイルドカードは指定できません\n"));
  }
}

TEST(CommandLine, OnlyReadableRegularFilesExist) {
  ScratchDirectory scratch;
  const std::string& dir = scratch.path();
  mkdir((dir + "/sub.set").c_str(), 0755);
  mkfifo((dir + "/pipe.set").c_str(), 0644);
  if (symlink((dir + "/sub.set").c_str(), (dir + "/link.set").c_str()) != 0) FAIL();
  if (symlink((dir + "/nothing").c_str(), (dir + "/dangling.set").c_str()) != 0) FAIL();
  for (const char* argument : {"missing.set", "sub.set", "pipe.set", "link.set", "dangling.set",
                               "sub.set/../missing.def", "."}) {
    const std::string shown = shown_path(argument == std::string(".") ? dir
                                         : argument == std::string("sub.set/../missing.def")
                                             ? dir + "/missing.def"
                                             : dir + "/" + argument);
    expect_only_error(run_tembo({argument}, dir), 255, out("\n" + shown + " は存在しません。\n"));
  }
  // A file's name with a directory's end names no file.
  scratch.write("K.SET", settings_file(key_line()));
  expect_only_error(run_tembo({"K.SET/"}, dir), 255, out("\n" + shown_path(dir + "/K.SET/") + " は存在しません。\n"));
}

TEST(CommandLine, PathTooLongIsShownAsTyped) {
  ScratchDirectory scratch;
  const std::string argument = std::string(1, '/') + std::string(255, 'k') + "/x.set";
  expect_only_error(run_tembo({argument}, scratch.path()), 255,
                    out("\n" + argument + " は存在しません。\n"));
}

TEST(CommandLine, OtherExtensionsShowUsage) {
  ScratchDirectory scratch;
  for (const char* name : {"KEYS", "KEYS.TXT", "KEYS.SET.BAK", "KEYS.SETX", "KEYS.DE"}) {
    scratch.write(name, settings_file(key_line()));
    expect_only_error(run_tembo({name}, scratch.path()), 255, USAGE);
  }
}

// ------------------------------------------------------------ settings file

class SettingsConversion : public ::testing::Test {
 protected:
  Result convert(const std::string& name, const std::string& bytes) {
    set_modification_time(scratch.write(name, bytes), MARCH_2024);
    return run_tembo({name}, scratch.path());
  }
  ScratchDirectory scratch;
};

// A name in UTF-8 is written in code page 932, and the header's field is
// as wide in the bytes written: the same line as for the name in code
// page 932.
TEST_F(SettingsConversion, HeaderOfAUtf8NameIsAsWideAsInCodePage932) {
  if (windows_host()) GTEST_SKIP() << "names in UTF-8 are POSIX's";
  const std::string bytes = settings_file(key_line({}));
  const Result utf8_named = convert("設定.SET", bytes);
  const Result cp932_named = convert(cp932("設定.SET"), bytes);
  ASSERT_EQ(utf8_named.status, 0);
  ASSERT_EQ(cp932_named.status, 0);
  const std::string header = lines_of(cp932_named.output).at(0);
  EXPECT_EQ(lines_of(utf8_named.output).at(0), header);
  EXPECT_EQ(header, header_line(shown_path(scratch.path() + "/") + "設定.SET", "124-03-05 06:07:08"));
}

TEST_F(SettingsConversion, WritesTheWholeDefinitionText) {
  // Position 0 holds operation 40, 8 operation 1, 33 operation 139.
  const Result result = convert(
      "k.set", settings_file(key_line({{0, "10080108"}, {8, "00200508"}, {33, "101E0440"},
                                          {223, "FFFE0020"}})));
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.error, "");
  const std::vector<std::string> lines = lines_of(result.output);
  ASSERT_EQ(lines.size(), 283u);

  // The shown path is upper-cased; the file itself is lower-case.
  EXPECT_EQ(lines[0], header_line(shown_path(scratch.path() + "/K.SET"), "124-03-05 06:07:08"));
  EXPECT_EQ(lines[1], ";---------------------------------------------------------------------------");
  EXPECT_EQ(lines[2], ";");
  EXPECT_EQ(lines[3], cp932("; [1]  変換操作"));
  EXPECT_EQ(lines[4], ";");
  EXPECT_EQ(lines[5], cp932("  1:\t[SPC]\t\t\\[BS]\t\t; 変換(次候補)１"));
  EXPECT_EQ(lines[6], cp932("  2:\t--  \t\t--  \t\t; 変換(次候補)２"));
  // Operation 40 comes after the 31 of group 1, the heading of group 2 and
  // operations 32 to 39.
  EXPECT_EQ(lines[37], cp932("; [2]  文字編集，確定，取消操作"));
  EXPECT_EQ(lines[47], cp932(" 40:\t^H\t\t[BS]\t\t; １文字削除(カーソルの左側)"));
  // Group 0 begins after nine headings and 138 entries; 139's second key,
  // a character key above 31, is written as nothing.
  EXPECT_EQ(lines[2 + 9 * 3 + 138 + 1], cp932("; [0]  未公開・リザーブ"));
  EXPECT_EQ(lines[2 + 10 * 3 + 138], cp932("139:\t^^\t\t\\\t\t; (ﾘｻﾞｰﾌﾞ)  265ﾊﾞｲﾄめ～"));
  EXPECT_EQ(lines[2 + 10 * 3 + 223], cp932("224:\t\\^????\t\t[SPC]\t\t; (ﾘｻﾞｰﾌﾞ) 1785ﾊﾞｲﾄめ～"));
  // The legend closes it, as the reference text has it.
  const std::vector<std::string> reference = reference_lines();
  ASSERT_EQ(reference.size(), 282u);
  for (std::size_t i = 256; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i], reference[i - 1]) << "line " << i + 1;
  }
}

// The whole text against a reference written by hand: tests/reference/
// position_keys.def holds every line after the header for a settings file
// whose position p holds first key ^ and the character 0x40 + p % 32, and
// second key [F01] + p / 32. So each line shows where its operation stands
// in the key line (" 40:\t^@\t\t[F01]" is position 0), and moving any
// operation, description or heading changes a line.
TEST_F(SettingsConversion, MatchesTheReferenceTextLineForLine) {
  std::string digits;
  for (int position = 0; position < 224; ++position) {
    char group[9];
    std::snprintf(group, sizeof group, "10%02x01%02x", position % 32, 33 + position / 32);
    digits += group;
  }
  const Result result = convert("REF.SET", settings_file(TAG + digits));
  ASSERT_EQ(result.status, 0) << result.error;
  const std::vector<std::string> lines = lines_of(result.output);
  const std::vector<std::string> expected = reference_lines();
  ASSERT_EQ(expected.size(), 282u);
  ASSERT_EQ(lines.size(), 283u);
  EXPECT_EQ(lines[0], header_line(shown_path(scratch.path() + "/REF.SET"), "124-03-05 06:07:08"));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lines[i + 1], expected[i]) << "line " << i + 2;
  }
}

// The header shows the last write in local time, as DOS keeps it.
TEST_F(SettingsConversion, TimeStampIsLocalTime) {
  const struct {
    const char* zone;
    std::time_t time;
    const char* stamp;
    bool summer_time = false;  // the zone keeps summer time
  } cases[] = {
      {"UTC", MARCH_2024, "124-03-05 06:07:08"},
      {"JST-9", MARCH_2024, "124-03-05 15:07:08"},
      {"JST-9", MARCH_2024 + 14 * 3600, "124-03-06 05:07:08"},  // the next day there
      // 2024-07-01 10:00:00 UTC, in summer time (UTC+2) in Central Europe.
      {"CET-1CEST,M3.5.0,M10.5.0/3", 1719828000, "124-07-01 12:00:00", true},
      {"CET-1CEST,M3.5.0,M10.5.0/3", MARCH_2024, "124-03-05 07:07:08", true},
  };
  const std::string path = scratch.write("TZ.SET", settings_file(key_line()));
  for (const auto& c : cases) {
    // Windows 95 to Me apply today's offset, whatever the date's rules.
    if (c.summer_time && windows_9x()) continue;
    set_modification_time(path, c.time);
    const Result result = run_tembo({"TZ.SET"}, scratch.path(), {.time_zone = c.zone});
    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(lines_of(result.output)[0],
              header_line(shown_path(scratch.path() + "/TZ.SET"), c.stamp))
        << c.zone << " " << c.time;
  }
}

TEST_F(SettingsConversion, LongPathGetsNoPadding) {
  const std::string dir = scratch.path() + "/" + std::string(60, 'd');
  mkdir(dir.c_str(), 0755);
  const std::string name = std::string(60, 'd') + "/K.SET";
  const Result result = convert(name, settings_file(key_line()));
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(lines_of(result.output)[0],
            cp932(";■ ATOK9Win キー定義〔" + shown_path(scratch.path() + "/" + name) +
                  "  124-03-05 06:07:08〕"));
}

TEST_F(SettingsConversion, OpensTheHostSpellingAndShowsItUpperCased) {
  if (windows_host()) GTEST_SKIP() << "Shift_JIS file names under Wine are not covered";
  // "ツ" is 0x83 0x63: upper-casing changes its second byte to 'C'.
  const std::string name = cp932("ツ") + "keys.set";
  const Result result = convert(name, settings_file(key_line()));
  ASSERT_EQ(result.status, 0) << result.error;
  const std::string header = lines_of(result.output)[0];
  EXPECT_NE(header.find(shown_path(scratch.path() + "/\x83\x63keys.set") + "  "), std::string::npos);
}

TEST_F(SettingsConversion, TimesOutsideTheDosRangeAreClamped) {
  const struct {
    std::time_t time;
    const char* stamp;
  } cases[] = {
      {86400, "80-01-01 00:00:00"},                 // 1970-01-02
      {315532800, "80-01-01 00:00:00"},             // 1980-01-01 00:00:00
      {4354819199, "207-12-31 23:59:58"},           // 2107-12-31 23:59:59
      {4354819200, "207-12-31 23:59:58"},           // 2108-01-01 00:00:00
      {4360262400, "207-12-31 23:59:58"},           // 2108-03-04: no wrap to 80-03-04
  };
  const std::string path = scratch.write("OLD.SET", settings_file(key_line()));
  for (const auto& c : cases) {
    set_modification_time(path, c.time);
    const Result result = run_tembo({"OLD.SET"}, scratch.path());
    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(lines_of(result.output)[0],
              header_line(shown_path(scratch.path() + "/OLD.SET"), c.stamp))
        << c.time;
  }
}

TEST_F(SettingsConversion, ReportsMissingAndMalformedKeyLines) {
  const std::string shown = shown_path(scratch.path() + "/K.SET");
  const std::string no_line = out("\n" + shown + " にはキー定義行(キー=..)がありません。\n");
  const std::string malformed = out("\n「キー=」定義行が正しくありません。\n");
  const std::string good = key_line();
  const struct {
    std::string bytes;
    std::string error;
  } cases[] = {
      {"", no_line},
      {cp932("[ATOK9]\r\nキー\r\n"), no_line},
      {" " + good + "\r\n", no_line},
      {"\x1A" + good + "\r\n", no_line},           // Ctrl-Z ends the file first
      {good + " \r\n", malformed},                 // one byte too long
      {good.substr(0, good.size() - 1) + "\r\n", malformed},
      {good + "0000\r\n", malformed},              // longer than the buffer
      {TAG + "\r\n", malformed},
      {good.substr(0, 100) + "\x1A" + good.substr(100), malformed},
  };
  for (const auto& c : cases) {
    expect_only_error(convert("K.SET", c.bytes), 1, c.error);
  }
}

TEST_F(SettingsConversion, AcceptsKeyLineVariants) {
  for (const std::string& bytes :
       {key_line(), key_line() + "\n", "a\n" + key_line() + "\r\n" + TAG + "\r\n",
        "\x83\x6C" + key_line().substr(2) + "\x1A garbage"}) {
    const Result result = convert("K.SET", bytes);
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(lines_of(result.output).size(), 283u);
  }
}

// ---------------------------------------------------------- definition file

class DefinitionConversion : public ::testing::Test {
 protected:
  Result convert(const std::string& bytes, const std::string& name = "K.DEF") {
    scratch.write(name, bytes);
    return run_tembo({name}, scratch.path());
  }
  std::string shown(const std::string& name = "K.DEF") const {
    return shown_path(scratch.path() + "/" + name);
  }
  ScratchDirectory scratch;
};

TEST_F(DefinitionConversion, WritesTheKeyLine) {
  const Result result = convert(
      "; comment\r\n"
      " 40:\t^H\t\t[BS]\t\t; one\r\n"
      "1: [spc] \\[bs]\r\n"
      "139:  ^^   \\   third ignored\n"
      "224: \\^???? [SPC]\r\n"
      "2: ^A ^B\r\n"
      "2: -- --\r\n"       // a later line replaces an earlier one
      "abc: ^A ^B\r\n"     // slot 0: never written
      "\x1A" "1: ^A ^A\r\n");
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.error, "");
  std::string digits(8 * 224, '0');
  digits.replace(8 * 0, 8, "10080108");
  digits.replace(8 * 8, 8, "00200508");
  digits.replace(8 * 9, 8, "ffffffff");
  digits.replace(8 * 33, 8, "101e001c");
  digits.replace(8 * 223, 8, "fffe0020");
  EXPECT_EQ(result.output, TAG + digits + "\r\n");
}

TEST_F(DefinitionConversion, ReportsTheFaultyLine) {
  const std::string number = out("\n機能番号の定義内容が不正です。\n");
  const std::string first = out("\n第１キー定義の定義内容が不正です。\n");
  const std::string second = out("\n第２キー定義の定義内容が不正です。\n");
  const struct {
    std::string bytes;
    std::string message;
    int line;
    std::string shown_line;  // the line as read, CR LF as tembo writes it
  } cases[] = {
      {"; c\r\n\r\n1: a b\r\n", number, 2, "\r\n"},
      {"1: a b\r\n:::; x\r\n", number, 2, ":::; x\r\n"},
      {"::: ; x\r\n", first, 1, "::: ; x\r\n"},
      {"225: a b\r\n", number, 1, "225: a b\r\n"},
      {"-1: a b", number, 1, "-1: a b"},
      {"40 ^H [BS]\r\n", first, 1, "40 ^H [BS]\r\n"},
      {";\r\n;\r\n40:\r\n", first, 3, "40:\r\n"},
      {" ; comment\r\n", first, 1, " ; comment\r\n"},
      {"40: ^H\r\n", second, 1, "40: ^H\r\n"},
      {"40: ^H ; [BS]\r\n", second, 1, "40: ^H ; [BS]\r\n"},
      // The line as read, byte for byte, though ﾏｴ (CF B4) reads as UTF-8.
      {"40: ^H ; \xCF\xB4\r\n", second, 1, "40: ^H ; \xCF\xB4\r\n"},
      {"40: ^H", second, 1, "40: ^H"},
      // A long line arrives in pieces of 511 bytes; the second is line 2.
      {"1: a b" + std::string(505, ' ') + "X\r\n", first, 2, "X\r\n"},
  };
  for (const auto& c : cases) {
    expect_only_error(convert(c.bytes), 255,
                      c.message + cp932(shown()) + " (" + std::to_string(c.line) + ") : " +
                          c.shown_line);
  }
}

TEST_F(DefinitionConversion, EmptyFileGivesAnEmptyTable) {
  const Result result = convert("");
  ASSERT_EQ(result.status, 0);
  EXPECT_EQ(result.output, TAG + std::string(8 * 224, '0') + "\r\n");
}

TEST_F(DefinitionConversion, LowerCaseExtensionAndLongTokens) {
  const std::string token = std::string(30, '^') + "[XFER]";
  const Result result = convert("40: " + token + " " + token + "\n", "keys.def");
  ASSERT_EQ(result.status, 0) << result.error;
  // 30 x 0x10 wraps to 0xe0, and the bracket adds 0x01.
  EXPECT_EQ(result.output.substr(5, 8), "e160e160");
}

// ------------------------------------------------------------------ output

TEST(FailedOutput, IsReportedInBothDirections) {
  ScratchDirectory scratch;
  scratch.write("K.SET", settings_file(key_line()));
  scratch.write("K.DEF", "1: a b\r\n");
  const std::string message = out("\n出力ファイルに書き込めません。\n");
  for (const Stdout mode : {Stdout::DEV_FULL, Stdout::CLOSED, Stdout::CLOSED_PIPE}) {
    for (const char* name : {"K.SET", "K.DEF"}) {
      const Result result = run_tembo({name}, scratch.path(), {.stdout_mode = mode});
      EXPECT_EQ(result.status, 255) << name;
      EXPECT_EQ(result.error, message) << name;
    }
  }
  // A file-size limit (`ulimit -f`) that the definition text outgrows: a
  // POSIX limit, which ends Wine itself.
  if (windows_host()) return;
  const Result limited = run_tembo({"K.SET"}, scratch.path(),
                                   {.stdout_mode = Stdout::FILE, .file_size_limit = 1000,
                                    .stdout_file = scratch.path() + "/K.DEF"});
  EXPECT_EQ(limited.status, 255);
  EXPECT_EQ(limited.error, message);
}

// A run that hangs ends in its time, with all that it started: the suite
// waits for nothing without end.
TEST(Harness, HungRunEndsWithItsProcessGroup) {
  if (windows_host()) GTEST_SKIP() << "POSIX process groups";
  ScratchDirectory scratch;
  StartedRun run = start_program({"/bin/sh", "-c", "sleep 60 & echo $! > background; exec sleep 60"}, scratch.path());
  ASSERT_TRUE(wait_until([&] { return !read_file(scratch.path() + "/background").empty(); }));
  const pid_t background = std::atoi(read_file(scratch.path() + "/background").c_str());
  const Result result = finish_run(run, std::chrono::milliseconds(500));
  EXPECT_EQ(result.status, -2);
  // Reaped by init in its time; gone or a zombie, it runs no more.
  EXPECT_TRUE(wait_until([&] {
    const std::string state = read_file("/proc/" + std::to_string(background) + "/stat");
    return state.empty() || state.find(") Z ") != std::string::npos;
  }));
}

TEST(Harness, ChildHoldsOnlyItsStandardStreams) {
  ScratchDirectory scratch;
  const std::vector<std::string> list_descriptors = {
      "/bin/sh", "-c", "fd=3; while [ $fd -lt 1024 ]; do [ -e /proc/$$/fd/$fd ] && echo $fd; fd=$((fd + 1)); done; "
                       "[ -e /proc/$$/fd/1 ] && echo 1 >&2; exit 0"};
  const Result open = run_program(list_descriptors, scratch.path());
  EXPECT_EQ(open.output, "");
  EXPECT_EQ(open.error, "1\n");
  const Result closed = run_program(list_descriptors, scratch.path(), {.stdout_mode = Stdout::CLOSED});
  EXPECT_EQ(closed.error, "");
}

TEST(CommandLine, RemovedCurrentDirectoryShowsTheArgumentAsTyped) {
  if (windows_host()) GTEST_SKIP() << "Windows keeps the current directory in use";
  if (std::getenv("TEMBO_WRAPPER")) GTEST_SKIP() << "a wrapper's shell speaks of it too";
  ScratchDirectory scratch;
  const std::string gone = scratch.path() + "/gone";
  mkdir(gone.c_str(), 0755);
  expect_only_error(run_tembo({"keys.set"}, gone, {.remove_directory = true}), 255,
                    out("\nkeys.set は存在しません。\n"));
}

// ----------------------------------------------------- Windows path forms

TEST(WindowsPaths, ResolveAsTheHostDoes) {
  if (!windows_host()) GTEST_SKIP() << "for the Windows build under Wine";
  ScratchDirectory scratch;
  mkdir((scratch.path() + "/sub").c_str(), 0755);
  set_modification_time(scratch.write("k.set", settings_file(key_line())), MARCH_2024);
  std::string rooted = scratch.path() + "/k.set";  // no drive: the current one
  for (char& byte : rooted) {
    if (byte == '/') byte = '\\';
  }
  const std::string shown = shown_path(scratch.path() + "/k.set");
  for (const std::string& argument :
       {std::string("k.set"), std::string("Z:k.set"), rooted, std::string("sub\\..\\k.set"),
        std::string("sub/../k.set"), std::string(".\\sub\\\\..\\K.Set")}) {
    const Result result = run_tembo({argument}, scratch.path());
    ASSERT_EQ(result.status, 0) << argument << ": " << result.error;
    EXPECT_EQ(lines_of(result.output)[0], header_line(shown, "124-03-05 06:07:08")) << argument;
  }
}

TEST(WindowsPaths, MissingDrivesAndDevicesDoNotExist) {
  if (!windows_host()) GTEST_SKIP() << "for the Windows build under Wine";
  ScratchDirectory scratch;
  const struct {
    const char* argument;
    const char* shown;
  } cases[] = {
      {"Q:\\keys.set", "Q:\\KEYS.SET"},
      {"Q:keys.def", "Q:\\KEYS.DEF"},
      {"nul", "\\\\.\\NUL"},
      {"con", "\\\\.\\CON"},
  };
  for (const auto& c : cases) {
    expect_only_error(run_tembo({c.argument}, scratch.path()), 255,
                      out("\n" + std::string(c.shown) + " は存在しません。\n"));
  }
}

// ------------------------------------------------------------ hostile input

TEST(HostileInput, EmptyFiles) {
  ScratchDirectory scratch;
  scratch.write("E.SET", "");
  scratch.write("E.DEF", "");
  expect_only_error(run_tembo({"E.SET"}, scratch.path()), 1,
                    out("\n" + shown_path(scratch.path() + "/E.SET") + " にはキー定義行(キー=..)がありません。\n"));
  // An empty definition assigns nothing: every slot keeps (0, 0).
  const Result empty = run_tembo({"E.DEF"}, scratch.path());
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(empty.output, TAG + std::string(8 * 224, '0') + "\r\n");
}

TEST(HostileInput, RandomBytes) {
  // Random bytes without the few that end or split a line (LF, Ctrl-Z),
  // start a comment (';') or end a number (':'): the first 511 bytes are
  // line 1, which has no ':' and so no first key.
  ScratchDirectory scratch;
  std::string bytes;
  unsigned state = 12345;
  while (bytes.size() < 200000) {
    state = state * 1103515245 + 12345;
    const char byte = static_cast<char>(state >> 16);
    if (byte != '\n' && byte != '\x1A' && byte != ';' && byte != ':') bytes += byte;
  }
  scratch.write("R.SET", bytes);
  scratch.write("R.DEF", bytes);
  expect_only_error(run_tembo({"R.SET"}, scratch.path()), 1,
                    out("\n" + shown_path(scratch.path() + "/R.SET") +
                        " にはキー定義行(キー=..)がありません。\n"));
  expect_only_error(run_tembo({"R.DEF"}, scratch.path()), 255,
                    out("\n第１キー定義の定義内容が不正です。\n") +
                        cp932(shown_path(scratch.path() + "/R.DEF")) + " (1) : " +
                        bytes.substr(0, 511));
}

TEST(HostileInput, TwentyMegabyteLine) {
  ScratchDirectory scratch;
  const std::string line(20 << 20, 'x');
  scratch.write("L.SET", line);
  scratch.write("T.SET", TAG + line);
  scratch.write("L.DEF", "1: a b " + line);
  expect_only_error(run_tembo({"L.SET"}, scratch.path()), 1,
                    out("\n" + shown_path(scratch.path() + "/L.SET") + " にはキー定義行(キー=..)がありません。\n"));
  expect_only_error(run_tembo({"T.SET"}, scratch.path()), 1,
                    out("\n「キー=」定義行が正しくありません。\n"));
  // The first 511 bytes read as line 1, the next 511 as line 2.
  expect_only_error(run_tembo({"L.DEF"}, scratch.path()), 255,
                    out("\n第１キー定義の定義内容が不正です。\n") + cp932(shown_path(scratch.path() + "/L.DEF")) +
                        " (2) : " + std::string(511, 'x'));
}

TEST(HostileInput, NulBytesAreOrdinaryBytes) {
  ScratchDirectory scratch;
  std::string key = key_line({{0, "10080108"}});
  key[5 + 8 * 8 + 4] = '\0';  // operation 1's second key: "\0fff" reads as 0x0fff
  scratch.write("N.SET", settings_file(std::string("a\0b=c\r\n", 7) + key));
  const Result settings = run_tembo({"N.SET"}, scratch.path());
  ASSERT_EQ(settings.status, 0) << settings.error;
  EXPECT_EQ(lines_of(settings.output)[47], cp932(" 40:\t^H\t\t[BS]\t\t; １文字削除(カーソルの左側)"));
  EXPECT_EQ(lines_of(settings.output)[5], cp932("  1:\t--  \t\t\\????\t\t; 変換(次候補)１"));

  scratch.write("N.DEF", std::string("2: a ^H\0\r\n1: a\0b\r\n", 18));
  expect_only_error(run_tembo({"N.DEF"}, scratch.path()), 255,
                    out("\n第２キー定義の定義内容が不正です。\n") + cp932(shown_path(scratch.path() + "/N.DEF")) +
                        " (2) : " + std::string("1: a\0b\r\n", 8));
}

TEST(HostileInput, ReadErrorIsNoEndOfFile) {
  if (windows_host()) GTEST_SKIP() << "needs Linux's /proc";
  // Reading a process's memory at offset 0 fails with EIO.
  ScratchDirectory scratch;
  for (const char* name : {"MEM.SET", "MEM.DEF"}) {
    if (symlink("/proc/self/mem", (scratch.path() + "/" + name).c_str()) != 0) FAIL();
    expect_only_error(run_tembo({name}, scratch.path()), 255,
                      out("\n" + shown_path(scratch.path() + "/" + name) + " をオープンできません。\n"));
  }
}

TEST(HostileInput, UnreadableFileDoesNotExist) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ScratchDirectory scratch;
  chmod(scratch.write("U.SET", settings_file(key_line())).c_str(), 0);
  expect_only_error(run_tembo({"U.SET"}, scratch.path()), 255,
                    out("\n" + shown_path(scratch.path() + "/U.SET") + " は存在しません。\n"));
}

// ------------------------------------------------- names in UTF-8 (POSIX)

// A code page 932 text holds only code page 932: a name in UTF-8 goes into
// the header, the page and the messages in code page 932, a character
// that it has not as `?`, in the page as a character reference.
TEST(NamesInUtf8, TextsForFilesAndPipesHoldOnlyCodePage932) {
  if (windows_host()) GTEST_SKIP() << "names in UTF-8 are POSIX's";
  ScratchDirectory scratch;
  std::filesystem::create_directory(scratch.path() + "/한글");
  const std::string settings = settings_file(key_line({{0, "10080108"}}));
  scratch.write("キー設定.SET", settings);
  scratch.write("한글/キー.SET", settings);
  const Result text = run_tembo({"キー設定.SET"}, scratch.path());
  ASSERT_EQ(text.status, 0);
  EXPECT_EQ(text.output.find(cp932(";■ ATOK9Win キー定義〔" + upper(scratch.path()) + "/キー設定.SET  ")), 0u);
  EXPECT_NO_THROW(utf8(text.output));  // the whole text converts from code page 932
  const Result other = run_tembo({"한글/キー.SET"}, scratch.path());
  EXPECT_EQ(other.output.find(cp932(";■ ATOK9Win キー定義〔" + upper(scratch.path()) + "/?" "?/キー.SET  ")), 0u);

  const Result map = run_tembo_map({"한글/キー.SET"}, scratch.path());
  ASSERT_EQ(map.status, 0);
  EXPECT_NE(map.output.find(cp932("<p>〔" + scratch.path() + "/&#xD55C;&#xAE00;/キー.SET  ")), std::string::npos);
  EXPECT_NO_THROW(utf8(map.output));

  // A message through a pipe.
  scratch.write("K.DEF", "40: ^H [BS]\r\n");
  const Result apply = run_tembo_apply({"한글/キー.SET", "K.DEF"}, scratch.path());
  EXPECT_EQ(apply.status, 0);
  // Our own words: UTF-8, the name as the file system spells it.
  EXPECT_EQ(apply.error, said("\n" + scratch.path() + "/한글/キー.SET のキー定義は変わりません。何も書き込んでいません。\n"));
}

// ---------------------------------------------------------------- terminal

// On a terminal whose locale shows UTF-8, text is converted for a person's
// eyes; files and pipes keep code page 932. The Windows build writes to a
// console in UTF-16, which Wine shows on the terminal in its locale's
// characters.
class Terminal : public ::testing::Test {
 protected:
  void SetUp() override { scratch.write("K.SET", settings_file(key_line({{0, "10080108"}}))); }
  // What the terminal shows, without the cursor controls of Wine's console
  // and the CR it puts before the LF of each CR LF.
  static std::string seen(std::string shown) {
    if (!windows_host()) return shown;
    std::string text;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      if (shown[i] == '\x1b' && i + 1 < shown.size() && shown[i + 1] == '[') {
        i += 2;
        while (i < shown.size() && !(shown[i] >= 0x40 && shown[i] <= 0x7E)) ++i;
        continue;
      }
      if (shown.compare(i, 3, "\r\r\n") == 0) continue;
      text += shown[i];
    }
    return text;
  }
  // `text` as the terminal shows it: under Wine the console has set tabs
  // out as blanks to the next eighth column.
  static std::string as_shown(std::string_view text) {
    if (!windows_host()) return std::string(text);
    std::string shown;
    std::size_t column = 0;
    for (char byte : text) {
      if (byte == '\t') {
        do shown += ' '; while (++column % 8 != 0);
        continue;
      }
      shown += byte;
      // A character a column, whatever its bytes (Wine's console counts so).
      const bool continues = (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
      column = byte == '\n' || byte == '\r' ? 0 : column + !continues;
    }
    return shown;
  }
  static RunOptions on_terminal(const char* locale) {
    return {.terminal = true, .environment = {std::string("LC_ALL=") + locale}};
  }
  ScratchDirectory scratch;
};

TEST_F(Terminal, ShowsMessagesAndTextInUtf8) {
  if (windows_9x()) GTEST_SKIP() << "Windows 95 to Me write the bytes, which the console shows in its own code page";
  // The usage, as written in this UTF-8 source.
  const Result usage = run_tembo({}, scratch.path(), on_terminal("C.UTF-8"));
  EXPECT_EQ(usage.status, 0);
  EXPECT_EQ(seen(usage.output),
            dos("\nTEMBO.EXE ver.2.10 ― ATOK9 for WINDOWS キー定義支援ツール\n\n"
                "  Usage: (1) TEMBO 設定ファイルパス名(*.SET)  [ > 出力ファイルパス名(*.DEF)]\n"
                "         (2) TEMBO 定義ファイルパス名(*.DEF)  [ > 出力ファイルパス名]\n"));
  // The definition text: line 48 is operation 40's.
  const Result text = run_tembo({"K.SET"}, scratch.path(), on_terminal("C.UTF-8"));
  ASSERT_EQ(text.status, 0);
  const std::string shown = seen(text.output);
  EXPECT_NE(shown.find(as_shown(dos(" 40:\t^H\t\t[BS]\t\t; １文字削除(カーソルの左側)\n"))),
            std::string::npos);
  EXPECT_NE(shown.find(dos(";     キーの前に付ける \\, ^, @ の順序は自由です。\n")), std::string::npos);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), '\n'), 283);
}

TEST_F(Terminal, EachTerminalGetsItsLocalesCharacterSetAndPipesCodePage932) {
  if (windows_host()) GTEST_SKIP() << "a console is written in UTF-16 whatever the locale";
  const TestLocales locales;
  if (!locales.made()) GTEST_SKIP() << missing_tool("needs localedef and Debian's locales");
  // A name in UTF-8 and one in code page 932, each shown in the terminal's
  // characters.
  scratch.write("設定.SET", read_file(scratch.path() + "/K.SET"));
  scratch.write(cp932("表示.SET"), read_file(scratch.path() + "/K.SET"));
  scratch.write("K.DEF", "40: ^H [BS]\r\n");
  const std::string unchanged = " のキー定義は変わりません。何も書き込んでいません。\n";
  const struct {
    std::vector<std::string> environment;
    const char* charset;
  } cases[] = {
      {{"LC_ALL=C"}, "UTF-8"},
      {{"LC_ALL=POSIX"}, "UTF-8"},
      {{"LC_ALL", "LC_CTYPE", "LANG"}, "UTF-8"},  // a system without LANG
      {{"LC_ALL=ja_JP.eucJP", "LOCPATH=" + locales.path()}, "EUC-JP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment.front());
    const RunOptions options = {.terminal = true, .environment = c.environment};
    for (const std::string& name : {std::string("設定.SET"), cp932("表示.SET")}) {
      const Result apply = run_tembo_apply({name, "K.DEF"}, scratch.path(), options);
      EXPECT_EQ(apply.status, 0);
      const std::string shown = name == "設定.SET" ? name : "表示.SET";
      EXPECT_EQ(apply.output, in_charset("\n" + scratch.path() + "/" + shown + unchanged, c.charset));
    }
  }
  // Files and pipes keep code page 932.
  const Result file = run_tembo({"K.SET"}, scratch.path());
  ASSERT_EQ(file.status, 0);
  const Result piped = run_program(
      {"/bin/sh", "-c", tembo_program() + " K.SET | cat"}, scratch.path(),
      {.environment = {"LC_ALL=C.UTF-8"}});
  EXPECT_EQ(piped.output, file.output);
  const RunOptions euc = {.environment = {"LC_ALL=ja_JP.eucJP", "LOCPATH=" + locales.path()}};
  EXPECT_EQ(run_tembo({"K.SET"}, scratch.path(), euc).output, file.output);
}

TEST_F(Terminal, TemboApplyListsTheChangesInUtf8) {
  if (windows_9x()) GTEST_SKIP() << "Windows 95 to Me write the bytes, which the console shows in its own code page";
  scratch.write("K.DEF", "40: ^Q [BS]\r\n");
  const Result result = run_tembo_apply({"-n", "K.SET", "K.DEF"}, scratch.path(),
                                        on_terminal("C.UTF-8"));
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(seen(result.output),
            as_shown(said_lines("\n 40:\t^H\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)\n"
                                "\n1 件のキー定義が変わります。（-n: 何も書き込んでいません）\n")));
}

// A line quoted from a text is the user's own: shown as it is where it is
// UTF-8 already; and our words end with a line end, a lead byte at the end
// of a line without one shown as the byte it is, in a pipe too.
TEST_F(Terminal, QuotedLinesAreShownAsTheUsersOwn) {
  if (windows_host()) GTEST_SKIP() << "lines in UTF-8 are POSIX's";
  scratch.write("J.DEF", " 40:\t^Q\t[BS]\r\n 41:\t^Q\t[DEL]\tzz 設定\r\n");
  const Result shown = run_tembo_apply({"K.SET", "J.DEF"}, scratch.path(), on_terminal("C.UTF-8"));
  EXPECT_EQ(shown.status, 255);
  EXPECT_NE(shown.output.find("(2) :  41:\t^Q\t[DEL]\tzz 設定\n"), std::string::npos) << shown.output;
  scratch.write("C.DEF", "999:\t^H\t[BS]\t;x\xEA");
  const Result piped = run_tembo_apply({"K.SET", "C.DEF"}, scratch.path());
  EXPECT_EQ(piped.status, 255);
  const std::string end = "(1) : 999:\t^H\t[BS]\t;x?\n";
  EXPECT_EQ(piped.error.substr(piped.error.size() - std::min(piped.error.size(), end.size())), end);
}

TEST_F(Terminal, NamesInUtf8AreShownAsTheyAre) {
  if (windows_host()) GTEST_SKIP() << "names in UTF-8 are POSIX's";
  // The name's bytes are not code page 932: shown as they are, inside text
  // that is converted; a name in code page 932 is converted with the rest.
  scratch.write("設定.SET", read_file(scratch.path() + "/K.SET"));
  scratch.write("K.DEF", "40: ^H [BS]\r\n");
  const std::string unchanged = " のキー定義は変わりません。何も書き込んでいません。\n";
  const Result apply = run_tembo_apply({"設定.SET", "K.DEF"}, scratch.path(), on_terminal("C.UTF-8"));
  EXPECT_EQ(apply.status, 0);
  EXPECT_EQ(apply.output, "\n" + scratch.path() + "/設定.SET" + unchanged);
  const Result text = run_tembo({"設定.SET"}, scratch.path(), on_terminal("C.UTF-8"));
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.output.find("〔" + upper(scratch.path()) + "/設定.SET  "), std::string::npos);
  scratch.write(cp932("表示.SET"), read_file(scratch.path() + "/K.SET"));
  const Result sjis = run_tembo_apply({cp932("表示.SET"), "K.DEF"}, scratch.path(), on_terminal("C.UTF-8"));
  EXPECT_EQ(sjis.output, "\n" + scratch.path() + "/表示.SET" + unchanged);
  // A folder whose name ends in a byte that could begin a double-byte
  // character keeps the separator after it.
  std::filesystem::create_directory(scratch.path() + "/ab\xEA");
  scratch.write("ab\xEA/K.SET", read_file(scratch.path() + "/K.SET"));
  const Result lone = run_tembo_apply({"ab\xEA/K.SET", "K.DEF"}, scratch.path(), on_terminal("C.UTF-8"));
  EXPECT_EQ(lone.output, "\n" + scratch.path() + "/ab?/K.SET" + unchanged);
  // A folder in UTF-8 that holds a name in code page 932: each as it is.
  std::filesystem::create_directory(scratch.path() + "/日本語");
  scratch.write("日本語/" + cp932("表示.SET"), read_file(scratch.path() + "/K.SET"));
  const Result mixed =
      run_tembo_apply({"日本語/" + cp932("表示.SET"), "K.DEF"}, scratch.path(), on_terminal("C.UTF-8"));
  EXPECT_EQ(mixed.output, "\n" + scratch.path() + "/日本語/表示.SET" + unchanged);
}

// A definition text converted to UTF-8 and edited there reads as well:
// its keys and numbers are ASCII, its Japanese only in comments.
TEST_F(DefinitionConversion, TextInUtf8ReadsAsInCodePage932) {
  scratch.write("K.SET", read_file(source_file("examples/MYKEYS.SET")));
  const Result text = run_tembo({"K.SET"}, scratch.path());
  ASSERT_EQ(text.status, 0);
  const struct {
    const char* name;
    std::string text;
  } texts[] = {{"A.DEF", text.output}, {"B.DEF", utf8(text.output)}};
  for (auto [name, edited] : texts) {
    const std::string from = " 40:\t^H\t";
    ASSERT_NE(edited.find(from), std::string::npos);
    edited.replace(edited.find(from), from.size(), " 40:\t^Q\t");
    scratch.write(name, edited);
  }
  const Result cp932_read = run_tembo({"A.DEF"}, scratch.path());
  const Result utf8_read = run_tembo({"B.DEF"}, scratch.path());
  ASSERT_EQ(cp932_read.status, 0);
  EXPECT_EQ(utf8_read.status, 0);
  EXPECT_EQ(utf8_read.output, cp932_read.output);
  EXPECT_EQ(cp932_read.output.substr(5, 8), "10110108");  // 40 is at position 0
}

// -------------------------------------------------------------- round trip

TEST(RoundTrip, SettingsToDefinitionToKeyLineGivesTheLineBack) {
  // Every kind of code that the notation carries, spread over all groups.
  std::vector<unsigned> codes = {0xFFFF, 0xFFFE};
  for (unsigned modifier : {0x00u, 0x04u, 0x10u, 0x14u}) {
    for (unsigned number = 0; number <= 32; ++number) codes.push_back(modifier << 8 | number);
    for (unsigned number : {8u, 9u, 13u, 27u, 33u, 42u, 43u, 47u, 96u, 97u, 98u, 99u, 100u,
                            101u, 102u, 103u, 104u, 105u, 106u, 107u}) {
      codes.push_back((modifier | 0x01) << 8 | number);
    }
  }
  std::string digits;
  for (std::size_t i = 0; i < 2 * 224; ++i) {
    char group[8];
    std::snprintf(group, sizeof group, "%04X", codes[(i * 37 + 11) % codes.size()]);
    digits += group;
  }
  ScratchDirectory scratch;
  scratch.write("MY.SET", settings_file(TAG + digits));
  const Result definition = run_tembo({"MY.SET"}, scratch.path());
  ASSERT_EQ(definition.status, 0) << definition.error;
  scratch.write("MY.DEF", definition.output);
  const Result key = run_tembo({"MY.DEF"}, scratch.path());
  ASSERT_EQ(key.status, 0) << key.error;
  std::string lower = digits;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(key.output, TAG + lower + "\r\n");
}

TEST(RoundTrip, TheSampleSettingsFile) {
  ScratchDirectory scratch;
  const std::string sample = read_file(source_file("examples/MYKEYS.SET"));
  ASSERT_FALSE(sample.empty());
  scratch.write("MYKEYS.SET", sample);
  const Result definition = run_tembo({"MYKEYS.SET"}, scratch.path());
  ASSERT_EQ(definition.status, 0) << definition.error;
  scratch.write("MYKEYS.DEF", definition.output);
  const Result key = run_tembo({"MYKEYS.DEF"}, scratch.path());
  ASSERT_EQ(key.status, 0) << key.error;
  const std::size_t start = sample.find(TAG);
  EXPECT_EQ(key.output, sample.substr(start, 5 + 1792) + "\r\n");
}

}  // namespace
}  // namespace e2e
