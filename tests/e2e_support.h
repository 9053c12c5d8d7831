// Running the built tembo in a scratch directory and looking at what it did.
#pragma once

#include <ctime>
#include <functional>
#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

// The bytes of a UTF-8 text in code page 932, by the C library's iconv.
std::string cp932(std::string_view utf8);

// The bytes of a code page 932 text in UTF-8.
std::string utf8(std::string_view cp932_text);

// UTF-8 text in another character set ("EUC-JP").
std::string in_charset(std::string_view utf8_text, const char* charset);

// UTF-8 text as UTF-16 with its byte-order mark, as Notepad saves "Unicode".
std::string utf16(std::string_view utf8_text, bool little = true);

// A key line, tag and 1792 digits, with `groups` (eight digits each) at
// their positions and no keys ("ffffffff") at the others.
std::string key_line(const std::vector<std::pair<int, std::string>>& groups = {});

// `text` with every LF as CR LF, as tembo writes it.
std::string dos(std::string_view text);

// cp932(dos(text)): a text as it stands in tembo's output.
std::string out(std::string_view utf8);

// What tembo-apply, tembo-edit and tembo-map say, as a file or pipe gets
// it: on POSIX in the locale's character set with LF (the suite runs them
// where it is UTF-8), on Windows as tembo writes, out(text).
std::string said(std::string_view utf8);

// Line ends as our programs write them: LF on POSIX, CR LF on Windows.
std::string said_lines(std::string_view text);

// What our programs said, readable in a test's report: UTF-8 as it is on
// POSIX, converted from code page 932 on Windows.
std::string said_text(std::string_view said);

// What tembo wrote (`tembo`: its bytes, code page 932 with CR LF) as our
// programs say the same words: on POSIX in UTF-8 with LF.
std::string as_said(std::string_view tembo);

struct Result {
  int status = -1;
  std::string output;  // standard output
  std::string error;   // standard error
};

// Standard output captured, /dev/full, closed, a pipe whose read end is
// closed (SIGPIPE in its default action, as `| head` leaves it), or the
// file `stdout_file` (for a file-size limit).
enum class Stdout { CAPTURE, DEV_FULL, CLOSED, CLOSED_PIPE, FILE };

// How a program is started. The child gets standard input from /dev/null
// and no descriptor but its three standard ones (a closed standard output
// is closed when the program starts).
struct RunOptions {
  Stdout stdout_mode = Stdout::CAPTURE;
  std::string time_zone = "UTC";  // TZ
  long file_size_limit = -1;      // bytes, as `ulimit -f` sets it (SIGXFSZ as the shell leaves it)
  std::string stdout_file = {};   // for Stdout::FILE
  bool remove_directory = false;  // the directory is removed before the start
  // Standard output and standard error on one pseudo-terminal (raw: no
  // byte changed on the way); what it showed comes back as `output`.
  bool terminal = false;
  // On that terminal, a Ctrl-C ("\x03" written to it) interrupts the run's
  // process group, as a terminal's driver does.
  bool terminal_interrupts = false;
  // Standard input on that terminal too: a console window that the
  // program has to itself, as Explorer starts a program on Windows (Wine
  // counts no other process on it). What is written to the terminal comes
  // as keys.
  bool terminal_input = false;
  // The terminal's size, where not 0 (a console window of so many rows).
  unsigned short terminal_rows = 0;
  unsigned short terminal_columns = 0;
  std::vector<std::string> environment = {};  // "NAME=value", set in the child
  std::string input = {};  // standard input's bytes (else /dev/null)
  // Else standard input the FIFO at this path, opened to read and write (so
  // that the open does not wait): the run reads what is written to it later.
  std::string input_fifo = {};
  // Standard error a pipe whose read end is closed, SIGPIPE in its default
  // action; nothing of it is captured.
  bool stderr_closed_pipe = false;
  // SIGINT, SIGTERM and SIGHUP in their default action, even where the
  // tests run with them ignored (a background job of a shell).
  bool default_interrupts = false;
  // SIGINT, SIGTERM and SIGHUP ignored, as nohup or a service manager
  // starts a program.
  bool ignored_interrupts = false;
};

// Runs tembo with `arguments` in `directory`. TEMBO_BINARY names another
// program to run, TEMBO_WRAPPER a command to run it under.
Result run_tembo(const std::vector<std::string>& arguments, const std::string& directory,
                 const RunOptions& options = {});

// Runs tembo-map (or TEMBO_MAP_BINARY) likewise.
Result run_tembo_map(const std::vector<std::string>& arguments, const std::string& directory,
                     const RunOptions& options = {});

// Runs tembo-edit (or TEMBO_EDIT_BINARY) likewise.
Result run_tembo_edit(const std::vector<std::string>& arguments, const std::string& directory,
                      const RunOptions& options = {});

// Runs tembo-apply (or TEMBO_APPLY_BINARY) likewise.
Result run_tembo_apply(const std::vector<std::string>& arguments, const std::string& directory,
                       const RunOptions& options = {});

// The programs under test: TEMBO_BINARY and TEMBO_APPLY_BINARY, or the
// built ones.
std::string tembo_program();
std::string tembo_apply_program();
std::string tembo_edit_program();

// True when Wine, not the program, failed the run; such a run is repeated,
// up to three times, and each repeat is noted by note_repeat_for_wine in
// the file that TEMBO_WINE_RETRIES names.
bool failed_by_wine(const Result& result);
void note_repeat_for_wine(const std::string& what);

// Runs `command` itself, with no wrapper, as the programs are run.
Result run_program(const std::vector<std::string>& command, const std::string& directory,
                   const RunOptions& options = {});

// A program started and not yet waited for: several run at once. Started
// from the main thread only, never from a thread of its own; each is
// finished once, by finish_run. No run is repeated when Wine fails to
// start it.
// The child leads a process group of its own (on a terminal, a session),
// so that whatever it starts can be ended with it.
struct StartedRun {
  int pid = -1;  // the child: the program, or the command it runs under
  int output = -1;
  int error = -1;
  int terminal = -1;
  std::string seen;  // what the terminal has shown so far
};

// True once the run shows `text`: on its terminal, or else on its standard
// error (as the bytes it wrote). What a test waits for is what the user
// would see, such as a question.
bool shows(StartedRun& run, std::string_view text);

// Starts tembo-apply as run_tembo_apply runs it, and returns at once.
StartedRun start_tembo_apply(const std::vector<std::string>& arguments,
                             const std::string& directory, const RunOptions& options = {});

// And tembo-edit as run_tembo_edit runs it.
StartedRun start_tembo_edit(const std::vector<std::string>& arguments,
                            const std::string& directory, const RunOptions& options = {});

// Starts `command` itself, as run_program runs it, and returns at once.
StartedRun start_program(const std::vector<std::string>& command, const std::string& directory,
                         const RunOptions& options = {});

// What a terminal showed, as text: the escape sequences that move the
// cursor taken out (Wine writes them between characters), a move forward
// as the blanks it passes over.
std::string without_cursor_moves(std::string_view shown);

// What the terminal of a started run has shown so far, read as it comes,
// as text (without_cursor_moves).
std::string screen_text(StartedRun& run);

// Waits, up to 20 s, for `condition`; false when it did not come.
bool wait_until(const std::function<bool()>& condition);

// True while process `pid` is in system call `number` (waiting in it, or
// stopped there by strace).
bool in_system_call(int pid, long number);

// The process that strace (process `tracer`) runs, once it runs that
// program (before, strace may have a short-lived child of its own); 0 when
// none came.
int traced_process(int tracer);

// The process that strace (the started run `tracer`) runs, once the test's
// `there` holds and that process is in system call `number`, each waited
// for as wait_until waits; 0 when it did not get there.
int held_process(const StartedRun& tracer, const std::function<bool()>& there, long number);

// Waits for a started run to end; what it did.
Result finish_run(StartedRun& run);

// The same with a time limit of its own: a run that does not end in it is
// killed with its process group, status -2.
Result finish_run(StartedRun& run, std::chrono::milliseconds limit);

// Why tembo-apply cannot be run under strace here (the Windows build, a
// TEMBO_WRAPPER, or, as missing_tool says it, no strace installed); empty
// when it can.
std::string strace_missing();

// tembo-apply under strace, with the fault `injection` (strace's -e
// inject=), to be run by run_program with UNDER_STRACE.
std::vector<std::string> apply_under_strace(const std::string& injection,
                                            const std::vector<std::string>& arguments);

// The options of a run under strace: LeakSanitizer cannot work there.
extern const RunOptions UNDER_STRACE;

// A file of the source tree (TEMBO_SOURCE_DIR, or the tree this was built
// from), such as "examples/MYKEYS.SET".
std::string source_file(const std::string& relative);

// A fresh directory, removed with all its contents at the end.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  // Writes `bytes` to the file `name` in this directory; returns its path.
  std::string write(const std::string& name, std::string_view bytes) const;

 private:
  std::string path_;
};

// A directory for LOCPATH that holds the locales ja_JP.eucJP and
// en_US.ISO-8859-1, made by localedef (Debian's locales) in a scratch
// directory of its own, which goes with this object.
class TestLocales {
 public:
  TestLocales();
  // False where localedef could not make them.
  bool made() const { return made_; }
  const std::string& path() const { return directory_.path(); }

 private:
  ScratchDirectory directory_;
  bool made_ = false;
};

// `why`, the reason for a test to give way because a tool that the README's
// install line leaves out is missing here ("needs strace"). Where
// TEMBO_REQUIRE_TOOLS is set, as .ci/run sets it once it has installed them
// all, the test fails as well: there nothing gives way for want of a tool.
std::string missing_tool(const std::string& why);

void set_modification_time(const std::string& path, std::time_t time);

std::string read_file(const std::string& path);

// Bytes 'a' to 'z' as capitals.
std::string upper(std::string text);

// True when the program under test is the Windows build, run under Wine
// (TEMBO_HOST=windows).
bool windows_host();

// True when the Windows programs under test run as on Windows 95, 98 and Me
// (TEMBO_WINDOWS_9X=1: copies in which the functions of later systems
// cannot be found).
bool windows_9x();

// The path that tembo shows for the file at `unix_path`: upper-cased; for
// the Windows build in the form Wine gives it, on drive Z: with backslashes.
std::string shown_path(const std::string& unix_path);

// A path as tembo-apply, tembo-map and tembo-edit show it: as the file
// system spells it on POSIX, upper-cased as tembo shows it on Windows.
std::string own_name(const std::string& unix_path);

// tembo's words with the paths in `directory` as the other programs show
// them (the names in it must be in capitals already).
std::string with_own_names(std::string text, const std::string& directory);

// The path of the file at `unix_path` as the program under test spells it,
// in the form Wine gives it for the Windows build.
std::string host_spelling(const std::string& unix_path);

}  // namespace e2e
