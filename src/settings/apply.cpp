#include "settings/apply.h"

#include <cstdint>

#include "platform/dos_reader.h"
#include "platform/ending.h"
#include "platform/ascii.h"
#include "platform/file_copy.h"
#include "platform/host.h"

namespace tembo {

namespace {


constexpr int LOCK_POLL_MILLISECONDS = 50;

[[noreturn]] void end_changed(const ResolvedPath& settings) {
  end_unchanged(user_text(settings.shown) + " は読み込んだ後で変更されています。");
}

[[noreturn]] void end_cannot_create() { end_unchanged("一時ファイルを作成できません。"); }

[[noreturn]] void end_lock_held(const ResolvedPath& settings, const std::string& lock) {
  end_unchanged(user_text(settings.shown) + " は別の tembo-apply が書き換えています。終わってから、もう一度実行してください。" +
                "実行中のものがなければ、" + user_text(shown_name(lock)) + " を削除してください。");
}


// An interrupt waits while the files of a step are made and listed.
struct InterruptsHeld {
  InterruptsHeld() { hold_interrupts(); }
  ~InterruptsHeld() { release_interrupts(); }
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// A new file beside the settings file, removed when the program ends.
int create_temporary(const ResolvedPath& settings, std::string& path) {
  int handle = -1;
  {
    const InterruptsHeld held;
    handle = create_file_beside(settings.host, path);
    if (handle >= 0) remove_at_exit(path);
  }
  if (handle < 0) end_cannot_create();
  return handle;
}

// The copy's bytes, with `new_line` over the key line at `offset`.
bool write_replaced(const std::string& copy, std::uint64_t offset, const std::string& new_line,
                    int to) {
  const int from = open_for_reading(copy);
  if (from < 0) return false;
  char skipped[KEY_LINE_BYTES];
  const bool written =
      copy_file_bytes(from, to, static_cast<std::int64_t>(offset)) == CopyResult::DONE &&
      write_file_bytes(to, new_line.data(), new_line.size()) &&
      read_exactly(from, skipped, sizeof skipped) &&
      copy_file_bytes(from, to, -1) == CopyResult::DONE;
  close_file(from);
  return written;
}

// The settings file copied beside it, flushed; ends the program unless the
// copy is of the very file that the scan read.
std::string copy_settings(const ResolvedPath& settings, const SettingsScan& scan) {
  const int from = open_for_reading(settings.host);
  if (from < 0) end_cannot_open(settings.shown);
  FileStamp before;
  FileStamp after;
  std::string copy;
  const int to = create_temporary(settings, copy);
  // A stamp that cannot be read is no change: the file cannot be read.
  const bool stamped_before = stamp_of_open_file(from, before);
  const bool unchanged_before = stamped_before && before == scan.stamp;
  const CopyResult copied = unchanged_before ? copy_file_bytes(from, to, -1) : CopyResult::DONE;
  const bool stamped_after = !unchanged_before || stamp_of_open_file(from, after);
  const bool unchanged = unchanged_before && stamped_after && after == scan.stamp;
  close_file(from);
  const bool kept = copied == CopyResult::DONE && flush_file_to_disk(to);
  close_file(to);
  if (copied == CopyResult::READ_FAILED || !stamped_before || !stamped_after) end_cannot_open(settings.shown);
  if (!kept) end_unchanged("一時ファイルに書き込めません。");
  if (!unchanged) end_changed(settings);
  // The copy holds the key line where the scan found it.
  KeyLinePlace place;
  if (search_key_line(copy, place) != KeyLineSearch::FOUND || place.offset != scan.key_line.offset ||
      place.line != scan.key_line.line) {
    end_changed(settings);
  }
  return copy;
}

}  // namespace

std::string read_new_key_line(const ResolvedPath& key_line_file) {
  DosTextReader reader;
  if (!reader.open(key_line_file.host)) {
    end_cannot_open(key_line_file.shown);
  }
  // One byte more than a key line and its line end, to see a longer line.
  std::string_view line;
  bool ended = false;
  if (reader.next_piece(KEY_LINE_BYTES + 2, line) && line.back() == '\n') {
    line.remove_suffix(1);
    ended = true;
  }
  std::string_view rest;
  if (!is_key_line(line) || (!ended && reader.next_piece(2, rest)) || reader.failed()) {
    end_program("\n" + user_text(key_line_file.shown) + " の１行目はキー定義行（" +
                    std::string(KEY_LINE_TAG) + "と16進数1792桁）ではありません。\n",
                STATUS_ERROR);
  }
  return std::string(line);
}

std::string sibling_path(std::string_view settings_path, std::string_view extension) {
  const std::string_view own = path_extension(settings_path);
  std::string path(settings_path.substr(0, settings_path.size() - own.size()));
  for (std::size_t i = 0; i < extension.size(); ++i) {
    const bool small = i < own.size() && is_ascii_lower(own[i]);
    path += small ? ascii_lower(extension[i]) : ascii_upper(extension[i]);
  }
  return path;
}

std::string backup_path(std::string_view settings_path) { return sibling_path(settings_path, ".BAK"); }

std::string lock_path(const std::string& settings_host) {
  return sibling_path(long_name_path(settings_host), ".LCK");
}

Lock take_lock(const ResolvedPath& settings) {
  const std::string lock = lock_path(settings.host);
  // A lock that could not be removed again would stop every later run.
  if (!may_replace_entry(lock)) return Lock::NOT_POSSIBLE;
  for (int waited = 0;; waited += LOCK_POLL_MILLISECONDS) {
    bool taken = false;
    int handle = -1;
    {
      const InterruptsHeld held;
      handle = create_new_file(lock, taken);
      if (handle >= 0) remove_at_exit(lock);
    }
    if (handle >= 0) {
      close_file(handle);
      return Lock::TAKEN;
    }
    if (!taken) return Lock::NOT_POSSIBLE;
    if (waited >= LOCK_WAIT_MILLISECONDS) end_lock_held(settings, lock);
    pause_milliseconds(LOCK_POLL_MILLISECONDS);
  }
}

void wait_for_lock(const ResolvedPath& settings) {
  const std::string lock = lock_path(settings.host);
  FileStamp stamp;
  for (int waited = 0; stamp_of_entry(lock, stamp); waited += LOCK_POLL_MILLISECONDS) {
    if (waited >= LOCK_WAIT_MILLISECONDS) end_lock_held(settings, lock);
    pause_milliseconds(LOCK_POLL_MILLISECONDS);
  }
}

SettingsScan scan_settings(const ResolvedPath& settings) {
  DosTextReader reader;
  SettingsScan scan;
  if (!reader.open(settings.host) || !stamp_of_open_file(reader.handle(), scan.stamp)) {
    end_cannot_open(settings.shown);
  }
  scan.key_line = find_key_line(reader, settings.shown);
  return scan;
}

void check_replaceable(const ResolvedPath& settings, const ResolvedPath& backup, bool lock_needed,
                       Lock lock) {
  if (!may_write_file(settings.host)) end_unchanged(user_text(settings.shown) + " には書き込みが許可されていません。");
  for (const ResolvedPath* file : {&settings, &backup}) {
    if (is_held_by_another_program(file->host)) end_held(file->shown);
  }
  if (!may_replace_entry(settings.host)) end_unchanged(user_text(settings.shown) + " を置き換えられません。");
  if (!may_create_beside(settings.host) || (lock_needed && lock != Lock::TAKEN)) end_cannot_create();
  if (!may_replace_entry(backup.host)) {
    end_unchanged("バックアップファイル " + user_text(backup.shown) + " を作成できません。");
  }
}

bool replace_key_line(const ResolvedPath& settings, const SettingsScan& scan,
                      const ResolvedPath& backup, const std::string& new_line) {
  const std::string copy = copy_settings(settings, scan);
  std::string temporary;
  const int to = create_temporary(settings, temporary);
  const bool written = write_replaced(copy, scan.key_line.offset, new_line, to) &&
                       flush_file_to_disk(to);
  close_file(to);
  if (!written) end_unchanged("一時ファイルに書き込めません。");

  // From the last look at the settings file on, the run ends as what it
  // did decides, whatever the user presses.
  defer_interrupts();
  FileStamp now;
  if (!stamp_of_file(settings.host, now)) end_cannot_open(settings.shown);
  if (!(now == scan.stamp)) end_changed(settings);
  std::string moved_aside;
  switch (const ReplaceFailure result =
              replace_keeping_backup(settings.host, temporary, copy, backup.host, moved_aside)) {
    case ReplaceFailure::NONE:
    case ReplaceFailure::NAMES_NOT_FLUSHED:
      // The new file has the settings file's name now. The copy is the
      // backup, or gone; where the host could not remove it, the end of
      // the program tries again.
      keep_at_exit(temporary);
      return result == ReplaceFailure::NONE;
    case ReplaceFailure::BACKUP:
      end_unchanged("バックアップファイル " + user_text(backup.shown) + " を作成できません。");
    case ReplaceFailure::REPLACE:
      end_unchanged(user_text(settings.shown) + " を置き換えられません。");
    case ReplaceFailure::NOT_RESTORED:
      // Nothing is removed: every copy of either content stays where it is.
      keep_at_exit(copy);
      keep_at_exit(temporary);
      end_program("\n" + user_text(settings.shown) + " を置き換えられず、元に戻せませんでした。元の内容は " +
                      (moved_aside == backup.host
                           ? user_text(backup.shown)
                           : user_text(shown_name(moved_aside)) + " と " + user_text(backup.shown)) +
                      "、新しい内容は " + user_text(shown_name(temporary)) + " にあります。\n",
                  STATUS_ERROR);
  }
  return false;  // not reached: every failure above ends the program
}

}  // namespace tembo
