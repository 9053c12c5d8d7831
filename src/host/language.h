// The user's language as the host tells it where no locale setting names
// one.
#pragma once

#include <string>

namespace tembo {

// Windows: the ISO 639 code of the user's display language ("ja", "de";
// on Windows 95, 98 and Me, which have no display language, the user's
// locale's; on Windows 95, which names no code, "ja" for Japanese and "en"
// for any other). POSIX: "", the C locale.
std::string host_language();

}  // namespace tembo
