// End-to-end: what a user sees where the programs' own limits fall (a
// failed flush to disk, the ends of read blocks and of the output buffer,
// the last character key), what the key map's marks and heading mean, which
// of two lines naming one operation counts, and which of a file's times the
// header shows.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "apply_case.h"
#include "e2e_support.h"

namespace e2e {
namespace {

// Files are read in blocks of 64 KiB.
constexpr std::size_t BLOCK = 64 * 1024;

// 2024-03-05 06:07:09 UTC, shown as the DOS time stamp keeps it.
constexpr std::time_t MARCH_2024 = 1709618829;
const std::string MARCH_2024_SHOWN = "124-03-05 06:07:08";

const std::string REFUSED =
    "\n指定できないキーがあります。"
    "設定ファイルは変更していません。\n";

// A settings file whose operation 40 (position 0) has ^H [BS]; its key
// line's digits begin at byte 10.
const std::string BEFORE = "A=1\r\n" + key_line({{0, "10080108"}}) + "\r\nB=2\r\n";
// Operation 40 with ^Q [BS]: its first key's digits, at byte 10, changed.
const std::string AFTER_40 = std::string(BEFORE).replace(10, 4, "1011");
const std::string CHANGE_40 = " 40:\t^H\t[BS]\t→\t^Q\t[BS]\t; １文字削除(カーソルの左側)\n";

// Comment lines of exactly `size` bytes in all (at least 3), each ended by
// CR LF: nothing in them is a key line or names an operation.
std::string comment_lines(std::size_t size) {
  std::string bytes;
  while (size - bytes.size() > 128) bytes += ";" + std::string(61, 'x') + "\r\n";
  return bytes + ";" + std::string(size - bytes.size() - 3, 'x') + "\r\n";
}

std::size_t count_of(const std::string& text, const std::string& mark) {
  std::size_t count = 0;
  for (std::size_t at = 0; (at = text.find(mark, at)) != std::string::npos; at += mark.size()) {
    ++count;
  }
  return count;
}

// The texts of the cells of the map's row for key `heading` (UTF-8), tags
// dropped; empty when the page has no such row.
std::vector<std::string> row_cells(const std::string& page, const std::string& heading) {
  const std::string text = utf8(page);
  std::vector<std::string> cells;
  const std::size_t start = text.find("<tr><th>" + heading + "</th>");
  if (start == std::string::npos) return cells;
  const std::size_t end = text.find("</tr>", start);
  for (std::size_t cell = text.find("<td", start); cell < end; cell = text.find("<td", cell + 1)) {
    std::string shown;
    bool in_tag = false;
    for (std::size_t i = cell; i < text.find("</td>", cell); ++i) {
      if (text[i] == '<') in_tag = true;
      if (!in_tag) shown += text[i];
      if (text[i] == '>') in_tag = false;
    }
    cells.push_back(shown);
  }
  return cells;
}

class NetCase : public ApplyCase {
 protected:
  // tembo-apply on MY.SET as BEFORE, with no backup yet, and `text` as MY.DEF.
  Result apply_to_before(const std::string& text) {
    std::filesystem::remove(scratch.path() + "/MY.BAK");
    scratch.write("MY.SET", BEFORE);
    scratch.write("MY.DEF", text);
    return run_tembo_apply({"MY.SET", "MY.DEF"}, scratch.path());
  }
  std::string success(const std::string& list) const {
    return said("\n" + list + "\n1 件のキー定義を変更しました。\n\n" + shown("MY.SET") +
               " のキー定義行を置き換えました。（バックアップ: " + shown("MY.BAK") + "）\n");
  }
};

// ------------------------------------------------------------- durability

class Durability : public NetCase {};

TEST_F(Durability, FailedFlushToDiskChangesNothing) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  // The run's flushes before the replacement: the copy of the settings
  // file, then the new file. A disk may fail either, and a network file
  // system reports a full disk or quota only there.
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  for (const char* error : {"EIO", "ENOSPC", "EDQUOT"}) {
    for (const char* flush : {"1", "2"}) {
      SCOPED_TRACE(std::string(error) + " at flush " + flush);
      scratch.write("MY.SET", BEFORE);
      scratch.write("MY.BAK", "an earlier backup\r\n");
      const Result result = run_program(
          apply_under_strace(std::string("fsync:error=") + error + ":when=" + flush, {"MY.SET", "MY.DEF"}),
          scratch.path(), UNDER_STRACE);
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(result.error, said("\n一時ファイルに書き込めません。設定ファイルは変更していません。\n"));
      EXPECT_TRUE(file("MY.SET") == BEFORE);
      EXPECT_EQ(file("MY.BAK"), "an earlier backup\r\n");
      // No copy, no new file, no lock.
      EXPECT_EQ(names(), (std::vector<std::string>{"MY.BAK", "MY.DEF", "MY.SET"}));
    }
  }
}

TEST_F(Durability, DirectoryWhoseNewNamesCannotBeFlushedIsSaidSo) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  // The third flush is the directory's, after the new file took the
  // settings file's name: the file is replaced, and the user is told that
  // a power loss now may bring the old one back.
  scratch.write("MY.DEF", "40: ^Q [BS]\r\n");
  scratch.write("MY.SET", BEFORE);
  const Result result =
      run_program(apply_under_strace("fsync:error=EIO:when=3", {"MY.SET", "MY.DEF"}), scratch.path(), UNDER_STRACE);
  EXPECT_EQ(result.status, 0) << result.error;
  EXPECT_NE(result.error.find(said("のキー定義行を置き換えました。")), std::string::npos);
  EXPECT_TRUE(result.error.size() > 4 &&
              result.error.substr(result.error.size() - said("戻ることがあります。\n").size()) ==
                  said("戻ることがあります。\n"))
      << result.error;
  EXPECT_FALSE(file("MY.SET") == BEFORE);
}

// ------------------------------------------------------------- boundaries

class Boundaries : public NetCase {};

TEST_F(Boundaries, LineEndAcrossTheReadBlockIsOneLineEnd) {
  // The CR of a line as the last byte of the first block, its LF the first
  // of the next: read as the same text with LF alone. A definition line of
  // 510 bytes, the most that fits a line with its line end, whose last key
  // a CR kept would spoil...
  const std::string line = "40: ^Q" + std::string(502, ' ') + "^W";
  ASSERT_EQ(line.size(), 510u);
  const std::string before_line = comment_lines(BLOCK - 1 - line.size());
  scratch.write("CRLF.DEF", before_line + line + "\r\n41: ^W --\r\n");
  scratch.write("LF.DEF", before_line + line + "\n41: ^W --\r\n");
  ASSERT_EQ(file("CRLF.DEF").substr(BLOCK - 1, 2), "\r\n");
  const Result lf = run_tembo({"LF.DEF"}, scratch.path());
  ASSERT_EQ(lf.status, 0) << said_text(lf.error);
  ASSERT_EQ(lf.output.substr(5, 16), "101110171017ffff");  // 40 ^Q ^W, 41 ^W --
  const Result crlf = run_tembo({"CRLF.DEF"}, scratch.path());
  EXPECT_EQ(crlf.status, 0) << said_text(crlf.error);
  EXPECT_EQ(crlf.output, lf.output);

  // ... and a settings file's key line.
  const std::string key = key_line({{0, "10080108"}});
  const std::string before_key = comment_lines(BLOCK - 1 - key.size());
  std::vector<Result> texts;
  for (const char* line_end : {"\n", "\r\n"}) {
    set_modification_time(scratch.write("K.SET", before_key + key + line_end + "B=2\r\n"), MARCH_2024);
    texts.push_back(run_tembo({"K.SET"}, scratch.path()));
  }
  ASSERT_EQ(file("K.SET").substr(BLOCK - 1, 2), "\r\n");
  ASSERT_EQ(texts[0].status, 0) << said_text(texts[0].error);
  EXPECT_NE(texts[0].output.find(out(" 40:\t^H\t\t[BS]\t\t; １文字削除(カーソルの左側)\n")),
            std::string::npos);
  EXPECT_EQ(texts[1].status, 0) << said_text(texts[1].error);
  EXPECT_TRUE(texts[1].output == texts[0].output);
}

TEST_F(Boundaries, UnderscoreIsACharacterKey) {
  // `_`, the last character key, goes only with CTRL, as `A` does.
  const struct {
    std::string text;
    bool applied;
  } cases[] = {
      {"40: _ [BS]\r\n", false},
      {"40: \\_ [BS]\r\n", false},
      {"40: [BS] _\r\n", false},
      {"40: ^_ [BS]\r\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const Result result = apply_to_before(c.text);
    if (c.applied) {
      EXPECT_EQ(result.status, 0) << said_text(result.error);
      EXPECT_EQ(file("MY.SET"), std::string(BEFORE).replace(10, 4, "101f"));
    } else {
      EXPECT_EQ(result.status, 255);
      EXPECT_EQ(result.error, said(REFUSED + shown("MY.DEF") + " (1) : " + c.text.substr(0, c.text.size() - 2) +
                                  "\n  （文字キーは CTRL と組み合わせた指定（^A など）だけが可能です）\n"));
      EXPECT_TRUE(file("MY.SET") == BEFORE);
    }
  }

  // In the map, `_` has its CTRL cells only; `_` alone and with SHIFT are
  // keys without a cell, listed below the map.
  scratch.write("K.SET", "[ATOK9]\r\n" + key_line({{0, "101fffff"}, {1, "001f141f"}, {2, "041fffff"}}) + "\r\n");
  const Result map = run_tembo_map({"K.SET"}, scratch.path());
  ASSERT_EQ(map.status, 0) << said_text(map.error);
  EXPECT_EQ(row_cells(map.output, "_"),
            (std::vector<std::string>{"―", "―", "40 １文字削除(カーソルの左側)（第１キー）",
                                      "41 １文字削除(カーソル位置)（第２キー）"}));
  const std::string page = utf8(map.output);
  for (const char* unplaced : {"41 １文字削除(カーソル位置)</td><td>第１キー</td><td>_</td><td>001f</td>",
                               "42 カーソル移動(１文字右)</td><td>第１キー</td><td>\\_</td><td>041f</td>"}) {
    EXPECT_NE(page.find(unplaced), std::string::npos) << unplaced;
  }
}

// Where the double-byte characters of code page 932 `text` begin, up to `end`.
std::vector<std::size_t> character_starts(const std::string& text, std::size_t end) {
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < end; ++at) {
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    if ((byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC)) starts.push_back(at++);
  }
  return starts;
}

TEST_F(Boundaries, OutputLongerThanItsBufferIsShownWholeOnAUtf8Terminal) {
  if (windows_host()) GTEST_SKIP() << "a console is written in UTF-16, not through the buffer's bytes";
  // Standard output goes out in pieces of up to 32 KiB. A map whose every
  // key is `A` alone, each listed below the map: a page of some 50 KB. The
  // key line's first `longer` codes `\A` instead, a byte longer each in
  // the list, move the characters after them: one is made to stand across
  // the buffer's last byte, then one across its end.
  const std::size_t buffer = 32 * 1024;
  const auto map_with = [&](std::size_t longer, const RunOptions& options) {
    std::string codes;
    for (std::size_t key = 0; key < 2 * 224; ++key) codes += key < longer ? "0401" : "0001";
    set_modification_time(scratch.write("K.SET", "[ATOK9]\r\n" + cp932("キー=") + codes + "\r\n"), MARCH_2024);
    return run_tembo_map({"K.SET"}, scratch.path(), options);
  };
  const Result plain = map_with(0, {});
  ASSERT_EQ(plain.status, 0) << said_text(plain.error);
  ASSERT_GT(plain.output.size(), buffer + 1000);
  const std::vector<std::size_t> starts = character_starts(plain.output, buffer);
  for (const std::size_t cut : {buffer - 1, buffer}) {
    SCOPED_TRACE(cut);
    const std::size_t longer = cut - 1 - *std::prev(std::upper_bound(starts.begin(), starts.end(), cut - 1));
    const Result in_file = map_with(longer, {});
    ASSERT_EQ(character_starts(in_file.output, cut).back(), cut - 1);
    const Result shown = map_with(longer, {.terminal = true, .environment = {"LC_ALL=C.UTF-8"}});
    EXPECT_EQ(shown.status, 0);
    EXPECT_TRUE(shown.output == utf8(in_file.output))
        << "shown " << shown.output.size() << " bytes, in UTF-8 " << utf8(in_file.output).size();
  }
}

// -------------------------------------------------------- the map's meaning

class MapMeaning : public NetCase {};

TEST_F(MapMeaning, ClashOnlyWithinAGroup) {
  // ^A: operations 1 and 2, both of group [1]; ^B: operation 3 of group [1]
  // and operation 40 of group [2], as normal as any other two keys.
  scratch.write("K.SET", "[ATOK9]\r\n" +
                             key_line({{8, "1001ffff"}, {9, "1001ffff"}, {12, "1002ffff"}, {0, "1002ffff"}}) +
                             "\r\n");
  const Result map = run_tembo_map({"K.SET"}, scratch.path());
  ASSERT_EQ(map.status, 0) << said_text(map.error);
  EXPECT_EQ(count_of(map.output, cp932("同じグループで重複")), 1u);
  EXPECT_EQ(row_cells(map.output, "A")[2],
            "1 変換(次候補)１（第１キー）2 変換(次候補)２（第１キー）同じグループで重複");
  EXPECT_EQ(row_cells(map.output, "B")[2],
            "3 ひらがな(後)変換（第１キー）40 １文字削除(カーソルの左側)（第１キー）");
}

TEST_F(MapMeaning, PathIsEscapedInTitleAndHeading) {
  if (windows_host()) GTEST_SKIP() << "Windows names hold no <";
  set_modification_time(scratch.write("a&b<c.set", "[ATOK9]\r\n" + key_line() + "\r\n"), MARCH_2024);
  const Result map = run_tembo_map({"a&b<c.set"}, scratch.path());
  ASSERT_EQ(map.status, 0) << said_text(map.error);
  const std::string where = own_name(scratch.path()) + "/a&amp;b&lt;c.set  " + MARCH_2024_SHOWN;
  EXPECT_NE(map.output.find(cp932("<title>キー配置表 " + where + "</title>")), std::string::npos);
  EXPECT_NE(map.output.find(cp932("<p>〔" + where + "〕</p>")), std::string::npos);
  EXPECT_EQ(map.output.find("A&B"), std::string::npos);
}

TEST_F(MapMeaning, ExtensionInAnyCase) {
  const struct {
    const char* lower;
    const char* upper;
    std::string bytes;
  } cases[] = {
      {"keys.set", "KEYS.SET", "[ATOK9]\r\n" + key_line({{0, "10080108"}}) + "\r\n"},
      {"keys.def", "KEYS.DEF", "40: ^H [BS]\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<Result> maps;
    for (const char* name : {c.upper, c.lower}) {
      SCOPED_TRACE(name);
      set_modification_time(scratch.write(name, c.bytes), MARCH_2024);
      maps.push_back(run_tembo_map({name}, scratch.path()));
      EXPECT_EQ(maps.back().status, 0) << utf8(maps.back().error);
      EXPECT_EQ(maps.back().error, "");
      std::filesystem::remove(scratch.path() + "/" + name);
    }
    // Each page names its file as the file system spells it.
    EXPECT_NE(maps[0].output.find(cp932("〔" + shown(c.upper) + "  ")), std::string::npos) << c.upper;
    EXPECT_NE(maps[1].output.find(cp932("〔" + shown(c.lower) + "  ")), std::string::npos) << c.lower;
    EXPECT_EQ(maps[1].output.size(), maps[0].output.size()) << c.lower;
  }
}

// ----------------------------------------------------------- named twice

class NamedTwice : public NetCase {};

TEST_F(NamedTwice, WithOtherKeysIsRefusedWithBothLines) {
  const struct {
    std::string text;
    std::vector<std::string> lines;  // the places named; none when applied
  } cases[] = {
      {"40: A [BS]\r\n40: ^Q [BS]\r\n", {" (1) : 40: A [BS]\n", " (2) : 40: ^Q [BS]\n"}},
      {"40: ^Q [BS]\r\n; \r\n140: ^Y [BS]\r\n40: ^Y [BS]\r\n", {" (1) : 40: ^Q [BS]\n", " (4) : 40: ^Y [BS]\n"}},
      {"40: ^Q [BS]\r\n40: ^Q  [BS] ; again\r\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string refused = "\n同じ機能を違うキーで定義している行があります。設定ファイルは変更していません。\n";
    for (const std::string& line : c.lines) refused += shown("MY.DEF") + line;
    for (const bool dry_run : {true, false}) {
      scratch.write("MY.SET", BEFORE);
      scratch.write("MY.DEF", c.text);
      std::vector<std::string> arguments = {"MY.SET", "MY.DEF"};
      if (dry_run) arguments.insert(arguments.begin(), "-n");
      const Result result = run_tembo_apply(arguments, scratch.path());
      if (c.lines.empty()) {
        EXPECT_EQ(result.status, 0) << said_text(result.error);
        EXPECT_TRUE(file("MY.SET") == (dry_run ? BEFORE : AFTER_40));
      } else {
        EXPECT_EQ(result.status, 255);
        EXPECT_EQ(result.error, said(refused));
        EXPECT_TRUE(file("MY.SET") == BEFORE);
        EXPECT_EQ(names(), (std::vector<std::string>{"MY.DEF", "MY.SET"}));
      }
      std::filesystem::remove(scratch.path() + "/MY.BAK");
    }
  }
}

// -------------------------------------------------------------- file times

class FileTime : public NetCase {};

TEST_F(FileTime, HeaderShowsTheLastWrite) {
  // Written in 1990, last read in 2001, made and changed now.
  const std::string path = scratch.write("K.SET", "[ATOK9]\r\n" + key_line() + "\r\n");
  // Last read 2001-02-03 04:05:06, written 1990-06-15 12:34:56 (UTC).
  const struct timespec times[2] = {{981173106, 0}, {645453296, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  const std::string stamp = cp932("〔" + shown_path(scratch.path() + "/K.SET") + "  90-06-15 12:34:56〕");
  const Result text = run_tembo({"K.SET"}, scratch.path());
  ASSERT_EQ(text.status, 0) << said_text(text.error);
  EXPECT_EQ(text.output.find(stamp), text.output.find("\r\n") - stamp.size());  // the first line's end
  const Result map = run_tembo_map({"K.SET"}, scratch.path());
  ASSERT_EQ(map.status, 0) << said_text(map.error);
  EXPECT_NE(map.output.find(with_own_names(stamp, scratch.path())), std::string::npos);
}

}  // namespace
}  // namespace e2e
