// The user's language as the host tells it where no locale setting names
// one.
#pragma once

#include <string>

namespace tembo {

// Windows: "ja" where the user's display language is Japanese (the
// user's locale on Windows 95, 98 and Me, which have no display
// language), "en" for any other. POSIX: "", the C locale.
std::string host_language();

}  // namespace tembo
