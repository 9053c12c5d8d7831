// The command line: one argument, a settings file (*.SET) or a definition
// file (*.DEF), and the banner and usage.
#pragma once

#include <string_view>

#include "platform/path.h"

namespace tembo {

// "2.10": the bytes of the revision keyword after "$Revision: " up to the
// next blank.
std::string_view version_text();

// Banner and usage, to standard error.
void print_banner_and_usage();

// An argument resolved and checked as every TEMBO program does. Ends the
// program (status 255) for a path that cannot be made or is too long, has
// a wildcard, or names no regular file that can be read.
ResolvedPath resolve_existing_file(const char* argument);

// tembo: returns the exit status, or ends the program itself.
int run_tembo(int argc, char** argv);

// tembo-apply SETTINGS.SET KEYLINE: puts the key line of KEYLINE into the
// settings file. Returns the exit status, or ends the program itself.
int run_tembo_apply(int argc, char** argv);

}  // namespace tembo
