// What a run of tembo-apply or tembo-edit did, in the user's words.
#pragma once

#include <string_view>

#include "apply/transaction.h"
#include "text/message.h"

namespace tembo {

// "%s のキー定義は変わりません。何も書き込んでいません。"
Message no_change_message(const ApplyFiles& files);

// The changes, one line each, and their count followed by `count_text`.
Message change_report(const Applied& applied, std::string_view count_text);

inline constexpr std::string_view CHANGES_MADE = " 件のキー定義を変更しました。\n";
inline constexpr std::string_view CHANGES_PLANNED = " 件のキー定義が変わります。\n";
inline constexpr std::string_view CHANGES_NOT_WRITTEN = " 件のキー定義が変わります。（-n: 何も書き込んでいません）\n";

// What a run that ended midway left and this run put back or removed,
// before it began; empty when there was nothing.
Message settled_message(const ApplyFiles& files, const Applied& applied);

// The changes made, what was replaced and where the backup is, the other
// names of the file, a doubt about the disk, and the files left over.
Message replaced_message(const ApplyFiles& files, const Applied& applied);

// The run's own files that it could not remove (the lock, a copy), which
// may be deleted; empty when there are none.
Message left_over_message(const Applied& applied);

}  // namespace tembo
