// tembo-edit's messages, made from how its session ended
// (edit/session.h), in the chosen language.
#pragma once

#include <string>
#include <string_view>

#include "edit/session.h"
#include "io/ending.h"
#include "text/message.h"

namespace tembo {

// The question, on a line of its own after a blank line; the answer
// follows it on that line.
Message question_message(Question question);

// True for a yes: a line (up to its LF) that is y, Y or yes, its CRs
// dropped (a Windows console, a file of answers from Windows).
bool is_yes(std::string_view answer);

// What an interrupt says once the editor has opened `text` (host path):
// nothing was changed, and where the text is and how to take it up again.
Message interrupted_editing_message(const ResolvedPath& settings, const std::string& text);

// The end of the session, its message and status (0 for an edit that
// ended well); an interrupt's end (EditEnd::INTERRUPTED) is the
// interrupt's own. `files` are those of the request.
Failure edit_ending(const EditOutcome& outcome, const ApplyFiles& files);

}  // namespace tembo
