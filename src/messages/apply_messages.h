// What tembo-apply says, and tembo-edit where it applies or refuses, made
// from what the apply room returns: why a run wrote nothing, what it
// changed, what it put back or left; in the chosen language.
#pragma once

#include "apply/refusal.h"
#include "apply/transaction.h"
#include "io/ending.h"
#include "text/message.h"

namespace tembo {

// The refusal as the user reads it, and its status.
Failure failure_of(const Refused& refused);

// "%s のキー定義は変わりません。何も書き込んでいません。"
Message no_change_message(const ApplyFiles& files);

// What the count of changes says after them.
enum class ChangeCount { MADE, PLANNED, NOT_WRITTEN };
inline constexpr ChangeCount CHANGES_MADE = ChangeCount::MADE;                // "… 件のキー定義を変更しました。"
inline constexpr ChangeCount CHANGES_PLANNED = ChangeCount::PLANNED;          // "… 件のキー定義が変わります。"
inline constexpr ChangeCount CHANGES_NOT_WRITTEN = ChangeCount::NOT_WRITTEN;  // "…（-n: 何も書き込んでいません）"

// The changes, one line each, and their count as `count` says it.
Message change_report(const Applied& applied, ChangeCount count);

// What a run that ended midway left and this run put back or removed,
// before it began; empty when there was nothing.
Message settled_message(const ApplyFiles& files, const Applied& applied);

// The changes made, what was replaced and where the backup is, the other
// names of the file, a doubt about the disk, and the files left over.
Message replaced_message(const ApplyFiles& files, const Applied& applied);

// The run's own files that it could not remove (the lock, a copy), which
// may be deleted, and an older backup that stayed; empty when there are
// none.
Message left_over_message(const Applied& applied);

}  // namespace tembo
