// What the command lines of the TEMBO programs share: the version and the
// checks of a file argument.
#pragma once

#include <string_view>

#include "platform/path.h"

namespace tembo {

// "2.10": the bytes of the revision keyword after "$Revision: " up to the
// next blank.
std::string_view version_text();

// An argument resolved and checked as every TEMBO program does. Ends the
// program (status 255) for a path that cannot be made or is too long, has
// a wildcard, or names no regular file that can be read.
// With Showing::OWN_NAMES, a file that another program holds is named so
// rather than missing.
ResolvedPath resolve_existing_file(const char* argument, Showing showing = Showing::TEMBO);

}  // namespace tembo
