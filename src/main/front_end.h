// What the command lines of the TEMBO programs share: the version and the
// checks of a file argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "apply/transaction.h"
#include "host/path.h"
#include "text/message.h"
#include "words/words.h"

namespace tembo {

// "2.10": the bytes of the revision keyword after "$Revision: " up to the
// next blank.
std::string_view version_text();

// The banner of a program, "\nTEMBO.EXE ver.2.10 ― ATOK9 for WINDOWS " and
// its title, then a blank line, followed by its usage lines.
std::string banner_and_usage(std::string_view program, std::string_view title, std::string_view usage,
                             std::string_view dash = "―");

// A program's name and title in its banner, and its usage lines, in the
// chosen language.
struct ProgramText {
  std::string_view program;  // "TEMBO-APPLY.EXE"
  Said title;
  Said usage;
};

// The banner and usage lines of `text`, as banner_and_usage writes them.
std::string banner_and_usage(const ProgramText& text);

// Ends the program when `option` asks for what the program is, on standard
// output with status 0: "--help" and "-h" its banner and usage, "--version"
// the banner's line alone. Returns for any other word.
void answer_help_or_version(std::string_view option, const ProgramText& text);

// True for -h, --help and --version.
bool asks_help_or_version(std::string_view option);

// A command line of tembo-apply and tembo-edit: their one option, `flag`
// ("-n", "-y"), before or after the names, "--" ending the options.
struct CommandLine {
  bool flag = false;
  std::vector<const char*> names;
};

// Ends the program with the usage: on standard output with status 0 when it
// was asked for (-h, --help; --version, the banner's line), on standard
// error with status 0 for nothing at all, and 255 for an unknown option or
// fewer names than `fewest` or more than `most`.
CommandLine parse_command_line(int argc, char** argv, std::string_view flag, std::size_t fewest, std::size_t most,
                               const ProgramText& text);

// tembo-edit started from Explorer with no file (a double-click on it, its
// console its own) asks for the settings file with the system's Open
// dialog; the command line then names the file chosen. With none chosen,
// the command line stays as it is, and the usage is shown.
void ask_for_settings_file(int& argc, char**& argv);

// An argument resolved and checked as every TEMBO program does. Ends the
// program (status 255) for a path that cannot be made or is too long, has
// a wildcard, or names no regular file that can be read.
// With `name_held`, a file that another program holds is named so rather
// than missing (tembo-apply, which would write it).
ResolvedPath resolve_existing_file(const char* argument, Showing showing = Showing::TEMBO,
                                   bool name_held = false);

// The settings file that tembo-apply or tembo-edit writes, resolved and
// checked as above; a missing one after any run that holds its lock.
ResolvedPath resolve_settings_file(const char* argument);

// The files of a run of tembo-apply or tembo-edit on the settings file that
// `settings` names: resolved as resolve_settings_file does, then the file
// of keys where `keys` names one (tembo-apply), then the file written
// (apply/transaction.h). Ends the program with the banner and usage of
// `text` for a name that is not a settings file's (*.SET), and with the
// refusal where the file it leads to is not one by its own name.
ApplyFiles open_settings_files(const char* settings, const ProgramText& text, const char* keys = nullptr);

// Flushes standard output. When any write to it failed, the result may be
// cut short: says so and ends the program with status 255.
void finish_output();

}  // namespace tembo
