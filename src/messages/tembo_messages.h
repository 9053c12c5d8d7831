// tembo's messages, made from what its rooms return: a file that cannot be
// opened or read, the key line a settings file lacks, the line of a
// definition text that cannot be read, failed output. Our programs say
// them too, in their language (tembo's are Japanese).
#pragma once

#include <string_view>

#include "definition/reader.h"
#include "io/ending.h"
#include "settings/settings_file.h"

namespace tembo {

// tembo's title in its banner, and its usage lines.
inline constexpr std::string_view TEMBO_TITLE = "キー定義支援ツール";
inline constexpr std::string_view TEMBO_USAGE =
    "  Usage: (1) TEMBO 設定ファイルパス名(*.SET)  [ > 出力ファイルパス名(*.DEF)]\n"
    "         (2) TEMBO 定義ファイルパス名(*.DEF)  [ > 出力ファイルパス名]\n";

// "%s をオープンできません。": a file that cannot be opened, or read to its end.
Failure cannot_open(std::string_view shown_path);

// Standard output failed: the result may be cut short.
Failure failed_output();

// "%s は存在しません。", for an argument that names no readable file (or
// cannot be made a path: shown as typed).
Failure no_such_file(std::string_view shown);

// An argument with a wildcard.
Failure wildcard_given();

// Why a search found no key line, naming `shown_path`: status 255 for a
// file that cannot be read, 1 for one without a usable key line.
Failure key_line_failure(KeyLineSearch search, std::string_view shown_path);

// The line's fault: its message and the place of the line, or the file
// that cannot be read; status 255.
Failure read_failure(const ResolvedPath& path, const ReadFault& fault);

// The line's fault alone, as its message begins: "\n機能番号の…\n".
Message line_fault_message(LineFault fault);

// The place of a line in a definition file as its messages show it:
// "%s (%d) : %s", the line as read.
Message definition_place(const ResolvedPath& path, long long line_number, std::string_view line);

}  // namespace tembo
