/*
 * Returns the empty text without asking the system or reading the environment.
 */
#include "host/language.h"

namespace tembo {

std::string host_language() { return std::string(); }

}  // namespace tembo
