/*
 * Runs command-line programs for end-to-end tests and gives back their exit status, output and
 * error text, with helpers that build inputs and expected text for a Unix or a Windows (Wine)
 * host. A run goes through start_once, which forks a child with redirected streams and a
 * controlled environment, and then finish_once, which waits, kills a hung run and collects the
 * streams; a StartedRun holds the descriptors in between. The run_ functions do both steps at
 * once, while the start_ functions let a test watch the live process with shows, wait_until or
 * held_process before finish_run. Environment variables read at each call choose the host, the
 * binaries and a wrapper.
 */
#include "e2e_support.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <iconv.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace e2e {

namespace {

// Converts the whole text in one iconv call. The output buffer is twice the input plus one byte;
// malformed input, a character the target lacks or a result beyond the buffer makes iconv return
// -1, which becomes an exception. Callers therefore get a complete conversion or none.
std::string convert(const char* to, const char* from, std::string_view text) {
  iconv_t converter = iconv_open(to, from);
  if (converter == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open");
  std::string result(text.size() * 2 + 1, '\0');
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  char* out = result.data();
  std::size_t out_left = result.size();
  const std::size_t done = iconv(converter, &in, &in_left, &out, &out_left);
  iconv_close(converter);
  if (done == static_cast<std::size_t>(-1)) throw std::runtime_error("iconv");
  // out_left is the unused tail of the buffer, so the difference is the number of bytes written.
  result.resize(result.size() - out_left);
  return result;
}

}  // namespace

std::string cp932(std::string_view utf8) { return convert("CP932", "UTF-8", utf8); }

std::string utf8(std::string_view cp932_text) { return convert("UTF-8", "CP932", cp932_text); }

std::string in_charset(std::string_view utf8_text, const char* charset) { return convert(charset, "UTF-8", utf8_text); }

std::string utf16(std::string_view utf8_text, bool little) {
  // The byte order mark is added by hand because the LE and BE forms of UTF-16 in iconv write
  // none.
  return (little ? "\xFF\xFE" : "\xFE\xFF") + convert(little ? "UTF-16LE" : "UTF-16BE", "UTF-8", utf8_text);
}

// Builds a line of 224 groups of eight digits, all "ffffffff" except those given. A group for
// position 2 replaces digits 16 to 23. Each group must be exactly eight characters long, or all
// later positions shift.
std::string key_line(const std::vector<std::pair<int, std::string>>& groups) {
  std::string digits;
  for (int i = 0; i < 224; ++i) digits += "ffffffff";
  for (const auto& [position, group] : groups) digits.replace(8 * position, 8, group);
  return cp932("キー=") + digits;
}

// Puts a CR before every LF, without looking at what precedes it: "a\nb" becomes "a\r\nb", and
// text that already has "\r\n" would get a second CR.
std::string dos(std::string_view text) {
  std::string result;
  for (char byte : text) {
    if (byte == '\n') result += '\r';
    result += byte;
  }
  return result;
}

std::string out(std::string_view utf8) { return cp932(dos(utf8)); }

// Expected text for the current host: CP932 with CR LF under Windows, the UTF-8 unchanged
// elsewhere. said_lines changes the line ends only, and said_text goes back to UTF-8 but leaves
// CRs in place.
std::string said(std::string_view utf8) { return windows_host() ? out(utf8) : std::string(utf8); }

std::string said_lines(std::string_view text) { return windows_host() ? dos(text) : std::string(text); }

std::string said_text(std::string_view said) { return windows_host() ? utf8(said) : std::string(said); }

// Turns CP932 text with CR LF into what the current host prints. Off Windows, just a CR directly
// before an LF is dropped; a lone CR, even at the very end, stays.
std::string as_said(std::string_view tembo) {
  if (windows_host()) return std::string(tembo);
  std::string lines;
  for (std::size_t at = 0; at < tembo.size(); ++at) {
    if (!(tembo[at] == '\r' && at + 1 < tembo.size() && tembo[at + 1] == '\n')) lines += tembo[at];
  }
  return utf8(lines);
}

// Reads to the end of the stream instead of asking for a size, so it also works on /proc files. A
// file that cannot be opened gives an empty string, which in_system_call and traced_process rely
// on when a process has gone.
std::string read_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

namespace {

// The command that runs a program: the built one, or the one that the
// variable `override` names, after the words of TEMBO_WRAPPER (such as
// "valgrind -q --error-exitcode=99").
std::vector<std::string> program_command(const char* override, const char* built) {
  // The program is always the last word, after any wrapper words; tembo_program and its siblings
  // take it with back(). The wrapper is split at blanks with no quoting, and an empty override
  // counts as unset.
  std::vector<std::string> command;
  if (const char* wrapper = std::getenv("TEMBO_WRAPPER")) {
    std::istringstream words(wrapper);
    for (std::string word; words >> word;) command.push_back(word);
  }
  const char* binary = std::getenv(override);
  command.push_back(binary && *binary ? binary : built);
  return command;
}

// An unnamed scratch file for one of the child's streams; it closes in the
// child when the program starts, so the child holds it only as 1 or 2.
int capture_file() {
  char name[] = "/tmp/tembo_capture_XXXXXX";
  const int fd = mkostemp(name, O_CLOEXEC);
  if (fd < 0) throw std::runtime_error("mkostemp");
  // With its name removed at once, the file disappears when the last descriptor to it closes, even
  // if the suite crashes.
  unlink(name);
  return fd;
}

std::string read_capture(int fd) {
  std::string bytes;
  char block[65536];
  // The child wrote through the same open file, so the shared offset stands at the end of its
  // output and must go back to the start. The descriptor is closed here, so a capture can be read
  // this way just once.
  lseek(fd, 0, SEEK_SET);
  for (ssize_t count; (count = read(fd, block, sizeof block)) > 0;) bytes.append(block, count);
  close(fd);
  return bytes;
}

// In the child: every descriptor above the standard three closed.
void close_other_descriptors() {
  // Where the kernel refuses close_range, the loop closes descriptors one by one up to a fixed
  // bound.
  if (syscall(SYS_close_range, 3u, ~0u, 0u) == 0) return;
  for (int fd = 3; fd < 65536; ++fd) close(fd);
}

// A pseudo-terminal: its controlling side, and the name of the other.
int open_terminal(std::string& name) {
  // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the suite itself.
  const int controller = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (controller < 0 || grantpt(controller) != 0 || unlockpt(controller) != 0) {
    throw std::runtime_error("posix_openpt");
  }
  name = ptsname(controller);
  return controller;
}

// Forks the child that runs `command`; called from the main thread only
// (the child of a process with threads may run no more than exec).
StartedRun start_once(const std::vector<std::string>& command, const std::string& directory,
                      const RunOptions& options) {
  // The streams go to files rather than pipes, so a child with much output never blocks while the
  // parent is not reading.
  const int output = capture_file();
  const int error = capture_file();
  int given_input = -1;
  if (!options.input.empty()) {
    given_input = capture_file();
    if (write(given_input, options.input.data(), options.input.size()) !=
        static_cast<ssize_t>(options.input.size())) {
      throw std::runtime_error("write");
    }
    // The child inherits this offset over the fork; without the rewind it would find the end of
    // its input at once.
    lseek(given_input, 0, SEEK_SET);
  }
  std::string terminal_name;
  const int terminal = options.terminal ? open_terminal(terminal_name) : -1;
  const pid_t child = fork();
  if (child < 0) throw std::runtime_error("fork");
  // The setup steps of the child end with _exit, which skips the suite's exit handlers and
  // buffered output. Each failure has its own status: 120 chdir, 121 exec, 122 rmdir, 123 file
  // size limit, 124 terminal, 125 pipe, 126 output file.
  if (child == 0) {
    // A process group of its own (a terminal's run makes a session).
    if (!options.terminal) setpgid(0, 0);
    if (chdir(directory.c_str()) != 0) _exit(120);
    // Done after chdir, so the program starts in a working directory that no longer exists. The
    // directory must be empty and its path absolute, since a relative one would now be looked up
    // inside itself.
    if (options.remove_directory && rmdir(directory.c_str()) != 0) _exit(122);
    // Given input wins over the fifo, and /dev/null is the fallback. Opening the fifo for reading
    // and writing does not wait for a writer on Linux, and since the child then holds a write end
    // itself, it sees no end of file when other writers leave.
    const int input = given_input >= 0             ? given_input
                      : !options.input_fifo.empty() ? open(options.input_fifo.c_str(), O_RDWR)
                                                    : open("/dev/null", O_RDONLY);
    const int full = options.stdout_mode == Stdout::DEV_FULL ? open("/dev/full", O_WRONLY) : -1;
    dup2(input, STDIN_FILENO);
    dup2(error, STDERR_FILENO);
    switch (options.stdout_mode) {
      case Stdout::CAPTURE: dup2(output, STDOUT_FILENO); break;
      case Stdout::DEV_FULL: dup2(full, STDOUT_FILENO); break;
      case Stdout::CLOSED: close(STDOUT_FILENO); break;
      case Stdout::CLOSED_PIPE: {
        int ends[2];
        if (pipe(ends) != 0) _exit(125);
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        // An ignored signal stays ignored across exec, so SIGPIPE goes back to its default action
        // whatever the suite had set.
        signal(SIGPIPE, SIG_DFL);
        break;
      }
      case Stdout::FILE: {
        const int file = open(options.stdout_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0) _exit(126);
        dup2(file, STDOUT_FILENO);
        break;
      }
    }
    if (options.terminal) {
      // setsid needs a process that is not a group leader, hence no setpgid above for terminal
      // runs. The open that follows then gives the new session its controlling terminal on Linux.
      // The session also makes the child's pid its group id, which finish_once uses to kill the
      // group.
      setsid();
      const int shown = open(terminal_name.c_str(), O_RDWR);
      struct termios raw;
      if (shown < 0 || tcgetattr(shown, &raw) != 0) _exit(124);
      // Raw mode keeps line ends and typed bytes untranslated and turns off echo. It also clears
      // ISIG, so a typed Ctrl-C is an ordinary byte unless terminal_interrupts puts the flag back.
      cfmakeraw(&raw);
      if (options.terminal_interrupts) raw.c_lflag |= ISIG;
      tcsetattr(shown, TCSANOW, &raw);
      if (options.terminal_rows != 0) {
        struct winsize size = {};
        size.ws_row = options.terminal_rows;
        size.ws_col = options.terminal_columns;
        ioctl(shown, TIOCSWINSZ, &size);
      }
      if (options.terminal_input) dup2(shown, STDIN_FILENO);
      // These replace whatever stdout_mode and the error capture set up; what the program shows
      // then arrives through run.seen.
      dup2(shown, STDOUT_FILENO);
      dup2(shown, STDERR_FILENO);
    }
    // Placed after the terminal block so that it wins over the terminal for standard error.
    if (options.stderr_closed_pipe) {
      // Nobody reads: a write to it raises SIGPIPE, or fails with EPIPE.
      int ends[2];
      if (pipe(ends) != 0) _exit(125);
      close(ends[0]);
      dup2(ends[1], STDERR_FILENO);
      signal(SIGPIPE, SIG_DFL);
    }
    if (options.default_interrupts) {
      for (int number : {SIGINT, SIGTERM, SIGHUP}) signal(number, SIG_DFL);
    }
    // Comes after the reset to defaults, so ignoring wins when both options are set; the ignored
    // state survives exec.
    if (options.ignored_interrupts) {
      for (int number : {SIGINT, SIGTERM, SIGHUP}) signal(number, SIG_IGN);
    }
    // Must follow the last dup2: the captures, pipe ends and terminal are still needed under their
    // first numbers until then.
    close_other_descriptors();
    setenv("TZ", options.time_zone.c_str(), 1);
    // As on a system without LANG, whoever runs the suite, but where a
    // test chooses: the C locale, whose words are UTF-8.
    if (!windows_host()) {
      for (const char* name : {"LC_ALL", "LANG", "LANGUAGE", "LC_CTYPE", "LC_MESSAGES"}) unsetenv(name);
    } else {
      // Wine's own locale stays the suite's (it sets the code page of
      // names); the programs' words are Japanese, as where no locale
      // names a language, unless a test chooses.
      const bool chosen = std::any_of(options.environment.begin(), options.environment.end(), [](const std::string& setting) {
        return setting.rfind("LANG", 0) == 0 || setting.rfind("LC_ALL=", 0) == 0 || setting.rfind("LC_MESSAGES=", 0) == 0;
      });
      unsetenv("LANGUAGE");
      if (!chosen) setenv("LC_MESSAGES", "C", 1);
    }
    // Applied after the settings above, so a test can override the time zone and locale. putenv
    // keeps the pointer instead of copying, which holds here because the options live in the
    // child's memory until exec.
    for (const std::string& setting : options.environment) putenv(const_cast<char*>(setting.c_str()));
    // A negative limit means none. The limit counts for every regular file the program writes, the
    // captured output and error included, and with SIGXFSZ at its default, going past it ends the
    // program by that signal.
    if (options.file_size_limit >= 0) {
      signal(SIGXFSZ, SIG_DFL);
      const struct rlimit limit = {static_cast<rlim_t>(options.file_size_limit),
                                   static_cast<rlim_t>(options.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(123);
    }
    std::vector<char*> argv;
    for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // A name without a slash is looked up in PATH, as for strace; execvp returns only on failure.
    execvp(argv[0], argv.data());
    _exit(121);
  }
  // Parent and child both set the group, so it exists before finish_once may signal it, whichever
  // process runs first.
  if (!options.terminal) setpgid(child, child);  // whichever comes first
  if (given_input >= 0) close(given_input);
  return StartedRun{child, output, error, terminal, {}};
}

// Reads what the terminal shows, for up to `milliseconds`; false at its
// end (EIO, once nothing holds it open).
bool read_terminal(StartedRun& run, int milliseconds) {
  struct pollfd ready = {run.terminal, POLLIN, 0};
  // No news within the time also gives true, so callers must bound their loops by a deadline or
  // another check.
  if (poll(&ready, 1, milliseconds) <= 0) return true;
  char block[4096];
  const ssize_t count = read(run.terminal, block, sizeof block);
  if (count <= 0) return false;
  run.seen.append(block, count);
  return true;
}

// How long a run may take before it is taken for hung: well within the
// test's own time limit, and far beyond a run under valgrind.
constexpr auto RUN_LIMIT = std::chrono::seconds(100);

Result finish_once(StartedRun& run, std::chrono::milliseconds limit = RUN_LIMIT) {
  // Finishing closes the run's descriptors, so a run may be finished only once.
  if (run.pid < 0) throw std::logic_error("a run finished twice");
  Result result;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  const auto late = [&] { return std::chrono::steady_clock::now() > deadline; };
  // A terminal holds little: read as it comes, to its end.
  if (run.terminal >= 0) {
    // This must come before the wait: a program blocked on a full terminal would never exit. Both
    // loops share one deadline.
    while (!late() && read_terminal(run, 100)) {
    }
  }
  int status = 0;
  bool hung = false;
  while (waitpid(run.pid, &status, WNOHANG) == 0) {
    if (late()) {
      // Hung: the run and all that it started end here, not the suite.
      kill(-run.pid, SIGKILL);
      // Signals the child directly as well, in case its group cannot be reached; the waitpid after
      // it then reaps it.
      kill(run.pid, SIGKILL);
      waitpid(run.pid, &status, 0);
      hung = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (run.terminal >= 0) close(run.terminal);
  // An exit gives its own code, a signal gives 1000 plus its number (SIGSEGV, 11, gives 1011), and
  // a hung run gives -2, so the three cases cannot be confused.
  result.status = hung ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  result.output = run.seen + read_capture(run.output);
  result.error = read_capture(run.error);
  if (hung) result.error += "\n[the run did not end in time; it and its process group were killed]\n";
  run = StartedRun{};
  return result;
}

Result run_once(const std::vector<std::string>& command, const std::string& directory,
                const RunOptions& options) {
  StartedRun run = start_once(command, directory, options);
  return finish_once(run);
}

Result run_command(std::vector<std::string> command, const std::vector<std::string>& arguments,
                   const std::string& directory, const RunOptions& options) {
  command.insert(command.end(), arguments.begin(), arguments.end());
  Result result = run_once(command, directory, options);
  // At most three repeats, so four runs in all. Each repeat finds the directory as the failed run
  // left it.
  for (int repeat = 0; repeat < 3 && failed_by_wine(result); ++repeat) {
    // Logs the last word of the command, which is the last argument, or the program when there are
    // none.
    note_repeat_for_wine(command.back());
    result = run_once(command, directory, options);
  }
  return result;
}

}  // namespace

// Wine now and then fails to start a program: status 1 and not a byte of
// output, which no run of ours gives (status 1 always comes with its
// message). Or it fails one that ends while another of its threads talks
// to Wine: Wine's own "wine client error" after what the program wrote,
// with status 1 or the program's own.
bool failed_by_wine(const Result& result) {
  return windows_host() && ((result.status == 1 && result.output.empty() && result.error.empty()) ||
                            result.error.find("wine client error") != std::string::npos);
}

void note_repeat_for_wine(const std::string& what) {
  if (const char* log = std::getenv("TEMBO_WINE_RETRIES")) {
    std::ofstream(log, std::ios::app) << what << "\n";
  }
}

// The quoted name is the environment variable and the bare one a macro with the path of the built
// program; the variable wins when it is set and not empty. The other run_ functions for built
// programs work alike.
Result run_tembo(const std::vector<std::string>& arguments, const std::string& directory,
                 const RunOptions& options) {
  return run_command(program_command("TEMBO_BINARY", TEMBO_BINARY), arguments, directory,
                     options);
}

Result run_tembo_map(const std::vector<std::string>& arguments, const std::string& directory,
                     const RunOptions& options) {
  return run_command(program_command("TEMBO_MAP_BINARY", TEMBO_MAP_BINARY), arguments, directory,
                     options);
}

Result run_tembo_edit(const std::vector<std::string>& arguments, const std::string& directory,
                      const RunOptions& options) {
  return run_command(program_command("TEMBO_EDIT_BINARY", TEMBO_EDIT_BINARY), arguments, directory,
                     options);
}

Result run_tembo_apply(const std::vector<std::string>& arguments, const std::string& directory,
                       const RunOptions& options) {
  return run_command(program_command("TEMBO_APPLY_BINARY", TEMBO_APPLY_BINARY), arguments,
                     directory, options);
}

std::string tembo_program() { return program_command("TEMBO_BINARY", TEMBO_BINARY).back(); }

std::string tembo_apply_program() {
  return program_command("TEMBO_APPLY_BINARY", TEMBO_APPLY_BINARY).back();
}

std::string tembo_edit_program() { return program_command("TEMBO_EDIT_BINARY", TEMBO_EDIT_BINARY).back(); }

// Runs the command as given: no TEMBO_WRAPPER words and no repeats for Wine.
Result run_program(const std::vector<std::string>& command, const std::string& directory,
                   const RunOptions& options) {
  return run_once(command, directory, options);
}

// The caller must pass the result to finish_run, which reaps the child and closes its descriptors.
// Started runs are not repeated for Wine.
StartedRun start_tembo_apply(const std::vector<std::string>& arguments,
                             const std::string& directory, const RunOptions& options) {
  std::vector<std::string> command = program_command("TEMBO_APPLY_BINARY", TEMBO_APPLY_BINARY);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return start_once(command, directory, options);
}

// Tries the condition up to 10000 times with 2 ms between tries, about 20 seconds. Time spent
// inside the condition is not counted, so slow conditions stretch the limit.
bool wait_until(const std::function<bool()>& condition) {
  for (int waited = 0; waited < 20000; waited += 2) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

bool in_system_call(int pid, long number) {
  // "running" for a process on a processor, "-1 ..." for one blocked
  // outside a system call; else the call's number and its arguments.
  const std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
  // The trailing blank makes the whole number match: without it, call 2 would also match "23 ...".
  // A vanished process reads as empty and does not match.
  const std::string expected = std::to_string(number) + " ";
  return call.compare(0, expected.size(), expected) == 0;
}

int traced_process(int tracer) {
  const std::string children =
      "/proc/" + std::to_string(tracer) + "/task/" + std::to_string(tracer) + "/children";
  const auto program_of = [](int pid) {
    // The error code form keeps a process that ends meanwhile from throwing; its path is then
    // empty and the loop below passes over it.
    std::error_code failed;
    return std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", failed);
  };
  int child = 0;
  // A child that runs strace's own program is strace's, or not yet the
  // traced program's.
  const bool found = wait_until([&] {
    std::istringstream listed(read_file(children));
    const std::filesystem::path strace = program_of(tracer);
    while (listed >> child) {
      const std::filesystem::path program = program_of(child);
      if (!program.empty() && program != strace) return true;
    }
    return false;
  });
  return found ? child : 0;
}

// Three waits in order: the test's own condition, then the traced program, then that program being
// inside the given system call. Each may take the full time of wait_until, and a failure in any
// gives 0.
int held_process(const StartedRun& tracer, const std::function<bool()>& there, long number) {
  int program = 0;
  const bool held = wait_until(there) && (program = traced_process(tracer.pid)) > 0 &&
                    wait_until([&] { return in_system_call(program, number); });
  return held ? program : 0;
}

StartedRun start_tembo_edit(const std::vector<std::string>& arguments,
                            const std::string& directory, const RunOptions& options) {
  std::vector<std::string> command = program_command("TEMBO_EDIT_BINARY", TEMBO_EDIT_BINARY);
  command.insert(command.end(), arguments.begin(), arguments.end());
  return start_once(command, directory, options);
}

StartedRun start_program(const std::vector<std::string>& command, const std::string& directory,
                         const RunOptions& options) {
  return start_once(command, directory, options);
}

Result finish_run(StartedRun& run) { return finish_once(run); }

Result finish_run(StartedRun& run, std::chrono::milliseconds limit) { return finish_once(run, limit); }

// Looks without waiting, so it suits a condition for wait_until. With a terminal, it takes in what
// is ready and searches everything seen so far; otherwise it searches standard error, not standard
// output.
bool shows(StartedRun& run, std::string_view text) {
  if (run.terminal >= 0) {
    while (read_terminal(run, 0) && run.seen.find(text) == std::string::npos) {
      struct pollfd ready = {run.terminal, POLLIN, 0};
      if (poll(&ready, 1, 0) <= 0) break;
    }
    return run.seen.find(text) != std::string::npos;
  }
  std::string shown;
  char block[65536];
  for (off_t at = 0;;) {
    // pread leaves the file offset alone. The running child shares that offset, so an lseek here
    // would make its next write land in the wrong place.
    const ssize_t count = pread(run.error, block, sizeof block, at);
    if (count <= 0) break;
    shown.append(block, count);
    at += count;
  }
  return shown.find(text) != std::string::npos;
}

// Removes each ESC [ sequence up to its first letter, turning forward moves into blanks: "a", ESC
// [ 3 C, "b" gives "a   b", while ESC [ 31 m leaves nothing. An ESC without a bracket is kept, and
// a sequence cut off at the end is dropped.
std::string without_cursor_moves(std::string_view shown) {
  std::string text;
  for (std::size_t at = 0; at < shown.size(); ++at) {
    if (shown[at] == '\x1b' && at + 1 < shown.size() && shown[at + 1] == '[') {
      // ESC [ n C moves the cursor forward over n blanks (1 without n).
      const std::size_t start = at + 2;
      at = start;
      while (at < shown.size() && !std::isalpha(static_cast<unsigned char>(shown[at]))) ++at;
      if (at < shown.size() && shown[at] == 'C') {
        const std::string count(shown.substr(start, at - start));
        text.append(count.empty() ? 1 : std::atoi(count.c_str()), ' ');
      }
      // at stands on the closing letter, which the loop's own step then passes.
      continue;
    }
    text += shown[at];
  }
  return text;
}

std::string screen_text(StartedRun& run) {
  // Called for its side effect of reading the terminal into run.seen; the answer is dropped.
  // Without a terminal, run.seen gets nothing.
  shows(run, "");
  return without_cursor_moves(run.seen);
}

std::string strace_missing() {
  if (windows_host() || std::getenv("TEMBO_WRAPPER")) return "runs tembo-apply under strace";
  if (std::system("strace -V > /dev/null 2>&1") != 0) return missing_tool("needs strace");
  return "";
}

// The trace goes to /dev/null so that the captured error text is not mixed with it, and -f extends
// the injection to threads and child processes. The program is named without TEMBO_WRAPPER.
std::vector<std::string> apply_under_strace(const std::string& injection,
                                            const std::vector<std::string>& arguments) {
  std::vector<std::string> command = {"strace", "-f", "-qq", "-o", "/dev/null",
                                      "-e", "inject=" + injection, tembo_apply_program()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  return command;
}

// LeakSanitizer cannot work in a process that is already being traced, so leak detection is off
// under strace.
const RunOptions UNDER_STRACE = {.environment = {"ASAN_OPTIONS=detect_leaks=0"}};

std::string source_file(const std::string& relative) {
  const char* root = std::getenv("TEMBO_SOURCE_DIR");
  return std::string(root && *root ? root : TEMBO_SOURCE_DIR) + "/" + relative;
}

ScratchDirectory::ScratchDirectory() {
  char name[] = "/tmp/tembo_e2e_XXXXXX";
  if (mkdtemp(name) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = name;
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // The error code form does not throw for file system errors, which matters in a destructor.
  std::filesystem::remove_all(path_, ignored);
}

// Replaces an existing file of that name and returns its full path. A directory within the name
// must already exist.
std::string ScratchDirectory::write(const std::string& name, std::string_view bytes) const {
  const std::string path = path_ + "/" + name;
  std::ofstream file(path, std::ios::binary);
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

TestLocales::TestLocales() {
  const std::string command = "localedef -i ja_JP -f EUC-JP " + path() + "/ja_JP.eucJP >/dev/null 2>&1 && " +
                              "localedef -i en_US -f ISO-8859-1 " + path() + "/en_US.ISO-8859-1 >/dev/null 2>&1";
  // True only when both locales compile; the second is not tried if the first fails.
  made_ = std::system(command.c_str()) == 0;
}

// FAIL() contains a bare return, which does not compile in a function that returns a string, so it
// sits in a lambda of its own. The reason is returned either way, for the caller to skip with.
std::string missing_tool(const std::string& why) {
  // A fatal failure, so that a fixture's SetUp that gives way stops the
  // test there too.
  if (std::getenv("TEMBO_REQUIRE_TOOLS")) [&] { FAIL() << why << ", which TEMBO_REQUIRE_TOOLS requires"; }();
  return why;
}

void set_modification_time(const std::string& path, std::time_t time) {
  // Sets access and modification time alike, to the whole second.
  const struct timespec times[2] = {{time, 0}, {time, 0}};
  if (utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) throw std::runtime_error("utimensat");
}

// Changes ASCII letters only, whatever the locale. UTF-8 text is fine, since its multibyte
// characters hold no such bytes, but a CP932 second byte can fall within a to z and would be
// altered.
std::string upper(std::string text) {
  for (char& byte : text) {
    if (byte >= 'a' && byte <= 'z') byte = static_cast<char>(byte - 'a' + 'A');
  }
  return text;
}

bool windows_host() {
  const char* host = std::getenv("TEMBO_HOST");
  return host && std::string(host) == "windows";
}

bool windows_9x() {
  const char* copies = std::getenv("TEMBO_WINDOWS_9X");
  return windows_host() && copies && std::string(copies) == "1";
}

// Under Windows, "/tmp/a" becomes "Z:\tmp\a", as Wine's drive Z: stands for the Unix root by
// default; elsewhere the path is unchanged.
std::string host_spelling(const std::string& unix_path) {
  if (!windows_host()) return unix_path;
  std::string path = "Z:" + unix_path;
  for (char& byte : path) {
    if (byte == '/') byte = '\\';
  }
  return path;
}

std::string shown_path(const std::string& unix_path) { return upper(host_spelling(unix_path)); }

// Differs from shown_path off Windows only: for "/tmp/a", shown_path gives "/TMP/A" and this gives
// "/tmp/a".
std::string own_name(const std::string& unix_path) {
  return windows_host() ? upper(host_spelling(unix_path)) : host_spelling(unix_path);
}

// Replaces the upper-case directory in the text: with "/tmp/Ab", "/TMP/AB/X" becomes "/tmp/Ab/X",
// the rest staying upper case. The search resumes after each inserted name, so that name is not
// scanned again. The directory must not be empty, or the search would not advance.
std::string with_own_names(std::string text, const std::string& directory) {
  const std::string tembos = shown_path(directory), own = own_name(directory);
  for (std::size_t at = text.find(tembos); at != std::string::npos; at = text.find(tembos, at + own.size())) {
    text.replace(at, tembos.size(), own);
  }
  return text;
}

}  // namespace e2e
