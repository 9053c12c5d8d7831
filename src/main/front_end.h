// The command line: one argument, a settings file (*.SET) or a definition
// file (*.DEF), and the banner and usage.
#pragma once

#include <string_view>

namespace tembo {

// "2.10": the bytes of the revision keyword after "$Revision: " up to the
// next blank.
std::string_view version_text();

// Banner and usage, to standard error.
void print_banner_and_usage();

// The whole program: returns the exit status, or ends the program itself.
int run_tembo(int argc, char** argv);

}  // namespace tembo
