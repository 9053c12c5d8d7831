// What our programs (tembo-apply, tembo-edit, tembo-map) say that each of
// them says alike, in the chosen language.
#pragma once

#include <string_view>

#include "text/message.h"

namespace tembo {

// Two sentences on one line: in English a blank between them (none after
// a line end), in Japanese none.
Message joined(const Message& first, const Message& second);

// "\n", `message`, "設定ファイルは変更していません。" and "\n": what every
// failure of tembo-apply and tembo-edit says last.
Message unchanged_message(const Message& message);

// "%s は他のプログラムが使用中です。…": a file that another program holds.
Message held_message(std::string_view shown_path);

// An interrupt's message: nothing was changed.
Message interrupted_message();

}  // namespace tembo
