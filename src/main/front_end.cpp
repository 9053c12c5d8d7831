#include "main/front_end.h"

#include <string>

#include "apply/transaction.h"
#include "host/console_window.h"
#include "host/desktop.h"
#include "io/dos_reader.h"
#include "io/ending.h"
#include "host/files.h"
#include "io/output.h"
#include "messages/apply_messages.h"
#include "messages/messages.h"
#include "messages/tembo_messages.h"
#include "host/path.h"
#include "host/replace.h"
#include "settings/settings_file.h"

namespace tembo {

namespace {

// The one version stands in CMakeLists.txt's project(): the build hands it
// here, to the zip, the images and the package.
#ifndef TEMBO_VERSION
#error "TEMBO_VERSION comes from the build"
#endif
constexpr std::string_view REVISION_KEYWORD = "$Revision: " TEMBO_VERSION " $";

constexpr std::string_view keyword_version(std::string_view keyword) {
  const std::string_view value = keyword.substr(keyword.find(": ") + 2);
  return value.substr(0, value.find(' '));
}

}  // namespace

std::string_view version_text() { return keyword_version(REVISION_KEYWORD); }

std::string banner_and_usage(std::string_view program, std::string_view title, std::string_view usage,
                             std::string_view dash) {
  std::string text = "\n";
  text += program;
  text += " ver.";
  text += version_text();
  text += " ";
  text += dash;
  text += " ATOK9 for WINDOWS ";
  text += title;
  text += "\n\n";
  text += usage;
  return text;
}

std::string banner_and_usage(const ProgramText& text) {
  return banner_and_usage(text.program, say(text.title).bytes(), say(text.usage).bytes(),
                          say(Said::BANNER_DASH).bytes());
}

bool asks_help_or_version(std::string_view option) {
  return option == "-h" || option == "--help" || option == "--version";
}

void answer_help_or_version(std::string_view option, const ProgramText& text) {
  std::string answer;
  if (option == "-h" || option == "--help") {
    answer = banner_and_usage(text);
  } else if (option == "--version") {
    answer = banner_and_usage(text.program, say(text.title).bytes(), "", say(Said::BANNER_DASH).bytes());
    answer = answer.substr(1, answer.size() - 2);  // the banner's line, its own line end
  } else {
    return;
  }
  write_output(answer);
  if (!flush_output()) end_with(failed_output());
  exit_process(0);
}

CommandLine parse_command_line(int argc, char** argv, std::string_view flag, std::size_t fewest, std::size_t most,
                               const ProgramText& text) {
  CommandLine line;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (options && word == "--") {
      options = false;
    } else if (options && word.size() > 1 && word[0] == '-') {
      if (word != flag) {
        answer_help_or_version(word, text);
        write_error(banner_and_usage(text));
        exit_process(STATUS_ERROR);
      }
      line.flag = true;
    } else {
      line.names.push_back(argv[i]);
    }
  }
  if (argc == 1 || line.names.size() < fewest || line.names.size() > most) {
    write_error(banner_and_usage(text));
    exit_process(argc == 1 ? 0 : STATUS_ERROR);
  }
  return line;
}

void ask_for_settings_file(int& argc, char**& argv) {
  if (argc != 1 || !on_own_console()) return;
  static std::string chosen;
  const std::string title = say(Said::CHOOSE_SETTINGS_FILE).bytes();
  const std::string kind = say(Said::SETTINGS_FILES).bytes();
  chosen = chosen_file({title, kind, "*.SET"});
  if (chosen.empty()) return;
  static char* arguments[3];
  arguments[0] = argv[0];
  arguments[1] = chosen.data();
  arguments[2] = nullptr;
  argc = 2;
  argv = arguments;
}

namespace {

// While another run replaces the settings file, it may have no name for a
// moment (on Windows the replacement is two moves): it is looked at again
// once that run has given up its lock.
bool readable_after_other_runs(const std::string& host_path) {
  wait_while_locked(host_path);
  return is_readable_regular_file(host_path);
}

ResolvedPath resolve_file(const char* argument, Showing showing, bool name_held, bool settings) {
  std::optional<ResolvedPath> path = resolve_path(argument, showing);
  if (!path) {
    // Too long, or not a path the host can make: shown as typed.
    end_with(no_such_file(argument));
  }
  if (path->shown.find_first_of("*?") != std::string::npos) {
    end_with(wildcard_given());
  }
  // A settings file missing beside what a run that ended midway left
  // (Windows replaces in two moves) is for the run to put back.
  if (!is_readable_regular_file(path->host) &&
      !(settings && (readable_after_other_runs(path->host) || !temporary_files_beside(path->host).empty()))) {
    if (name_held && is_held_by_another_program(path->host)) end_program(held_message(path->shown), STATUS_ERROR);
    end_with(no_such_file(path->shown));
  }
  return std::move(*path);
}

}  // namespace

ResolvedPath resolve_existing_file(const char* argument, Showing showing, bool name_held) {
  return resolve_file(argument, showing, name_held, false);
}

ResolvedPath resolve_settings_file(const char* argument) {
  return resolve_file(argument, Showing::OWN_NAMES, true, true);
}

ApplyFiles open_settings_files(const char* settings, const ProgramText& text, const char* keys) {
  const ResolvedPath named = resolve_settings_file(settings);
  ApplyFiles files;
  if (keys) {
    files.keys = resolve_existing_file(keys, Showing::OWN_NAMES, true);
    files.typed_keys = keys;
  }
  if (!has_settings_extension(named.host)) {
    write_error(banner_and_usage(text));
    exit_process(STATUS_ERROR);
  }
  if (const Refused refused = settings_files(settings, named, files)) end_with(failure_of(refused));
  return files;
}

void finish_output() {
  if (!flush_output()) end_with(failed_output());
}

}  // namespace tembo
