// Ending the program: its statuses, and the messages that end it.
#pragma once

#include <string_view>

#include "io/output.h"

namespace tembo {

// Status 255: the program's -1, for argument errors, files that cannot be
// opened, faulty definition files and failed output.
inline constexpr int STATUS_ERROR = 255;
// Status 1: the settings file has no usable key line.
inline constexpr int STATUS_NO_KEY_LINE = 1;

// A failure as a value: what to say, and the status to end with. Only a
// program's main writes it and ends.
struct Failure {
  Message message;
  int status = STATUS_ERROR;
};

// Ends the program with `status`, files listed for removal removed: every
// end but an interrupt's, a main's return included. On a console window of
// the program's own it first says to press a key, and waits for a key.
[[noreturn]] void exit_process(int status);

// Writes `message` to standard error and ends the program with `status`.
// Whatever is buffered for standard output is dropped.
[[noreturn]] void end_program(const Message& message, int status);

// Writes the failure's message and ends with its status.
[[noreturn]] void end_with(const Failure& failure);

}  // namespace tembo
