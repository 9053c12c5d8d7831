// What tembo-edit gives the user's editor, and takes back: the text in the
// editor's character set where that holds it, and what the editor saved as
// a text that every program reads.
#pragma once

#include <string>
#include <string_view>

#include "text/message.h"

namespace tembo {

// A text as the editor is given it, in `charset`; an empty charset is a
// text as tembo writes it (code page 932) or as it was kept (code page 932,
// or UTF-8 or UTF-16 with its byte-order mark), read back by its mark.
struct EditorText {
  std::string bytes;
  std::string charset;
};

// tembo's text of a settings file, in `charset` (the locale's) where that
// holds it, else in code page 932.
EditorText text_for_editor(const Message& text, const std::string& charset);

// A text that an earlier edit kept, likewise.
EditorText kept_text_for_editor(std::string_view bytes, const std::string& charset);

// What the editor saved in `charset`, as a text that every program reads:
// UTF-8 with its byte-order mark; as it is where it was given as it was,
// or the editor saved it with a mark.
std::string readable_text(std::string_view edited, const std::string& charset);

// A readable text as it is kept for the user: in code page 932 where it
// has every character, else as it is (UTF-8 with its mark), so that nothing
// typed is lost.
std::string text_to_keep(std::string_view readable);

}  // namespace tembo
