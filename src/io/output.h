// Standard output and standard error, written as DOS text (CR LF line
// ends) on every host.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/streams.h"
#include "text/message.h"

namespace tembo {

// Standard output, buffered. Every LF goes out as CR LF; no other byte
// changes, a NUL included.
void write_output(std::string_view text);
void write_output_message(const Message& text);

// Writes what is buffered; false when any write to standard output failed.
bool flush_output();

// Writes `text` to standard error at once, LF as CR LF.
void write_error(const Message& text);

// Writes the bytes of `text` as they are, the user's own as such.
void write_message_bytes(Stream stream, const Message& text);

// write_error and write_output_message for a list that may be longer than
// the console window: on a console, it pauses at each screenful, as MORE
// does (see console_window.h); elsewhere as they write.
void write_error_paged(const Message& text);
void write_output_paged(const Message& text);

}  // namespace tembo
