// POSIX programs run from a terminal: no dialog, no browser.
#include "host/desktop.h"

namespace tembo {

std::string chosen_file(const OpenDialog&) { return std::string(); }

bool open_document(const std::string&) { return false; }

}  // namespace tembo
