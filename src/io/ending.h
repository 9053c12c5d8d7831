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

// "%s をオープンできません。": a file that cannot be opened, or read to its end.
Failure cannot_open(std::string_view shown_path);

// Standard output failed: the result may be cut short.
Failure failed_output();

// What every failure of tembo-apply says last.
inline constexpr std::string_view SETTINGS_FILE_UNCHANGED = "設定ファイルは変更していません。";

// "\n", `message`, that sentence and "\n".
Message unchanged_message(const Message& message);

// Ends the program with unchanged_message(message), status 255.
[[noreturn]] void end_unchanged(const Message& message);

// What the program's own console window shows last (see console_window.h).
inline constexpr std::string_view PRESS_A_KEY_TO_END = "\r\n何かキーを押すと終了します。";

// Ends the program with `status`, files listed for removal removed: every
// end but an interrupt's, a main's return included. On a console window of
// the program's own it first says PRESS_A_KEY_TO_END and waits for a key.
[[noreturn]] void exit_process(int status);

// Writes `message` to standard error and ends the program with `status`.
// Whatever is buffered for standard output is dropped.
[[noreturn]] void end_program(const Message& message, int status);

// Writes the failure's message and ends with its status.
[[noreturn]] void end_with(const Failure& failure);

// "%s は他のプログラムが使用中です。…": a file that another program holds.
Message held_message(std::string_view shown_path);

// Flushes standard output. When any write to it failed, the result may be
// cut short: says so and ends the program with status 255.
void finish_output();

}  // namespace tembo
