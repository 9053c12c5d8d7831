// End-to-end: tembo-map draws the keys of a settings file or a definition
// text as one HTML page, checked as bytes, by tidy, and in a real browser
// (Debian's headless Chromium), which must show every binding in its row
// and column.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

const std::string TAG = cp932("キー=");

// Operation 40 (position 0): ^H and [BS]; 41 (position 1): second key ^H
// too, a clash within group [2]; 46 (position 59): [XFER]; 1 (position
// 8): \^[F01]. Keys without a cell: 2 (position 9) A alone, 3 (position
// 12) 2008, 4 (position 13) the unreadable code, 5 (position 14) a
// bracketed name that is no key.
const std::string FIXTURE =
    "[ATOK9]\r\n" + key_line({{0, "10080108"},
                              {1, "ffff1008"},
                              {59, "0160ffff"},
                              {8, "1521ffff"},
                              {9, "0001ffff"},
                              {12, "2008ffff"},
                              {13, "fffeffff"},
                              {14, "0100ffff"}}) +
    "\r\n";

class Map : public ::testing::Test {
 protected:
  std::string shown(const std::string& name) const { return own_name(scratch.path() + "/" + name); }
  ScratchDirectory scratch;
};

TEST_F(Map, FaultsAreTembosOwn) {
  scratch.write("K.SET", FIXTURE);
  scratch.write("NOLINE.SET", "[ATOK9]\r\n");
  scratch.write("BAD.SET", TAG + "00\r\n");
  scratch.write("BAD.DEF", "40: ^H\r\n");
  scratch.write("K.TXT", FIXTURE);
  for (const char* argument : {"*.SET", "NONE.SET", "NOLINE.SET", "BAD.SET", "BAD.DEF"}) {
    const Result tembo = run_tembo({argument}, scratch.path());
    const Result map = run_tembo_map({argument}, scratch.path());
    EXPECT_NE(tembo.status, 0) << argument;
    EXPECT_EQ(map.status, tembo.status) << argument;
    EXPECT_EQ(map.error, as_said(with_own_names(tembo.error, scratch.path()))) << argument;
    EXPECT_EQ(map.output, "") << argument;
  }
  const std::string usage = said(
      "\nTEMBO-MAP.EXE ver.2.10 ― ATOK9 for WINDOWS キー配置表作成ツール\n\n"
      "  Usage: TEMBO-MAP 設定ファイルパス名(*.SET)|定義ファイルパス名(*.DEF)  "
      "[ > 出力ファイルパス名(*.HTM)]\n");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{}, std::vector<std::string>{"K.SET", "K.SET"}}) {
    const Result result = run_tembo_map(arguments, scratch.path());
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.error, usage);
    EXPECT_EQ(result.output, "");
  }
}

// A file of any other name is read by its content: one with a key line for
// it, any other as a definition text (MYKEYS.DEF.txt, as Notepad saves it),
// and the page is the one that its proper name gives.
TEST_F(Map, OtherNamesAreReadByTheirContent) {
  for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
           {"K.SET", FIXTURE},
           {"K.DEF", " 40:\t^Q\t[BS]\r\n"},
           {"K.TXT", FIXTURE},
           {"K.DEF.txt", " 40:\t^Q\t[BS]\r\n"},
           {"KEY.LIN", FIXTURE.substr(FIXTURE.find(TAG))}}) {
    set_modification_time(scratch.write(name, bytes), 1709618829);
  }
  // The page, the name it shows put aside.
  const auto page_of = [&](const std::string& name) {
    const Result result = run_tembo_map({name}, scratch.path());
    EXPECT_EQ(result.status, 0) << name << said_text(result.error);
    std::string page = result.output;
    const std::string shown = own_name(scratch.path() + "/" + name);
    for (std::size_t at; (at = page.find(shown)) != std::string::npos;) page.replace(at, shown.size(), "NAME");
    return page;
  };
  EXPECT_EQ(page_of("K.TXT"), page_of("K.SET"));
  EXPECT_EQ(page_of("KEY.LIN"), page_of("K.SET"));
  EXPECT_EQ(page_of("K.DEF.txt"), page_of("K.DEF"));
  EXPECT_NE(page_of("K.DEF.txt"), page_of("K.SET"));
  scratch.write("BAD.TXT", "40: ^H\r\n");
  const Result bad = run_tembo_map({"BAD.TXT"}, scratch.path());
  EXPECT_EQ(bad.status, 255);
  EXPECT_NE(bad.error.find(said("第２キー定義の定義内容が不正です。")), std::string::npos) << said_text(bad.error);
}

TEST_F(Map, PageIsHtml401InCodePage932) {
  set_modification_time(scratch.write("K.SET", FIXTURE), 1709618829);
  const Result result = run_tembo_map({"K.SET"}, scratch.path());
  ASSERT_EQ(result.status, 0) << result.error;
  EXPECT_EQ(result.error, "");
  const std::string& page = result.output;
  EXPECT_EQ(page.rfind(
                "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                "\"http://www.w3.org/TR/html4/strict.dtd\">\r\n",
                0),
            0u);
  EXPECT_NE(page.find("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">"),
            std::string::npos);
  // The heading: path and time stamp as the definition text shows them.
  EXPECT_NE(page.find(cp932("<p>〔" + shown("K.SET") + "  124-03-05 06:07:08〕</p>")),
            std::string::npos);
  // DOS text, nothing fetched, no script.
  for (std::size_t at = 0; (at = page.find('\n', at)) != std::string::npos; ++at) {
    ASSERT_EQ(page[at - 1], '\r') << at;
  }
  for (const char* absent : {"<script", "src=", "href=", "@import", "url("}) {
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
  }
  EXPECT_NE(page.find("&lt;--"), std::string::npos);  // the key [<--], escaped

  if (std::system("tidy -v > /dev/null 2>&1") != 0) GTEST_SKIP() << missing_tool("needs tidy");
  scratch.write("MAP.HTM", page);
  const Result tidy = run_program({"tidy", "-e", "-q", "-shiftjis", "MAP.HTM"}, scratch.path());
  EXPECT_EQ(tidy.status, 0) << tidy.error;
  EXPECT_EQ(tidy.error, "");
}

// ------------------------------------------------------------- in a browser

// Chromium as the tests run it: headless, no network, a profile of its
// own; without its sandbox only when run as root, which it refuses.
std::vector<std::string> chromium(const std::string& profile) {
  std::vector<std::string> command = {"chromium", "--headless", "--disable-gpu", "--disable-quic",
                                      "--no-first-run", "--disable-background-networking",
                                      "--disable-component-update", "--disable-sync",
                                      "--user-data-dir=" + profile};
  if (geteuid() == 0) command.push_back("--no-sandbox");
  return command;
}

bool have_chromium() { return std::system("chromium --version > /dev/null 2>&1") == 0; }

// The text of the cell of the map's row `row` (its heading) and column
// `column` (1 to 4), from the DOM that the browser made: tags dropped.
std::string cell_text(const std::string& dom, const std::string& row, int column) {
  const std::size_t table_end = dom.find("</table>");
  const std::size_t start = dom.find("<tr><th>" + row + "</th>");
  if (start == std::string::npos || start > table_end) return "(no row " + row + ")";
  std::size_t cell = start;
  for (int i = 0; i < column; ++i) cell = dom.find("<td", cell + 1);
  const std::size_t end = dom.find("</td>", cell);
  std::string text;
  bool in_tag = false;
  for (std::size_t i = dom.find('>', cell) + 1; i < end; ++i) {
    if (dom[i] == '<') in_tag = true;
    if (!in_tag) text += dom[i];
    if (dom[i] == '>') in_tag = false;
  }
  return text;
}

class MapInBrowser : public Map {
 protected:
  void SetUp() override {
    if (!have_chromium()) GTEST_SKIP() << missing_tool("needs Debian's chromium");
  }
  // The page for `name`, as the browser's DOM, in UTF-8.
  std::string dom_of(const std::string& name) {
    const Result map = run_tembo_map({name}, scratch.path());
    EXPECT_EQ(map.status, 0) << map.error;
    scratch.write("MAP.HTM", map.output);
    std::vector<std::string> command = chromium(scratch.path() + "/profile");
    command.push_back("--dump-dom");
    command.push_back("file://" + scratch.path() + "/MAP.HTM");
    const Result dom = run_program(command, scratch.path());
    EXPECT_EQ(dom.status, 0) << dom.error;
    return dom.output;
  }
};

TEST_F(MapInBrowser, ShowsEveryBindingInItsRowAndColumn) {
  scratch.write("K.SET", FIXTURE);
  const std::string dom = dom_of("K.SET");
  const struct {
    const char* row;
    int column;  // 1 alone, 2 SHIFT, 3 CTRL, 4 SHIFT+CTRL
    const char* text;
  } cells[] = {
      {"H", 3,
       "40 １文字削除(カーソルの左側)（第１キー）41 １文字削除(カーソル位置)（第２キー）"
       "同じグループで重複"},
      {"[BS]", 1, "40 １文字削除(カーソルの左側)（第２キー）"},
      {"[XFER]", 1, "46 次候補移動１（第１キー）"},
      {"[F01]", 4, "1 変換(次候補)１（第１キー）"},
      {"H", 4, "空き"},
      {"[BS]", 3, "空き"},
      {"A", 1, "―"},  // a character key has no cell alone
      {"A", 2, "―"},
      {"A", 3, "空き"},
      {"[SPC]", 1, "空き"},
      {"[&lt;--]", 1, "空き"},
  };
  for (const auto& c : cells) {
    EXPECT_EQ(cell_text(dom, c.row, c.column), c.text) << c.row << " " << c.column;
  }
  // Keys without a cell, listed below the map with notation and digits.
  for (const char* row :
       {"<tr><td class=\"g0\">2 変換(次候補)２</td><td>第１キー</td><td>A</td><td>0001</td></tr>",
        "<tr><td class=\"g0\">3 ひらがな(後)変換</td><td>第１キー</td><td>（表記なし）</td><td>2008</td></tr>",
        "<tr><td class=\"g0\">4 カタカナ(後)変換</td><td>第１キー</td><td>\\^\?\?\?\?</td><td>fffe</td></tr>",
        "<tr><td class=\"g0\">5 半角(後)変換</td><td>第１キー</td><td>（表記なし）</td><td>0100</td></tr>"}) {
    EXPECT_NE(dom.find(row), std::string::npos) << row;
  }
  // 32 character keys x 2, the space and 31 named keys x 4; 4 of them bound.
  EXPECT_NE(dom.find("<p>空きキー: 188 / 192</p>"), std::string::npos);
  // The ten group colours.
  EXPECT_NE(dom.find("<td class=\"g9\">[0]  未公開・リザーブ</td>"), std::string::npos);
}

TEST_F(MapInBrowser, DrawsADefinitionTextToo) {
  scratch.write("K.DEF", "40: ^H [BS]\r\n67: \\^[F10] --\r\n");
  const std::string dom = dom_of("K.DEF");
  EXPECT_EQ(cell_text(dom, "H", 3), "40 １文字削除(カーソルの左側)（第１キー）");
  EXPECT_EQ(cell_text(dom, "[F10]", 4), "67 単語登録（第１キー）");
  // Operations the text does not name have the code 0: the key @ alone.
  EXPECT_NE(dom.find("<td>@</td><td>0000</td>"), std::string::npos);
}

TEST_F(MapInBrowser, ScreenshotIsNotBlank) {
  // The same window drawn with the map and with an empty page: the map's
  // picture holds far more.
  scratch.write("K.SET", read_file(source_file("examples/MYKEYS.SET")));
  const Result map = run_tembo_map({"K.SET"}, scratch.path());
  ASSERT_EQ(map.status, 0) << map.error;
  scratch.write("MAP.HTM", map.output);
  scratch.write("EMPTY.HTM", "<html><body></body></html>");
  std::vector<std::size_t> sizes;
  for (const char* page : {"MAP.HTM", "EMPTY.HTM"}) {
    std::vector<std::string> command = chromium(scratch.path() + "/profile-" + page);
    command.push_back("--window-size=1100,2400");
    command.push_back("--screenshot=" + scratch.path() + "/" + page + ".png");
    command.push_back("file://" + scratch.path() + "/" + page);
    const Result shot = run_program(command, scratch.path());
    ASSERT_EQ(shot.status, 0) << shot.error;
    sizes.push_back(read_file(scratch.path() + "/" + page + ".png").size());
  }
  EXPECT_GT(sizes[0], 20 * sizes[1]) << sizes[0] << " bytes against " << sizes[1];
  EXPECT_EQ(read_file(scratch.path() + "/MAP.HTM.png").substr(1, 3), "PNG");
}

}  // namespace
}  // namespace e2e
