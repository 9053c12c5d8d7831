// End-to-end: tembo-apply puts a key line into a settings file, changing
// nothing else and never leaving it half-written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "apply_case.h"
#include "e2e_support.h"

namespace e2e {
namespace {

const std::string TAG = cp932("キー=");

const std::string USAGE = said(
    "\nTEMBO-APPLY.EXE ver.2.10 ― ATOK9 for WINDOWS キー定義行置き換えツール\n\n"
    "  Usage: (1) TEMBO-APPLY [-n] 設定ファイルパス名(*.SET)  定義ファイルパス名(*.DEF)\n"
    "         (2) TEMBO-APPLY [-n] 設定ファイルパス名(*.SET)  キー定義行ファイルパス名\n"
    "         -n  変更点を表示するだけで、ファイルには書き込みません\n");

// A key line whose 224 groups are all `group`.
std::string key_line_of(const std::string& group) {
  std::string line = TAG;
  for (int i = 0; i < 224; ++i) line += group;
  return line;
}
// No keys at all, and ^A ^B for every operation.
const std::string OLD_LINE = key_line_of("ffffffff");
const std::string NEW_LINE = key_line_of("10011002");

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A settings file around `line`: its key line ends with LF alone, a later
// line starts with the tag too, and bytes follow a Ctrl-Z.
std::string settings_around(const std::string& line) {
  return cp932("[ATOK9]\r\n辞書１=ATOK9.DIC\r\n") + line + "\n" + TAG + "0000\r\nX=1\r\n\x1A" +
         line + "junk";
}

class Apply : public ApplyCase {};

TEST_F(Apply, ReplacesOnlyTheFirstKeyLine) {
  const std::string before = settings_around(OLD_LINE);
  scratch.write("MY.SET", before);
  scratch.write("MY.BAK", "an older backup");
  const std::string new_line = key_line_of("1001100A");  // ^A ^J, either case, as given
  scratch.write("KEY.TXT", new_line + "\r\n");

  const Result result = run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path());
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(ends_with(result.error, said("\n224 件のキー定義を変更しました。\n\n" + shown("MY.SET") +
                                          " のキー定義行を置き換えました。（バックアップ: " +
                                          shown("MY.BAK") + "）\n")))
      << result.error;
  EXPECT_EQ(file("MY.SET"), settings_around(new_line).substr(0, before.size() - 1797 - 4) +
                                OLD_LINE + "junk");
  EXPECT_EQ(file("MY.BAK"), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"KEY.TXT", "MY.BAK", "MY.SET"}));
}

TEST_F(Apply, TakesTheFirstLineOfTheKeyLineFile) {
  const std::string line = NEW_LINE;
  for (const std::string& bytes :
       {line, line + "\n", line + "\r\n", line + "\r\n\r\n\n", line + "\r\n\x1A", key_line_of("1001100D")}) {
    scratch.write("MY.SET", "A=1\r\n" + OLD_LINE + "\r\nB=2\r\n");
    scratch.write("KEY.TXT", bytes);
    const Result result = run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path());
    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(file("MY.SET"), "A=1\r\n" + bytes.substr(0, 1797) + "\r\nB=2\r\n");
  }
  // Nothing after it is passed over: a line of the user's, or text that a
  // Ctrl-Z hides.
  const std::string head = "\n" + shown("KEY.TXT") +
                           " には、キー定義行の後ろに読まれない行があります。キー定義行だけのファイルにしてください。"
                           "設定ファイルは変更していません。\n";
  const struct {
    std::string bytes;
    std::string places;
  } refused[] = {
      {line + "\r\n\r\n 41:\t^K\t[DEL]\r\n", shown("KEY.TXT") + " (3) :  41:\t^K\t[DEL]\n"},
      // Lines of one and two bytes, ended or last.
      {line + "\r\nx\r\n", shown("KEY.TXT") + " (2) : x\n"},
      {line + "\r\nx", shown("KEY.TXT") + " (2) : x\n"},
      {line + "\nxy", shown("KEY.TXT") + " (2) : xy\n"},
      {line + "\r\n\r\n;", shown("KEY.TXT") + " (3) : ;\n"},
      {line + "\x1A" + "x", shown("KEY.TXT") + " (2) : \n"},
  };
  for (const auto& c : refused) {
    scratch.write("KEY.TXT", c.bytes);
    expect_refused({"MY.SET", "KEY.TXT"}, 255, said(head + c.places));
  }
}

TEST_F(Apply, RefusesAKeyLineFileWithoutAKeyLine) {
  scratch.write("MY.SET", settings_around(OLD_LINE));
  const std::string line = TAG + std::string(1792, '1');
  // A first line that begins with the tag makes a key-line file.
  for (const std::string& bytes :
       {line.substr(0, 1796) + "\r\n", line + "1\r\n", line.substr(0, 1796) + "g\r\n", line + " \r\n",
        line.substr(0, 1000) + "\r\n" + line.substr(1000), utf16(utf8(line.substr(0, 1000)))}) {
    scratch.write("KEY.TXT", bytes);
    expect_refused({"MY.SET", "KEY.TXT"}, 255,
                   said("\n" + shown("KEY.TXT") +
                       " の１行目はキー定義行（キー=と16進数1792桁）ではありません。\n"));
  }
  // Any other is a definition text, whatever its name: here one line too
  // long to read.
  for (const std::string& bytes : {"\x83\x6c" + line.substr(2), " " + line, line.substr(5)}) {
    scratch.write("KEY.TXT", bytes);
    const Result result = run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path());
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.error.find(said("\nキー定義として読めない行があります。設定ファイルは変更していません。\n" +
                                    shown("KEY.TXT") + " (1) : ")),
              0u)
        << said_text(result.error);
  }
  EXPECT_EQ(file("MY.SET"), settings_around(OLD_LINE));
}

TEST_F(Apply, KeysFileIsToldByItsContent) {
  // Notepad's MYKEYS.DEF.txt and a kept MYKEYS.D01 are definition texts; a
  // key line in UTF-16 is a key line.
  const std::string before = settings_around(OLD_LINE);
  const struct {
    const char* name;
    std::string bytes;
  } files[] = {
      {"MYKEYS.DEF.txt", cp932("; 定義ファイル\r\n 40:\t^Q\t--\r\n")},
      {"MYKEYS.D01", utf16(" 40:\t^Q\t--\r\n")},
      {"KEYS", utf16(utf8(std::string(OLD_LINE).replace(5, 4, "1011")) + "\r\n")},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    scratch.write("MY.SET", before);
    scratch.write(f.name, f.bytes);
    const Result result = run_tembo_apply({"MY.SET", f.name}, scratch.path());
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    EXPECT_EQ(file("MY.SET"), std::string(before).replace(before.find(TAG) + 5, 4, "1011"));
    std::filesystem::remove(scratch.path() + "/MY.BAK");
  }
}

TEST_F(Apply, SettingsFileWithoutAUsableKeyLine) {
  scratch.write("KEY.TXT", NEW_LINE + "\r\n");
  scratch.write("MY.SET", cp932("[ATOK9]\r\nキー\r\n"));
  expect_refused({"MY.SET", "KEY.TXT"}, 1,
                 said("\n" + shown("MY.SET") + " にはキー定義行(キー=..)がありません。\n"));
  scratch.write("MY.SET", OLD_LINE + "0\r\n");
  expect_refused({"MY.SET", "KEY.TXT"}, 1, said("\n「キー=」定義行が正しくありません。\n"));
}

TEST_F(Apply, ArgumentErrors) {
  scratch.write("MY.SET", settings_around(OLD_LINE));
  scratch.write("MY.TXT", settings_around(OLD_LINE));
  scratch.write("KEY.TXT", NEW_LINE);
  expect_refused({}, 0, USAGE);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"MY.SET"}, {"MY.SET", "KEY.TXT", "X"}}) {
    expect_refused(arguments, 255, USAGE);
  }
  expect_refused({"MY.TXT", "KEY.TXT"}, 255, USAGE);
  expect_refused({"MY.SET", "K*.TXT"}, 255, said("\nワイルドカードは指定できません\n"));
  expect_refused({"NONE.SET", "KEY.TXT"}, 255, said("\n" + shown("NONE.SET") + " は存在しません。\n"));
  expect_refused({"MY.SET", "NONE.TXT"}, 255, said("\n" + shown("NONE.TXT") + " は存在しません。\n"));
}

TEST_F(Apply, FailureLeavesTheSettingsFileAsItWas) {
  scratch.write("MY.SET", settings_around(OLD_LINE));
  scratch.write("KEY.TXT", NEW_LINE);
  // A directory where the backup must go: it cannot be replaced.
  std::filesystem::create_directory(scratch.path() + "/MY.BAK");
  expect_refused({"MY.SET", "KEY.TXT"}, 255,
                 said("\nバックアップファイル " + shown("MY.BAK") +
                     " を作成できません。設定ファイルは変更していません。\n"));
}

// Settings-file lines of exactly `size` bytes in all, each but a last
// one-byte line ended by CR LF: nothing in them is a key line.
std::string filler(std::size_t size) {
  std::string bytes;
  while (size - bytes.size() > 128) bytes += std::string(62, 'x') + "\r\n";
  const std::size_t rest = size - bytes.size();
  if (rest == 1) bytes += "\n";
  if (rest >= 2) bytes += std::string(rest - 2, 'x') + "\r\n";
  return bytes;
}

TEST_F(Apply, ReplacesTheKeyLineWhereverItStands) {
  // Files are copied in blocks of 64 KiB: key lines at and across block
  // boundaries, and far into a file.
  constexpr std::size_t BLOCK = 64 * 1024;
  const std::string old_line = OLD_LINE;
  const std::string new_line = NEW_LINE;
  const struct {
    const char* name;
    std::string before;  // bytes before the key line
    std::string after;   // bytes after it
  } shapes[] = {
      {"at offset 0", "", "\r\nX=1\r\n"},
      {"70 KB before and after", filler(70000), "\r\n" + filler(70000)},
      {"last, with a line end", filler(100), "\r\n"},
      {"last, without a line end", filler(100), ""},
      {"after a CR LF across a block boundary", filler(BLOCK + 1), "\r\n"},
      {"across a block boundary", filler(BLOCK - 900), "\r\n" + filler(BLOCK)},
      {"ending at a block boundary", filler(BLOCK - 1797), "\r\n" + filler(10)},
      {"in the second block, LF alone", filler(BLOCK + 5000), "\n" + filler(3 * BLOCK)},
  };
  for (const auto& shape : shapes) {
    SCOPED_TRACE(shape.name);
    const std::string settings = shape.before + old_line + shape.after;
    scratch.write("MY.SET", settings);
    scratch.write("KEY.TXT", new_line + "\r\n");
    const Result result = run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path());
    ASSERT_EQ(result.status, 0) << result.error;
    EXPECT_TRUE(file("MY.SET") == shape.before + new_line + shape.after);
    EXPECT_TRUE(file("MY.BAK") == settings);
  }
  EXPECT_EQ(filler(BLOCK + 1).substr(BLOCK - 1), "\r\n");  // the CR LF of that shape
}

TEST_F(Apply, FailedWriteOfTheNewFileChangesNothing) {
  if (windows_host()) GTEST_SKIP() << "a file size limit is POSIX";
  // Files may not grow past the limit, as after `ulimit -f`, whose signal
  // would end the program: the copy's writing fails halfway, or at once.
  scratch.write("MY.SET", filler(70000) + OLD_LINE + "\r\n");
  scratch.write("KEY.TXT", NEW_LINE);
  const std::vector<std::string> before = names();
  const std::string settings = file("MY.SET");
  for (const long limit : {65536L, 1024L}) {
    const Result result =
        run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path(), {.file_size_limit = limit});
    EXPECT_EQ(result.status, 255) << limit;
    EXPECT_EQ(result.error,
              said("\n一時ファイルに書き込めません。設定ファイルは変更していません。\n"));
    EXPECT_EQ(names(), before);  // no copy, no lock
    EXPECT_TRUE(file("MY.SET") == settings);
  }
}

TEST_F(Apply, RefusesAKeyLineFileThatTheBackupWouldReplace) {
  // Names compared as shown, without case, as a Windows file system does.
  std::filesystem::create_directory(scratch.path() + "/sub");
  for (const char* name : {"MY.SET", "MY.BAK"}) scratch.write(name, settings_around(OLD_LINE));
  // The file in the way is named as the user named it.
  const struct {
    const char* settings;
    const char* key_line_file;
    const char* named;
  } cases[] = {
      {"MY.SET", "MY.BAK", "MY.BAK"},
      {"MY.SET", "my.bak", "my.bak"},
      {"MY.SET", "./MY.BAK", "MY.BAK"},
      {"MY.SET", "sub/../MY.BAK", "MY.BAK"},
      {"my.set", "MY.BAK", "MY.BAK"},
  };
  if (!windows_host()) {
    for (const char* name : {"my.set", "my.bak"}) scratch.write(name, settings_around(OLD_LINE));
  }
  for (const auto& c : cases) {
    expect_refused({c.settings, c.key_line_file}, 255,
                   said("\n" + shown(c.named) + " はバックアップファイルと同じ名前です。\n"));
  }
}

TEST_F(Apply, KeepsThePermissionsOfTheSettingsFile) {
  if (windows_host()) GTEST_SKIP() << "POSIX permissions";
  const std::string path = scratch.write("MY.SET", settings_around(OLD_LINE));
  chmod(path.c_str(), 0640);
  scratch.write("KEY.TXT", NEW_LINE);
  ASSERT_EQ(run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path()).status, 0);
  for (const char* name : {"MY.SET", "MY.BAK"}) {
    struct stat status;
    ASSERT_EQ(stat((scratch.path() + "/" + name).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << name;
  }
}

TEST_F(Apply, ReplacesTheFileThatALinkLeadsTo) {
  if (windows_host()) GTEST_SKIP() << "POSIX symbolic links";
  const std::string real = scratch.path() + "/real";
  std::filesystem::create_directory(real);
  const std::string before = settings_around(OLD_LINE);
  scratch.write("real/MY.SET", before);
  ASSERT_EQ(symlink("real/MY.SET", (scratch.path() + "/MY.SET").c_str()), 0);
  scratch.write("KEY.TXT", NEW_LINE);

  const Result result = run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path());
  ASSERT_EQ(result.status, 0) << result.error;
  const std::string canonical = std::filesystem::canonical(real).string();
  EXPECT_TRUE(ends_with(result.error, said("\n" + shown("MY.SET") + " のリンク先 " + own_name(canonical) +
                                          "/MY.SET のキー定義行を置き換えました。（バックアップ: " +
                                          own_name(canonical) + "/MY.BAK）\n")))
      << result.error;
  EXPECT_TRUE(std::filesystem::is_symlink(scratch.path() + "/MY.SET"));
  EXPECT_TRUE(file("real/MY.SET") ==
              settings_around(NEW_LINE).substr(0, before.size() - 1797 - 4) +
                  OLD_LINE + "junk");
  EXPECT_TRUE(file("real/MY.BAK") == before);
  EXPECT_EQ(names(), (std::vector<std::string>{"KEY.TXT", "MY.SET", "real"}));
}

TEST_F(Apply, RefusesAPathThatLeadsElsewhereThanItsName) {
  if (windows_host()) GTEST_SKIP() << "POSIX symbolic links";
  // "D/.." is the directory that holds D by name, and D's target's parent
  // for the system; two settings files stand there.
  std::filesystem::create_directories(scratch.path() + "/other/deep");
  std::filesystem::create_directory(scratch.path() + "/here");
  scratch.write("other/MY.SET", settings_around(OLD_LINE));
  scratch.write("here/MY.SET", settings_around(OLD_LINE));
  scratch.write("here/KEY.TXT", NEW_LINE);
  ASSERT_EQ(symlink("../other/deep", (scratch.path() + "/here/D").c_str()), 0);
  const Result result = run_tembo_apply({"D/../MY.SET", "KEY.TXT"}, scratch.path() + "/here");
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.error, said("\nD/../MY.SET は、名前の上でたどった " + shown("here/MY.SET") +
                              " とは別のファイルです。シンボリックリンクのディレクトリの後に .. を書かずに指定してください。"
                              "設定ファイルは変更していません。\n"));
  EXPECT_EQ(file("here/MY.SET"), settings_around(OLD_LINE));
  EXPECT_EQ(file("other/MY.SET"), settings_around(OLD_LINE));
  // Where both ways lead to one file, it is applied.
  EXPECT_EQ(run_tembo_apply({"D/../../other/MY.SET", "KEY.TXT"}, scratch.path() + "/here").status, 0);
  EXPECT_EQ(file("other/MY.SET"), settings_around(NEW_LINE).substr(0, settings_around(OLD_LINE).size() - 1797 - 4) +
                                      OLD_LINE + "junk");
}

TEST_F(Apply, NamesInUtf8) {
  if (windows_host()) GTEST_SKIP() << "names in UTF-8 are POSIX's";
  // 定 ends in 0x9A and あ in 0x82, which could begin a Shift_JIS character;
  // the dot after them is no second byte.
  for (const char* name : {"設定.SET", "ATOK設定.set", "あ.SET"}) {
    SCOPED_TRACE(name);
    scratch.write(name, settings_around(OLD_LINE));
    scratch.write("KEY.TXT", NEW_LINE);
    const Result text = run_tembo({name}, scratch.path());
    EXPECT_EQ(text.status, 0) << text.error;
    const Result result = run_tembo_apply({name, "KEY.TXT"}, scratch.path());
    EXPECT_EQ(result.status, 0) << result.error;
    EXPECT_EQ(file(name), settings_around(NEW_LINE).substr(0, settings_around(OLD_LINE).size() - 1797 - 4) +
                              OLD_LINE + "junk");
  }
}

// Japanese names: ビ and デ have second bytes in 'a' to 'z' (0x72, 0x66), 表
// and ソ have 0x5C, the backslash. On POSIX the names are code page 932
// bytes; under Wine they are UTF-8 on disk, and code page 932 for the
// program where Wine runs in a Japanese locale (TEMBO_JAPANESE_LOCPATH).
TEST_F(Apply, JapaneseNamesAreTheFilesOwn) {
  const char* locale = std::getenv("TEMBO_JAPANESE_LOCPATH");
  if (windows_host() && !(locale && *locale)) {
    GTEST_SKIP() << "Wine in a Japanese locale (TEMBO_JAPANESE_LOCPATH)";
  }
  RunOptions options;
  if (windows_host()) options.environment = {"LC_ALL=ja_JP.UTF-8", std::string("LOCPATH=") + locale};
  // A name as the program gets it, and as it stands on disk.
  const auto argument = [](const std::string& name) { return windows_host() ? name : cp932(name); };
  const auto shown_name = [&](const std::string& name) {
    return windows_host() ? cp932(shown_path(scratch.path() + "/" + name)) : scratch.path() + "/" + cp932(name);
  };
  scratch.write("KEY.TXT", NEW_LINE);
  for (const std::string stem : {"ビデオ", "表示", "ソフト"}) {
    SCOPED_TRACE(stem);
    scratch.write(argument(stem + ".SET"), settings_around(OLD_LINE));
    const Result result = run_tembo_apply({argument(stem + ".SET"), "KEY.TXT"}, scratch.path(), options);
    ASSERT_EQ(result.status, 0) << result.error;
    // The names shown are the files written.
    // On POSIX our words are UTF-8, the name in code page 932 with them.
    const auto said_name = [&](const std::string& name) {
      return windows_host() ? shown_name(name) : scratch.path() + "/" + name;
    };
    EXPECT_TRUE(ends_with(result.error, said("\n") + said_name(stem + ".SET") +
                                            said(" のキー定義行を置き換えました。（バックアップ: ") +
                                            said_name(stem + ".BAK") + said("）\n")))
        << result.error;
    EXPECT_EQ(file(argument(stem + ".BAK")), settings_around(OLD_LINE));
    const Result map = run_tembo_map({argument(stem + ".SET")}, scratch.path(), options);
    ASSERT_EQ(map.status, 0) << map.error;
    EXPECT_NE(map.output.find(shown_name(stem + ".SET")), std::string::npos);
  }
  EXPECT_EQ(names().size(), 7u);  // three settings files, their backups, KEY.TXT
  // Names are compared without case, but a second byte is no letter:
  // コェオ.BAK is ビデオ.BAK with its second bytes as capitals, and
  // another file than the backup.
  const std::string other_line = key_line_of("10021003");
  scratch.write(argument("コェオ.BAK"), other_line + "\r\n");
  std::string expected = file(argument("ビデオ.SET"));
  expected.replace(expected.find(TAG), other_line.size(), other_line);
  const Result other = run_tembo_apply({argument("ビデオ.SET"), argument("コェオ.BAK")}, scratch.path(), options);
  EXPECT_EQ(other.status, 0) << other.error;
  EXPECT_EQ(file(argument("ビデオ.SET")), expected);
}

// Tests of the Windows build alone: the unprivileged pass of CI leaves them out.
class WindowsApply : public Apply {
 protected:
  // The short name of a file in the scratch directory, as the system lists
  // it ("date time size SHORT~1.SET long name"); empty when it lists none.
  std::string short_name_of(const std::string& name) {
    listing = run_program({"wine", "cmd", "/c", "dir", "/x"}, scratch.path()).output;
    const std::size_t line = listing.find(" " + name + "\r");
    if (line == std::string::npos) return "";
    const std::size_t start = listing.rfind(' ', line - 1) + 1;
    return listing.substr(start, line - start);
  }
  std::string listing;  // what the system listed, for a failure's message
};

TEST_F(WindowsApply, ShortNameReachesTheFileWhichKeepsItsLongName) {
  if (!windows_host()) GTEST_SKIP() << "short 8.3 names are Windows'";
  scratch.write("Sample Long Name.SET", settings_around(OLD_LINE));
  scratch.write("KEY.TXT", NEW_LINE);
  // The short name, as the system lists it: "date time size SHORT~1.SET long name".
  const std::string short_name = short_name_of("Sample Long Name.SET");
  ASSERT_NE(short_name.find('~'), std::string::npos) << listing;
  const Result result = run_tembo_apply({short_name, "KEY.TXT"}, scratch.path());
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_TRUE(ends_with(result.error, said("\n" + shown_path(scratch.path() + "/Sample Long Name.SET") +
                                          " のキー定義行を置き換えました。（バックアップ: " +
                                          shown_path(scratch.path() + "/Sample Long Name.BAK") + "）\n")))
      << result.error;
  EXPECT_EQ(names(), (std::vector<std::string>{"KEY.TXT", "Sample Long Name.BAK", "Sample Long Name.SET"}));
  EXPECT_EQ(file("Sample Long Name.BAK"), settings_around(OLD_LINE));
}

TEST_F(WindowsApply, ShortNameOfAnotherKindOfFileIsRefused) {
  if (!windows_host()) GTEST_SKIP() << "Windows' names and MAX_PATH";
  // MYKEYS.SET1 has a short name ending in .SET; its backup name would be
  // MYKEYS.BAK, the backup of MYKEYS.SET beside it.
  scratch.write("MYKEYS.SET1", settings_around(OLD_LINE));
  scratch.write("MYKEYS.BAK", "the backup of MYKEYS.SET");
  scratch.write("KEY.TXT", NEW_LINE);
  const std::string short_name = short_name_of("MYKEYS.SET1");
  ASSERT_NE(short_name.find('~'), std::string::npos) << listing;
  expect_refused({short_name, "KEY.TXT"}, 255,
                 said("\n" + shown(upper(short_name)) + " が指すファイル " + shown("MYKEYS.SET1") +
                     " は設定ファイル（*.SET）ではありません。設定ファイルは変更していません。\n"));
  EXPECT_EQ(file("MYKEYS.BAK"), "the backup of MYKEYS.SET");
}

TEST_F(WindowsApply, DirectoryWithoutRoomForTemporaryNames) {
  if (!windows_host()) GTEST_SKIP() << "Windows' names and MAX_PATH";
  // A directory longer than MAX_PATH - 14 bytes holds a settings file whose
  // full path is within 259 bytes, but no temporary file beside it.
  std::string directory = "D";
  const auto length = [&] { return shown_path(scratch.path() + "/" + directory).size(); };
  while (length() + 10 <= 252) directory += "/DDDDDDDDD";
  while (length() < 252) directory += "D";
  std::filesystem::create_directories(scratch.path() + "/" + directory);
  const std::string settings = directory + "/A.SET";
  ASSERT_LE(shown_path(scratch.path() + "/" + settings).size(), 259u);
  scratch.write(settings, settings_around(OLD_LINE));
  scratch.write("KEY.TXT", NEW_LINE);
  const std::string message = said("\n一時ファイルを作成できません。設定ファイルは変更していません。\n");
  for (const char* dry : {"-n", "--"}) {
    const Result result = run_tembo_apply({dry, settings, "KEY.TXT"}, scratch.path());
    EXPECT_EQ(result.status, 255) << dry;
    EXPECT_EQ(result.error, message) << dry;
  }
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(
           std::filesystem::path(scratch.path() + "/" + settings).parent_path())) {
    ++count;
  }
  EXPECT_EQ(count, 1u);  // nothing beside A.SET
  EXPECT_EQ(file(settings), settings_around(OLD_LINE));
}

TEST_F(WindowsApply, NamesAFileThatAnotherProgramHolds) {
  const char* holder = std::getenv("TEMBO_HOLD_BINARY");
  if (!windows_host() || !(holder && *holder)) {
    GTEST_SKIP() << "Windows' sharing, with a program that holds a file (TEMBO_HOLD_BINARY)";
  }
  scratch.write("MY.SET", settings_around(OLD_LINE));
  scratch.write("MY.BAK", "an older backup");
  scratch.write("KEY.TXT", NEW_LINE);
  for (const char* held : {"MY.SET", "MY.BAK"}) {
    SCOPED_TRACE(held);
    StartedRun holding = start_program({"wine", holder, held, "4000"}, scratch.path());
    const std::string marker = scratch.path() + "/" + held + ".HELD";
    for (int waited = 0; waited < 200 && !std::filesystem::exists(marker); ++waited) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(marker));
    const std::string message = said("\n" + shown(held) +
                                    " は他のプログラムが使用中です。そのプログラムを閉じてから、もう一度実行してください。"
                                    "設定ファイルは変更していません。\n");
    for (const char* dry : {"-n", "--"}) expect_refused({dry, "MY.SET", "KEY.TXT"}, 255, message);
    if (std::string(held) == "MY.SET") {
      // tembo and tembo-map, which only read, keep tembo's one message.
      const std::string missing = said("\n" + shown(held) + " は存在しません。\n");
      EXPECT_EQ(run_tembo({held}, scratch.path()).error, missing);
      EXPECT_EQ(run_tembo_map({held}, scratch.path()).error, missing);
    }
    EXPECT_EQ(finish_run(holding).status, 0);
  }
  EXPECT_EQ(file("MY.BAK"), "an older backup");
}

// Only root sets these attributes: the unprivileged pass of CI leaves them out.
class ApplyAsRoot : public Apply {};

TEST_F(ApplyAsRoot, RefusesAnAppendOnlyDirectoryBeforeMakingAnything) {
  if (windows_host()) GTEST_SKIP() << "Linux file attributes";
  if (geteuid() != 0) GTEST_SKIP() << "only root sets the append-only attribute";
  scratch.write("MY.SET", settings_around(OLD_LINE));
  scratch.write("MY.BAK", "an older backup");
  scratch.write("KEY.TXT", NEW_LINE);
  const std::string attributes = "chattr %s " + scratch.path() + " 2>/dev/null";
  const auto chattr = [&](const char* sign) {
    std::string command = attributes;
    command.replace(command.find("%s"), 2, sign);
    return std::system(command.c_str()) == 0;
  };
  if (!chattr("+a")) GTEST_SKIP() << "chattr +a fails on this file system";
  // In such a directory files can be made but never removed or renamed.
  const std::string message =
      said("\n" + shown("MY.SET") + " を置き換えられません。設定ファイルは変更していません。\n");
  for (const char* dry : {"-n", "--"}) {
    const Result result = run_tembo_apply({dry, "MY.SET", "KEY.TXT"}, scratch.path());
    EXPECT_EQ(result.status, 255) << dry;
    EXPECT_EQ(result.error, message) << dry;
    EXPECT_EQ(names(), (std::vector<std::string>{"KEY.TXT", "MY.BAK", "MY.SET"})) << dry;
  }
  chattr("-a");
  EXPECT_EQ(file("MY.BAK"), "an older backup");
}

// An older backup that another user owns is not marked read-only, and no
// chmod of this user's makes it writable: the advice is to give it another
// name, not to allow writing.
TEST_F(ApplyAsRoot, OtherUsersBackupIsToBeRenamed) {
  if (windows_host()) GTEST_SKIP() << "POSIX owners";
  if (geteuid() != 0) GTEST_SKIP() << "only root gives a file to another user";
  scratch.write("MY.SET", settings_around(OLD_LINE));
  scratch.write("MY.BAK", "an older backup");
  scratch.write("KEY.TXT", NEW_LINE);
  constexpr uid_t NOBODY = 65534;
  ASSERT_EQ(chmod(scratch.path().c_str(), 0777), 0);
  for (const char* name : {"MY.SET", "KEY.TXT"}) ASSERT_EQ(chown((scratch.path() + "/" + name).c_str(), NOBODY, NOBODY), 0);
  // Writable by its owner alone, or marked read-only by its owner.
  for (const mode_t mode : {0644, 0444}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(chmod((scratch.path() + "/MY.BAK").c_str(), mode), 0);
    const Result result = run_program({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                       tembo_apply_program(), "MY.SET", "KEY.TXT"},
                                      scratch.path());
    if (result.status == 126 || result.status == 127 || result.status == 121) {
      GTEST_SKIP() << "setpriv, or the program, cannot be run as another user here";
    }
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.error, said("\nバックアップファイル " + shown("MY.BAK") +
                                 " には書き込みが許可されていません。残しておくなら、別の名前に変えてから、"
                                 "もう一度実行してください。設定ファイルは変更していません。\n"));
    EXPECT_EQ(file("MY.BAK"), "an older backup");
    EXPECT_EQ(file("MY.SET"), settings_around(OLD_LINE));
  }
}

// A small disk of its own (tmpfs, which only root mounts): too few free
// blocks for the copy and the new file, too few free inodes for them, the
// lock and an older backup's moment aside, or a disk mounted read-only, are
// refused by the dry and the real run alike, before anything is made; just
// enough is enough for both.
TEST_F(ApplyAsRoot, FullDiskIsRefusedAlikeByDryAndRealRuns) {
  if (windows_host()) GTEST_SKIP() << "a Linux tmpfs";
  if (geteuid() != 0) GTEST_SKIP() << "only root mounts a tmpfs";
  scratch.write("KEY.TXT", NEW_LINE);
  const std::string settings = settings_around(OLD_LINE);  // under one 4 KiB page
  const struct {
    const char* options;
    std::string error;
  } cases[] = {
      {"size=8k", "\n" + shown("small/MY.SET") + " のあるディスクに空きが足りません（あと 4096 バイト必要です）。"
                  "設定ファイルは変更していません。\n"},
      // The root directory, MY.SET and MY.BAK, and two more: one short.
      {"size=64k,nr_inodes=6", "\n一時ファイルを作成できません。設定ファイルは変更していません。\n"},
      // The root directory and MY.SET, and the lock, the copy and the new
      // file: just enough where there is no older backup.
      {"size=64k,nr_inodes=5", ""},
      // Remounted read-only once the files are there.
      {"size=64k,ro", "\n" + shown("small/MY.SET") + " には書き込みが許可されていません。設定ファイルは変更していません。\n"},
  };
  const std::string disk = scratch.path() + "/small";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    std::filesystem::create_directory(disk);
    const std::string options = c.options;
    const bool read_only = options.find(",ro") != std::string::npos;
    const std::string writable = read_only ? options.substr(0, options.find(",ro")) : options;
    if (std::system(("mount -t tmpfs -o " + writable + " tmpfs " + disk + " 2>/dev/null").c_str()) != 0) {
      GTEST_SKIP() << "mount -t tmpfs fails here";
    }
    scratch.write("small/MY.SET", settings);
    if (options.find("nr_inodes=6") != std::string::npos) scratch.write("small/MY.BAK", "older");
    if (read_only) {
      EXPECT_EQ(std::system(("mount -o remount,ro " + disk).c_str()), 0);
    }
    const std::vector<std::string> before = names("small");
    for (const char* dry : {"-n", "--"}) {
      const Result result = run_tembo_apply({dry, "small/MY.SET", "KEY.TXT"}, scratch.path());
      if (c.error.empty()) {
        EXPECT_EQ(result.status, 0) << dry << said_text(result.error);
        continue;
      }
      EXPECT_EQ(result.status, 255) << dry;
      EXPECT_EQ(result.error, said(c.error)) << dry;
      EXPECT_EQ(names("small"), before) << dry;
      EXPECT_TRUE(file("small/MY.SET") == settings) << dry;
    }
    EXPECT_EQ(std::system(("umount " + disk).c_str()), 0);
    std::filesystem::remove(disk);
  }
}

// These need a user whom permissions bind; .ci/run runs them as one.
TEST_F(Apply, RespectsPermissions) {
  if (windows_host()) GTEST_SKIP() << "POSIX permissions";
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  scratch.write("MY.SET", settings_around(OLD_LINE));
  chmod(scratch.write("KEY.TXT", NEW_LINE).c_str(), 0);
  expect_refused({"MY.SET", "KEY.TXT"}, 255, said("\n" + shown("KEY.TXT") + " は存在しません。\n"));
  chmod((scratch.path() + "/KEY.TXT").c_str(), 0644);
  chmod(scratch.path().c_str(), 0555);  // no new file can be made beside MY.SET
  expect_refused({"MY.SET", "KEY.TXT"}, 255,
                 said("\n一時ファイルを作成できません。設定ファイルは変更していません。\n"));
  chmod(scratch.path().c_str(), 0755);
}

// ------------------------------------------------ definition texts, changes

// A settings file whose operation 40 (position 0) has ^H [BS] and operation
// 41 (position 1) `second_group`; the others have no keys.
std::string settings_with(const std::string& first_group = "10080108",
                          const std::string& second_group = "ffffffff") {
  std::string line = OLD_LINE;
  line.replace(5, 8, first_group);
  line.replace(13, 8, second_group);
  return "A=1\r\n" + line + "\r\nB=2\r\n";
}

class ApplyKeys : public Apply {
 protected:
  std::string success(const std::string& list, int count) const {
    return said("\n" + list + "\n" + std::to_string(count) + " 件のキー定義を変更しました。\n\n" +
               shown("MY.SET") + " のキー定義行を置き換えました。（バックアップ: " + shown("MY.BAK") +
               "）\n");
  }
  static constexpr const char* REFUSED =
      "\n指定できないキーがあります。"
      "設定ファイルは変更していません。\n";
  static constexpr const char* NO_SUCH_KEY = "  （凡例にないキーです）\n";
  static constexpr const char* WITHOUT_CTRL = "  （文字キーは CTRL と組み合わせた指定（^A など）だけが可能です）\n";
};

TEST_F(ApplyKeys, DefinitionTextChangesOnlyWhatItNames) {
  const std::string before = settings_with();
  scratch.write("MY.SET", before);
  scratch.write("MY.DEF", ";  only one line\r\n 40:\t^Q\t\t[BS]\t\t; comment\r\n");
  const Result result = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.error,
            success(" 40:\t^H\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)\n", 1));
  std::string after = before;
  after.replace(5 + 5, 8, "10110108");
  EXPECT_EQ(file("MY.SET"), after);
  EXPECT_EQ(file("MY.BAK"), before);
  EXPECT_EQ(names(), (std::vector<std::string>{"MY.BAK", "MY.DEF", "MY.SET"}));
}

TEST_F(ApplyKeys, WholeDefinitionTextGivesTembosKeyLine) {
  const std::string sample = read_file(source_file("examples/MYKEYS.SET"));
  scratch.write("MYKEYS.SET", sample);
  Result text = run_tembo({"MYKEYS.SET"}, scratch.path());
  ASSERT_EQ(text.status, 0) << text.error;
  // The user's edit: operation 40's first key becomes ^Q.
  const std::string from = cp932(" 40:\t^H\t");
  ASSERT_NE(text.output.find(from), std::string::npos);
  text.output.replace(text.output.find(from), from.size(), cp932(" 40:\t^Q\t"));
  scratch.write("EDITED.DEF", text.output);
  const Result key_line = run_tembo({"EDITED.DEF"}, scratch.path());
  ASSERT_EQ(key_line.status, 0) << key_line.error;

  const Result applied = run_tembo_apply({"MYKEYS.SET", "EDITED.DEF"}, scratch.path());
  ASSERT_EQ(applied.status, 0) << applied.error;
  const std::string now = file("MYKEYS.SET");
  const std::size_t at = sample.find(TAG);
  EXPECT_EQ(now.substr(0, at), sample.substr(0, at));
  EXPECT_EQ(now.substr(at, 1797) + "\r\n", key_line.output);
  EXPECT_EQ(now.substr(at + 1797), sample.substr(at + 1797));
}

TEST_F(ApplyKeys, DefinitionFaultsAreTembosOwn) {
  scratch.write("MY.SET", settings_with());
  for (const std::string& text :
       {std::string("40: ^Q [BS]\r\n\r\n"), std::string("40 ^Q [BS]\r\n"), std::string("40: ^Q\r\n"),
        std::string("225: ^A ^B\r\n")}) {
    scratch.write("MY.DEF", text);
    const Result tembo = run_tembo({"MY.DEF"}, scratch.path());
    ASSERT_EQ(tembo.status, 255);
    expect_refused({"MY.SET", "MY.DEF"}, 255, as_said(with_own_names(tembo.error, scratch.path())));
  }
}

TEST_F(ApplyKeys, RefusesKeysThatCannotBePressed) {
  scratch.write("MY.SET", settings_with());
  // A name that is no key, an unreadable token, a character key alone and
  // with SHIFT only; a good line among them is no reason to go on.
  // Both keys of a line, each with its own reason.
  const std::string text = "40: [BSS] [BS]\r\n42: ^A ^B\r\n41: ^1 --\r\n43: -- A\r\n44: \\B --\r\n45: A ^1";
  scratch.write("MY.DEF", text);
  const std::string where = shown("MY.DEF");
  expect_refused({"MY.SET", "MY.DEF"}, 255,
                 said(std::string(REFUSED) + where + " (1) : 40: [BSS] [BS]\n" + NO_SUCH_KEY + where +
                     " (3) : 41: ^1 --\n" + NO_SUCH_KEY + where + " (4) : 43: -- A\n" + WITHOUT_CTRL +
                     where + " (5) : 44: \\B --\n" + WITHOUT_CTRL + where + " (6) : 45: A ^1\n" + WITHOUT_CTRL +
                     NO_SUCH_KEY));
  // Named in the order of the text, whatever the operations' numbers.
  scratch.write("MY.DEF", "45: A --\r\n40: [BSS] [BS]\r\n");
  expect_refused({"MY.SET", "MY.DEF"}, 255,
                 said(std::string(REFUSED) + where + " (1) : 45: A --\n" + WITHOUT_CTRL + where +
                     " (2) : 40: [BSS] [BS]\n" + NO_SUCH_KEY));
  // In a key-line file: the operations, by number and description.
  std::string line = OLD_LINE;
  line.replace(5, 8, "00010108");         // 40: A, [BS]
  line.replace(5 + 8 * 8, 8, "0101fffe");  // 1: a bracketed name that is no key, unreadable
  scratch.write("KEY.TXT", line);
  expect_refused({"MY.SET", "KEY.TXT"}, 255,
                 said(std::string(REFUSED) + shown("KEY.TXT") + " :\n" +
                     "  1:\t第１キー 0101\t第２キー \\^????\t; 変換(次候補)１\n" + NO_SUCH_KEY +
                     " 40:\t第１キー A\t; １文字削除(カーソルの左側)\n" + WITHOUT_CTRL));
}

TEST_F(ApplyKeys, KeysThatWereThereAreKeptAndShownAsTheyAre) {
  // Operation 40 holds the unreadable code, 41 a code without notation.
  const std::string before = settings_with("fffe0108", "2008ffff");
  scratch.write("MY.SET", before);
  std::string line = OLD_LINE;
  line.replace(5, 8, "fffe1002");   // 40: the odd first key unchanged, the second now ^B
  line.replace(13, 8, "1008ffff");  // 41: 2008 becomes ^H
  scratch.write("KEY.TXT", line);
  const Result result = run_tembo_apply({"MY.SET", "KEY.TXT"}, scratch.path());
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.error,
            success(" 40:\t\\^????\t[BS]\t→\t\\^????\t^B\t; １文字削除(カーソルの左側)\n"
                    " 41:\t2008\t--\t→\t^H\t--\t; １文字削除(カーソル位置)\n",
                    2));
}

TEST_F(ApplyKeys, NothingToChangeWritesNothing) {
  const std::string before = settings_with();
  scratch.write("MY.SET", before);
  scratch.write("MY.DEF", "40: ^h [bs]\r\n");
  scratch.write("KEY.TXT", settings_with().substr(5, 1797));
  for (const char* keys : {"MY.DEF", "KEY.TXT"}) {
    for (const bool dry : {false, true}) {
      std::vector<std::string> arguments = {"MY.SET", keys};
      if (dry) arguments.insert(arguments.begin(), "-n");
      const std::vector<std::string> names_before = names();
      const Result result = run_tembo_apply(arguments, scratch.path());
      const std::string message =
          said("\n" + shown("MY.SET") + " のキー定義は変わりません。何も書き込んでいません。\n");
      EXPECT_EQ(result.status, 0) << keys;
      EXPECT_EQ(dry ? result.output : result.error, message) << keys;
      EXPECT_EQ(dry ? result.error : result.output, "") << keys;
      EXPECT_EQ(names(), names_before);
      EXPECT_EQ(file("MY.SET"), before);
    }
  }
}

TEST_F(ApplyKeys, RefusesWhatTheReaderWouldPassOver) {
  scratch.write("MY.SET", settings_with());
  const std::string where = shown("MY.DEF");
  const std::string KEY = "  （キーは凡例のとおりに書いてください。余分な文字や閉じていない [ があります）\n";
  const std::string CTRL_Z = "  （Ctrl-Z（1AH）の後ろは読まれません。Ctrl-Z を消してください）\n";
  const struct {
    std::string text;
    std::string places;  // what follows the first line of the message
  } cases[] = {
      // Bytes after the name, an open bracket, hyphens after the first two.
      {"40: ^Q [BS]x\r\n41: ^Q [BS\r\n42: -- ---\r\n43: ^A [DEL]\r\n44: [BS]]] --\r\n",
       where + " (1) : 40: ^Q [BS]x\n" + KEY + where + " (2) : 41: ^Q [BS\n" + KEY + where +
           " (3) : 42: -- ---\n" + KEY + where + " (5) : 44: [BS]]] --\n" + KEY},
      // A ']' right after the '[' is no closing bracket: "[]" is left open,
      // as the first key or the second.
      {"40: [] --\r\n41: ^Q ^[]\r\n", where + " (1) : 40: [] --\n" + KEY + where + " (2) : 41: ^Q ^[]\n" + KEY},
      // A Ctrl-Z ends the text for tembo; what follows it is no one's.
      {"40: ^Q [BS]\r\n\x1a\r\n41: ^W --\r\n", where + " (2) : \n" + CTRL_Z},
      {"40: ^Q [BS]\x1a 41: ^W --", where + " (1) : \n" + CTRL_Z},
  };
  for (const auto& c : cases) {
    scratch.write("MY.DEF", c.text);
    expect_refused({"MY.SET", "MY.DEF"}, 255,
                   said("\nキー定義として読めない行があります。設定ファイルは変更していません。\n" + c.places));
  }
  // A Ctrl-Z at the very end, as DOS editors write it, hides nothing.
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n\x1a\x1a");
  const Result result = run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
  EXPECT_EQ(result.status, 0) << result.error;
}

TEST_F(ApplyKeys, DryRunShowsTheChangesAndWritesNothing) {
  const std::string before = settings_with();
  scratch.write("MY.SET", before);
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n224: [F01] --\r\n");
  const std::vector<std::string> names_before = names();
  const Result result = run_tembo_apply({"-n", "MY.SET", "MY.DEF"}, scratch.path());
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.error, "");
  EXPECT_EQ(result.output,
            said("\n 40:\t^H\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)\n"
                "224:\t--\t--\t→\t[F01]\t--\t; (ﾘｻﾞｰﾌﾞ) 1785ﾊﾞｲﾄめ～\n"
                "\n2 件のキー定義が変わります。（-n: 何も書き込んでいません）\n"));
  EXPECT_EQ(names(), names_before);
  EXPECT_EQ(file("MY.SET"), before);
  // What the real run would refuse, a dry run refuses alike.
  scratch.write("MY.DEF", "40: A [BS]\r\n");
  expect_refused({"-n", "MY.SET", "MY.DEF"}, 255,
                 said(std::string(REFUSED) + shown("MY.DEF") + " (1) : 40: A [BS]\n" + WITHOUT_CTRL));
  expect_refused({"-n", "MY.SET", "NONE.DEF"}, 255, said("\n" + shown("NONE.DEF") + " は存在しません。\n"));
}

TEST_F(ApplyKeys, SettingsFileChangedDuringTheRunIsNotReplaced) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string before = settings_with();
  scratch.write("MY.SET", before);
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  // The new file's flush (the second fsync) waits half a second; in that
  // time, once the copy and the new file stand beside it, the settings file
  // changes.
  std::thread editor([&] {
    for (int waited = 0; waited < 1000; ++waited) {
      int temporaries = 0;
      for (const std::string& name : names()) {
        temporaries += name.rfind(".tembo-", 0) == 0 || name.rfind(".tbnew-", 0) == 0;
      }
      if (temporaries == 2) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    scratch.write("MY.SET", before + "C=3\r\n");
  });
  const Result result = run_program(apply_under_strace("fsync:delay_exit=1000000:when=2", {"MY.SET", "MY.DEF"}),
                                    scratch.path(), UNDER_STRACE);
  editor.join();
  EXPECT_EQ(result.status, 255);
  EXPECT_EQ(result.error, said("\n" + shown("MY.SET") +
                              " は読み込んだ後で変更されています。設定ファイルは変更していません。\n"));
  EXPECT_EQ(file("MY.SET"), before + "C=3\r\n");
  EXPECT_EQ(names(), (std::vector<std::string>{"MY.DEF", "MY.SET"}));
}

}  // namespace
}  // namespace e2e
