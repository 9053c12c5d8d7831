// A path argument as the host spells it in full.
#pragma once

#include <string>

namespace tembo {

// The absolute host spelling of `argument`, or false when the host cannot
// make one (current directory gone, say). No length limit is applied here.
bool make_full_path(const char* argument, std::string& full);

// The path with each component as the file system keeps its long name (a
// short 8.3 name typed on Windows names the same file, which keeps its long
// name); as it is where there are no short names, and from the first
// component that does not exist on.
std::string long_name_path(const std::string& host_path);

}  // namespace tembo
