// The record that a text given by tembo-edit carries of the keys it was
// made from: comment lines at its end, in ASCII, so that every character
// set and every reader (tembo's too) passes them over. A text taken up
// again applies what the user changed from these keys, whatever happened
// to the settings file meanwhile; no clock decides it.
#pragma once

#include <string>
#include <string_view>

#include "apply/refusal.h"
#include "keys/key_code.h"
#include "text/message.h"

namespace tembo {

// The record's lines, with LF line ends, after a comment line that asks
// the user to keep them.
Message base_record(const KeyTable& base);

enum class BaseState {
  FOUND,    // one record, whole
  NONE,     // no line of a record
  DAMAGED,  // lines of a record, but not one whole record: a line missing
            // or changed, or two records of other keys
};

struct BaseReading {
  BaseState state = BaseState::NONE;
  KeyTable keys{};
};

// The record in a text as it is kept or saved: code page 932, UTF-8 with or
// without its mark, or UTF-16 with its mark.
BaseReading read_base_record(std::string_view text);

// `text` (in any of those forms) with the record of `base` at its end where
// it does not hold that record whole: the user may have deleted its lines.
std::string with_base_record(std::string text, const KeyTable& base);

// The keys that a text taken up again (`text`, its bytes) was made from;
// refused where its record is missing or not whole, as no clock can tell.
// `settings`: the settings file's name as shown.
Refused kept_text_base(const std::string& text_shown, std::string_view text, const std::string& settings_shown,
                       KeyTable& base);

}  // namespace tembo
