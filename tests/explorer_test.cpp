// End-to-end: the Windows programs as Explorer starts them (a double-click,
// a file dropped on them, a shortcut), in a console window of their own,
// which closes as they end; and in a prompt's window. Under Wine a program
// whose standard input, output and error are one terminal is the only
// process on its console, as a program that Explorer starts is; `wine cmd
// /c` runs it in a prompt.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

const std::string PRESS_A_KEY = "何かキーを押すと終了します。";
const std::string MORE = "-- 続きは何かキーを押してください --";
const std::string SAMPLE_PATH = source_file("examples/MYKEYS.SET");

// The program of TEMBO_..._BINARY under Wine.
std::vector<std::string> under_wine(const char* variable, std::vector<std::string> arguments) {
  const char* binary = std::getenv(variable);
  std::vector<std::string> command = {"wine", binary ? binary : ""};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// A run's terminal as text.
Result seen_on_screen(Result result) {
  result.output = without_cursor_moves(result.output);
  return result;
}

class WindowsExplorer : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* wrapper = std::getenv("TEMBO_WRAPPER");
    if (!windows_host() || !wrapper || std::string(wrapper) != "wine") {
      GTEST_SKIP() << "the Windows build under Wine";
    }
    scratch.write("MYKEYS.SET", read_file(SAMPLE_PATH));
    // A key line with no keys: every key of the sample changes, 45 lines.
    scratch.write("EMPTY.TXT", cp932("キー=") + std::string(1792, 'f') + "\r\n");
  }

  // A console window of the program's own, UTF-8 on the terminal.
  RunOptions own_window(unsigned short rows = 0) const {
    RunOptions options{.terminal = true, .environment = {"LC_ALL=C.UTF-8"}};
    options.terminal_input = true;
    options.terminal_rows = rows;
    options.terminal_columns = rows ? 80 : 0;
    return options;
  }

  // True while the run has not ended, half a second after it was seen
  // waiting.
  static bool still_waiting(const StartedRun& run) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    int status = 0;
    return waitpid(run.pid, &status, WNOHANG) == 0 && kill(run.pid, 0) == 0;
  }

  static bool shown(StartedRun& run, const std::string& text) {
    return wait_until([&] { return screen_text(run).find(text) != std::string::npos; });
  }

  // Presses a key on the run's console.
  static void press(StartedRun& run, const std::string& keys = "x") {
    ASSERT_EQ(write(run.terminal, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Windows 95 to Me tell a window of the program's own by its title,
  // which Wine's console on a terminal does not have.
  static bool untitled() { return windows_9x(); }

  ScratchDirectory scratch;
};

// Each end, success, refusal or usage, says that a key ends the program
// and waits for it, so that the window can be read before it closes.
TEST_F(WindowsExplorer, OwnWindowWaitsForAKeyAtEveryEnd) {
  if (untitled()) GTEST_SKIP() << "a console title, which Wine's console on a terminal lacks";
  const struct {
    const char* variable;
    std::vector<std::string> arguments;
    std::string said;
    int status;
  } cases[] = {
      {"TEMBO_BINARY", {}, "Usage: (1) TEMBO", 0},
      {"TEMBO_MAP_BINARY", {"NONE.SET"}, "NONE.SET は存在しません。", 255},
      {"TEMBO_APPLY_BINARY", {"-n", "MYKEYS.SET", "EMPTY.TXT"}, "45 件のキー定義が変わります。", 0},
      {"TEMBO_EDIT_BINARY", {"--version"}, "TEMBO-EDIT.EXE ver.", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.said);
    StartedRun run = start_program(under_wine(c.variable, c.arguments), scratch.path(), own_window());
    const bool waits = shown(run, PRESS_A_KEY) && still_waiting(run);
    if (waits) press(run);
    const Result result = seen_on_screen(finish_run(run, std::chrono::seconds(60)));
    EXPECT_TRUE(waits) << result.output;
    EXPECT_EQ(result.status, c.status) << result.output;
    const std::string screen = result.output;
    EXPECT_NE(screen.find(c.said), std::string::npos);
  }
}

// In a prompt's window, or with standard input not the console, no key is
// waited for.
TEST_F(WindowsExplorer, PromptAndRedirectedInputNeverWait) {
  const char* binary = std::getenv("TEMBO_MAP_BINARY");
  RunOptions not_input = own_window();
  not_input.terminal_input = false;
  const struct {
    const char* what;
    std::vector<std::string> command;
    RunOptions options;
  } cases[] = {
      {"a prompt", {"wine", "cmd", "/c", host_spelling(binary), "NONE.SET"}, own_window()},
      {"input not the console", under_wine("TEMBO_MAP_BINARY", {"NONE.SET"}), not_input},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StartedRun run = start_program(c.command, scratch.path(), c.options);
    const Result result = seen_on_screen(finish_run(run, std::chrono::seconds(60)));
    // Ended by itself: a run that waited would be ended by the time limit.
    EXPECT_EQ(result.status, 255) << result.output;
    EXPECT_NE(result.output.find("NONE.SET"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find(PRESS_A_KEY), std::string::npos) << result.output;
  }
}

// Where the system does not count the processes on a console (Windows 95
// to 2000), a window of the program's own is told by its cursor at the top
// left and its title, the program's path: here a prompt that shows nothing
// and is titled so, as Explorer's window is. Where the system counts, a
// prompt so titled is still a prompt.
TEST_F(WindowsExplorer, WithoutACountTheTitleAndCursorTell) {
  const std::string program = host_spelling(std::getenv("TEMBO_BINARY"));
  for (const std::string& title : {program, std::string("Z:\\OTHER.EXE")}) {
    SCOPED_TRACE(title);
    StartedRun run = start_program({"wine", "cmd", "/c", "title " + title + "&" + program}, scratch.path(),
                                   own_window());
    const bool expected = windows_9x() && title == program;
    const bool waits = shown(run, "Usage: (1) TEMBO") && still_waiting(run);
    if (waits) press(run);
    const Result result = seen_on_screen(finish_run(run, std::chrono::seconds(60)));
    EXPECT_EQ(waits, expected) << result.output;
    EXPECT_EQ(result.status, 0) << result.output;
  }
}

// A file dropped on tembo-map: the page goes beside it, never over another
// file, and opens in the browser (Wine's goes to xdg-open, a stand-in here).
TEST_F(WindowsExplorer, MapWritesThePageBesideAndOpensIt) {
  if (untitled()) GTEST_SKIP() << "a console title, which Wine's console on a terminal lacks";
  std::filesystem::create_directory(scratch.path() + "/bin");
  const std::string opener = scratch.write("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> " + scratch.path() + "/opened\n");
  std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
  RunOptions options = own_window();
  options.environment.push_back("PATH=" + scratch.path() + "/bin:" + std::getenv("PATH"));
  const std::string page = run_tembo_map({"MYKEYS.SET"}, scratch.path()).output;
  ASSERT_NE(page.find("<html"), std::string::npos);
  for (const std::string name : {"MYKEYS.HTM", "MYKEYS1.HTM"}) {
    SCOPED_TRACE(name);
    StartedRun run = start_program(under_wine("TEMBO_MAP_BINARY", {"MYKEYS.SET"}), scratch.path(), options);
    const bool waits = shown(run, PRESS_A_KEY);
    if (waits) press(run);
    const Result result = seen_on_screen(finish_run(run, std::chrono::seconds(60)));
    EXPECT_TRUE(waits);
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_NE(result.output.find("キー配置表を " + shown_path(scratch.path() + "/" + name) + " に書き出しました。"),
              std::string::npos)
        << result.output;
    EXPECT_EQ(result.output.find("<html"), std::string::npos);
    EXPECT_EQ(read_file(scratch.path() + "/" + name), page);
    EXPECT_TRUE(wait_until([&] { return read_file(scratch.path() + "/opened").find(name) != std::string::npos; }))
        << read_file(scratch.path() + "/opened");
  }
  // The first page stays as it was written.
  EXPECT_EQ(read_file(scratch.path() + "/MYKEYS.HTM"), page);
}

// A list longer than the window pauses at each screenful, as MORE does; a
// key shows the next.
TEST_F(WindowsExplorer, LongListPausesAtEachScreenful) {
  if (untitled()) GTEST_SKIP() << "a console title, which Wine's console on a terminal lacks";
  StartedRun run = start_program(under_wine("TEMBO_APPLY_BINARY", {"-n", "MYKEYS.SET", "EMPTY.TXT"}), scratch.path(),
                                 own_window(20));
  int pauses = 0;
  std::vector<std::string> pages;
  std::size_t seen = 0;
  for (;;) {
    bool ended = false;
    const bool next = wait_until([&] {
      const std::string screen = screen_text(run);
      ended = screen.find(PRESS_A_KEY, seen) != std::string::npos;
      return ended || screen.find(MORE, seen) != std::string::npos;
    });
    if (!next) break;
    const std::string screen = screen_text(run);
    const std::size_t stop = ended ? screen.find(PRESS_A_KEY, seen) : screen.find(MORE, seen);
    pages.push_back(screen.substr(seen, stop - seen));
    seen = stop + 1;
    if (ended) break;
    // Paused: nothing more comes until a key.
    if (!still_waiting(run) || screen_text(run).size() != screen.size()) break;
    ++pauses;
    press(run);
  }
  if (seen != 0) press(run);
  const Result result = seen_on_screen(finish_run(run, std::chrono::seconds(60)));
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(pauses, 2) << result.output;
  ASSERT_EQ(pages.size(), 3u) << result.output;
  // Of the 48 rows, at most 19 a screenful, the 20th row the pause's; the
  // whole list.
  std::string all;
  for (const std::string& shown_page : pages) {
    int rows = 0;
    for (char byte : shown_page) rows += byte == '\n';
    EXPECT_LE(rows, 19) << shown_page;
    all += shown_page;
  }
  EXPECT_NE(all.find("  1:"), std::string::npos) << all;
  EXPECT_NE(all.find("127:"), std::string::npos) << all;
  EXPECT_NE(all.find("45 件のキー定義が変わります。"), std::string::npos) << all;
}

// A settings file dropped on tembo-edit: the question is answered in the
// window, and what was kept stays readable until a key. Started with no
// file, the Open dialog asks for one; Wine without a display shows none,
// and the usage stays readable.
TEST_F(WindowsExplorer, EditAnswersInTheWindowAndKeepsItOpen) {
  if (untitled()) GTEST_SKIP() << "a console title, which Wine's console on a terminal lacks";
  const char* editor = std::getenv("TEMBO_EDITOR_BINARY");
  if (!(editor && *editor)) GTEST_SKIP() << "a stand-in editor program (TEMBO_EDITOR_BINARY)";
  RunOptions options = own_window();
  options.environment.push_back("EDITOR=" + host_spelling(editor));
  StartedRun run = start_program(under_wine("TEMBO_EDIT_BINARY", {"MYKEYS.SET"}), scratch.path(), options);
  const bool asked = shown(run, "書き込みますか？");
  if (asked) press(run, "n\r");
  const bool waits = asked && shown(run, PRESS_A_KEY) && still_waiting(run);
  if (waits) press(run);
  Result result = seen_on_screen(finish_run(run, std::chrono::seconds(60)));
  EXPECT_TRUE(waits) << result.output;
  EXPECT_EQ(result.status, 255) << result.output;
  EXPECT_NE(result.output.find("何も書き込んでいません。"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("に残しました。"), std::string::npos) << result.output;
  EXPECT_EQ(read_file(scratch.path() + "/MYKEYS.SET"), read_file(SAMPLE_PATH));

  run = start_program(under_wine("TEMBO_EDIT_BINARY", {}), scratch.path(), own_window());
  const bool usage = shown(run, PRESS_A_KEY) && still_waiting(run);
  if (usage) press(run);
  result = seen_on_screen(finish_run(run, std::chrono::seconds(60)));
  EXPECT_TRUE(usage) << result.output;
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("Usage: TEMBO-EDIT"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace e2e
