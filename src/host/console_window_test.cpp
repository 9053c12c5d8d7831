// Whether a console is the program's own, and where a long text pauses,
// from what the host shows: the host's calls stand here as their values.
#include "host/console_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tembo {
namespace {

const std::string PROGRAM = "C:\\TEMBO\\TEMBO-EDIT.EXE";

ConsoleAtStart console(long processes, int column, int row, std::string title, bool all_console = true) {
  return {all_console, processes, column, row, std::move(title), PROGRAM};
}

TEST(OwnConsole, TheHostsSignsDecide) {
  const struct {
    const char* what;
    ConsoleAtStart start;
    bool own;
  } cases[] = {
      // XP and later count the processes on the console.
      {"Explorer's window: the program alone", console(1, 0, 0, PROGRAM), true},
      {"a prompt: cmd.exe shares it", console(2, 0, 3, "コマンド プロンプト - tembo-edit x.set"), false},
      {"alone, the cursor moved (a console that another left)", console(1, 5, 7, "anything"), true},
      {"alone, but input redirected", console(1, 0, 0, PROGRAM, false), false},
      {"a prompt after cls, in a batch file", console(2, 0, 0, PROGRAM), false},
      // Windows 95 to 2000: no count; the cursor and the title.
      {"95 to Me: a window titled with the path", console(-1, 0, 0, PROGRAM), true},
      {"titled in other case", console(-1, 0, 0, "c:\\tembo\\tembo-edit.exe"), true},
      {"titled with the name", console(-1, 0, 0, "TEMBO-EDIT.EXE"), true},
      {"titled with the name without its extension", console(-1, 0, 0, "Tembo-edit "), true},
      {"a prompt: its cursor below the command", console(-1, 0, 2, "MS-DOS プロンプト - TEMBO-EDIT"), false},
      {"a prompt cleared by cls: its own title", console(-1, 0, 0, "MS-DOS プロンプト"), false},
      {"a title that only ends in the name's letters", console(-1, 0, 0, "MYTEMBO-EDIT"), false},
      {"no title", console(-1, 0, 0, ""), false},
      {"the right signs, but output redirected", console(-1, 0, 0, PROGRAM, false), false},
  };
  for (const auto& c : cases) EXPECT_EQ(console_is_own(c.start), c.own) << c.what;
}

std::string lines(int count, const std::string& line = "x") {
  std::string text;
  for (int i = 0; i < count; ++i) text += line + "\r\n";
  return text;
}

TEST(PageBreaks, AScreenfulLessTheRowOfThePause) {
  // 24 lines and the row the cursor is left on fit a window of 25 rows.
  EXPECT_EQ(page_breaks(lines(24), 80, 25), std::vector<std::size_t>{});
  // The 25th line waits for a key, as do the 49th and the 73rd.
  const std::string text = lines(80);
  EXPECT_EQ(page_breaks(text, 80, 25), (std::vector<std::size_t>{24 * 3, 48 * 3, 72 * 3}));
  // No console, or a window too small to page.
  EXPECT_EQ(page_breaks(text, 0, 0), std::vector<std::size_t>{});
  EXPECT_EQ(page_breaks(text, 80, 1), std::vector<std::size_t>{});
  EXPECT_EQ(page_breaks(lines(3), 80, 2), (std::vector<std::size_t>{3, 6}));
  // A text that does not end in a line end: its last line counts too.
  EXPECT_EQ(page_breaks(lines(4) + "y", 80, 5), (std::vector<std::size_t>{12}));
}

TEST(PageBreaks, LongLinesTakeTheRowsTheyWrapTo) {
  const std::string wide(100, 'w');  // two rows of 80
  const std::string full(80, 'f');   // fills the row: the line end makes another
  // Rows: 2 + 2 + ... ; a window of 5 rows holds 4.
  EXPECT_EQ(page_breaks(lines(3, wide), 80, 5), (std::vector<std::size_t>{2 * 102}));
  EXPECT_EQ(page_breaks(lines(3, full), 80, 5), (std::vector<std::size_t>{2 * 82}));
  EXPECT_EQ(page_breaks(lines(4, std::string(79, 'n')), 80, 5), std::vector<std::size_t>{});
  // A line that would not fit whole on what is left of the screenful
  // starts the next one.
  EXPECT_EQ(page_breaks(lines(3) + lines(1, wide), 80, 5), (std::vector<std::size_t>{9}));
  // A tab goes on to the next multiple of 8.
  EXPECT_EQ(page_breaks(lines(2, "\t\t\t\t\t\t\t\t\t\t"), 80, 3), (std::vector<std::size_t>{12}));
  EXPECT_EQ(page_breaks(lines(2, "\t\t\t\t\t\t\t\t\t"), 80, 3), std::vector<std::size_t>{});
  // A double-byte character (two columns) does not start in the last
  // column: 79 single bytes and one "漢" (0x8A 0xBF) take two rows.
  const std::string kanji = std::string(79, 'k') + "\x8A\xBF";
  EXPECT_EQ(page_breaks(lines(2, kanji), 80, 3), (std::vector<std::size_t>{83}));
  EXPECT_EQ(page_breaks(lines(2, std::string(78, 'k') + "\x8A\xBF"), 80, 3), (std::vector<std::size_t>{82}));
  EXPECT_EQ(page_breaks(lines(2, std::string(77, 'k') + "\x8A\xBF"), 80, 3), std::vector<std::size_t>{});
  // Wrapped early, the character leaves the last column empty: 79 bytes,
  // "漢" and 79 more take three rows.
  const std::string wrapped = std::string(79, 'k') + "\x8A\xBF" + std::string(79, 'k');
  EXPECT_EQ(page_breaks(lines(1, wrapped) + "x", 80, 4), (std::vector<std::size_t>{162}));
}

}  // namespace
}  // namespace tembo
