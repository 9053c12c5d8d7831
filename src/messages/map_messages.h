// What tembo-map says, in the chosen language.
#pragma once

#include <string>

#include "text/message.h"

namespace tembo {

// How writing the page beside the file it is made from ended.
enum class PageEnd { WRITTEN, CANNOT_CREATE, CANNOT_WRITE, NAMES_TAKEN };

struct PageWritten {
  PageEnd end = PageEnd::WRITTEN;
  std::string name;  // the page's name as shown; NAMES_TAKEN: the first name tried
  bool opened = false;  // in the browser
  int last_number = 0;  // NAMES_TAKEN: the last number tried
};

Message page_message(const PageWritten& page);

}  // namespace tembo
