// The user's editor on POSIX, run through the shell.
#include "host/editor.h"

#include <signal.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "text/code_page.h"
#include "text/message.h"

namespace tembo {

namespace {

volatile sig_atomic_t running_child = 0;
volatile sig_atomic_t end_asked = 0;

extern "C" void pass_to_child(int signal_number) {
  end_asked = signal_number;
  if (running_child > 0) kill(static_cast<pid_t>(running_child), signal_number);
}

// A SIGINT that the terminal sent (Ctrl-C) has reached the editor as well,
// and is the editor's; one that a program sent to this one alone (kill,
// timeout) is an end asked of it, as a SIGTERM is.
extern "C" void pass_sent_to_child(int signal_number, siginfo_t* info, void*) {
#ifdef SI_KERNEL
  if (info->si_code != SI_KERNEL) pass_to_child(signal_number);
#else
  (void)signal_number, (void)info;
#endif
}

// Starts `argv` and waits for it, interrupts passed on to it meanwhile;
// -1 when it cannot be started, else its exit status.
int run_and_wait(const std::vector<std::string>& argv) {
  constexpr int TAKEN[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction pass {};
  pass.sa_handler = pass_to_child;
  pass.sa_flags = SA_RESTART;
  struct sigaction pass_sent {};
  pass_sent.sa_sigaction = pass_sent_to_child;
  pass_sent.sa_flags = SA_RESTART | SA_SIGINFO;
  struct sigaction before_int;
  struct sigaction before_quit;
  struct sigaction before_term;
  struct sigaction before_hup;
  // Held from before the handlers change until the child is known, in
  // both: one that comes meanwhile is passed on once the child can be
  // named, and never taken by the child as this program's.
  sigset_t taken;
  sigset_t mask_before;
  sigemptyset(&taken);
  for (const int number : TAKEN) sigaddset(&taken, number);
  sigprocmask(SIG_BLOCK, &taken, &mask_before);
  // The child has them: the terminal sends Ctrl-C to it as well, and an
  // end asked of this program is passed on. Its own status then tells.
  // One that whoever started this program ignores stays ignored, here
  // and in the child.
  sigaction(SIGINT, nullptr, &before_int);
  sigaction(SIGQUIT, &ignore, &before_quit);
  sigaction(SIGTERM, nullptr, &before_term);
  sigaction(SIGHUP, nullptr, &before_hup);
  sigaction(SIGINT, before_int.sa_handler == SIG_IGN ? &ignore : &pass_sent, nullptr);
  if (before_term.sa_handler != SIG_IGN) sigaction(SIGTERM, &pass, nullptr);
  if (before_hup.sa_handler != SIG_IGN) sigaction(SIGHUP, &pass, nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // As this program was started: an ignored signal stays ignored, and a
    // handler of its own is the default again, already before the program
    // runs, so that the child never acts as this program.
    for (const auto& [number, before] : {std::pair{SIGINT, &before_int}, std::pair{SIGQUIT, &before_quit},
                                         std::pair{SIGTERM, &before_term}, std::pair{SIGHUP, &before_hup}}) {
      struct sigaction as_started = *before;
      if (as_started.sa_handler != SIG_IGN) as_started.sa_handler = SIG_DFL;
      as_started.sa_flags &= ~SA_SIGINFO;
      sigaction(number, &as_started, nullptr);
    }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    std::vector<char*> words;
    for (const std::string& word : argv) words.push_back(const_cast<char*>(word.c_str()));
    words.push_back(nullptr);
    execv(words[0], words.data());
    _exit(127);
  }
  running_child = child;
  sigprocmask(SIG_SETMASK, &mask_before, nullptr);
  int status = 0;
  pid_t waited_for = -1;
  while (child > 0 && (waited_for = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  const bool waited = child > 0 && waited_for == child;
  running_child = 0;
  sigaction(SIGINT, &before_int, nullptr);
  sigaction(SIGQUIT, &before_quit, nullptr);
  sigaction(SIGTERM, &before_term, nullptr);
  sigaction(SIGHUP, &before_hup, nullptr);
  if (!waited) return -1;
  // Ctrl-C, which the terminal sent the editor, ended it: the user's
  // interrupt, as one asked of this program.
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) end_asked = SIGINT;
  if (!WIFEXITED(status)) return 128 + WTERMSIG(status);
  return WEXITSTATUS(status) == 127 ? -1 : WEXITSTATUS(status);
}

}  // namespace

// True when `program` is a file that may be run in a folder of PATH.
bool on_path(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string_view folders = path ? path : "";
  while (true) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    const std::string file = (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
    struct stat status;
    if (stat(file.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(file.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) return false;
    folders.remove_prefix(colon + 1);
  }
}

// Under the C or POSIX locale, which a system without LANG has, the text
// comes in UTF-8: the editor is given a UTF-8 character type to read it by.
std::string character_type_for_editor() {
  setlocale(LC_CTYPE, "");
  const std::string codeset = nl_langinfo(CODESET);
  if (!codeset.empty() && codeset != "ANSI_X3.4-1968") return std::string();
  const char* all = std::getenv("LC_ALL");
  const char* name = all && *all ? "LC_ALL" : "LC_CTYPE";
  return std::string(name) + "=C.UTF-8; export " + name + "; ";
}

std::string user_editor() {
  for (const char* name : {"VISUAL", "EDITOR"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  // As Debian's programs choose: the user's choice of editor there, then
  // the system's, then vi.
  for (const char* fallback : {"sensible-editor", "editor"}) {
    if (on_path(fallback)) return fallback;
  }
  return "vi";
}

int run_editor(const std::string& editor, long long line, const std::string& file) {
  // A plain command (a program and its arguments) takes the shell's place,
  // so that a SIGTERM or SIGHUP passed on reaches the editor itself, not a
  // shell that would leave it running.
  const bool plain =
      editor.find_first_of(";&|<>()$`=\n") == std::string::npos && editor.compare(0, 5, "exec ") != 0;
  std::vector<std::string> argv = {"/bin/sh", "-c",
                                   character_type_for_editor() + (plain ? "exec " : "") + editor + " \"$@\"", editor};
  if (line > 0) argv.push_back("+" + std::to_string(line));
  argv.push_back(file);
  return run_and_wait(argv);
}

bool make_private_directory(std::string& path) {
  const char* base = std::getenv("TMPDIR");
  std::string name = std::string(base && *base ? base : "/tmp") + "/tembo-edit-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) return false;
  path = name;
  return true;
}

bool is_private_directory(const std::string& directory) {
  const char* base = std::getenv("TMPDIR");
  const std::string parent = std::string(base && *base ? base : "/tmp") + "/";
  constexpr std::string_view PREFIX = "tembo-edit-";
  struct stat status;
  return directory.size() == parent.size() + PREFIX.size() + 6 && directory.compare(0, parent.size(), parent) == 0 &&
         directory.compare(parent.size(), PREFIX.size(), PREFIX) == 0 && lstat(directory.c_str(), &status) == 0 &&
         S_ISDIR(status.st_mode) && status.st_uid == geteuid() && (status.st_mode & 077) == 0;
}

std::string private_file_path(const std::string& directory, const std::string& name) {
  return directory + "/" + name;
}

std::string shell_word(const std::string& path) {
  // A name not in ASCII may be shown with ? in a code page 932 text.
  const bool printable = std::all_of(path.begin(), path.end(), [](char byte) { return byte >= 0x20 && byte < 0x7F; });
  if (printable && path.find_first_of(" '\"\\$`!&|;<>()*?[]#~{}") == std::string::npos) return path;
  // In single quotes, but a control character, and a byte that begins no
  // UTF-8 character (a name in code page 932 or EUC-JP) or any byte past
  // ASCII where the locale's character set is not UTF-8, as $'\ooo', as ls
  // quotes them: the word names the file byte for byte, and shows on any
  // terminal as what it is.
  static const bool utf8_locale = locale_charset() == "UTF-8";
  std::string quoted;
  bool open = false;
  const auto* bytes = reinterpret_cast<const unsigned char*>(path.data());
  for (std::size_t at = 0; at < path.size();) {
    char32_t character = 0;
    std::size_t length = utf8_character(bytes + at, path.size() - at, character);
    const bool plain = length != 0 && length != UTF8_CUT_SHORT && (utf8_locale || length == 1) &&
                       character >= 0x20 && character != 0x7F && !(character >= 0x80 && character <= 0x9F);
    if (plain != open) {
      quoted += "'";
      open = plain;
    }
    if (!plain) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "$'\\%03o'", bytes[at]);
      quoted += escaped;
      length = 1;
    } else if (path[at] == '\'') {
      quoted += "'\\''";
    } else {
      quoted.append(path, at, length);
    }
    at += length;
  }
  return open ? quoted + "'" : quoted;
}

int end_asked_while_editing() { return end_asked; }

}  // namespace tembo
