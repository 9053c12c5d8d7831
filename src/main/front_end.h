// What the command lines of the TEMBO programs share: the version and the
// checks of a file argument.
#pragma once

#include <string_view>

#include "platform/path.h"

namespace tembo {

// "2.10": the bytes of the revision keyword after "$Revision: " up to the
// next blank.
std::string_view version_text();

// The banner of a program, "\nTEMBO.EXE ver.2.10 ― ATOK9 for WINDOWS " and
// its title, then a blank line, followed by its usage lines.
std::string banner_and_usage(std::string_view program, std::string_view title,
                             std::string_view usage);

// An argument resolved and checked as every TEMBO program does. Ends the
// program (status 255) for a path that cannot be made or is too long, has
// a wildcard, or names no regular file that can be read.
// With `name_held`, a file that another program holds is named so rather
// than missing (tembo-apply, which would write it).
ResolvedPath resolve_existing_file(const char* argument, Showing showing = Showing::TEMBO,
                                   bool name_held = false);

}  // namespace tembo
