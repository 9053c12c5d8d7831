#include "settings/apply.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/dos_text.h"
#include "platform/host.h"

namespace tembo {

namespace {

constexpr std::string_view UNCHANGED = "設定ファイルは変更していません。\n";

[[noreturn]] void end_unchanged(const std::string& message) {
  end_program("\n" + message + std::string(UNCHANGED), STATUS_ERROR);
}

// Files of this run, removed when it ends: a run that fails leaves none.
std::vector<std::string>& temporaries() {
  static std::vector<std::string> paths;
  return paths;
}

void remove_temporaries() {
  for (const std::string& path : temporaries()) remove_file(path);
  temporaries().clear();
}

void remove_when_ending(const std::string& path) {
  std::vector<std::string>& paths = temporaries();
  // Registered after the list is made, so run before the list is gone.
  static const bool registered = std::atexit(remove_temporaries) == 0;
  (void)registered;
  paths.push_back(path);
}

// A new file beside the settings file, removed when the program ends.
int create_temporary(const ResolvedPath& settings, std::string& path) {
  const int handle = create_file_beside(settings.host, path);
  if (handle < 0) end_unchanged("一時ファイルを作成できません。");
  remove_when_ending(path);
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

[[noreturn]] void end_changed(const ResolvedPath& settings) {
  end_unchanged(settings.shown + " は読み込んだ後で変更されています。");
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
    end_program("\n" + key_line_file.shown + " の１行目はキー定義行（" +
                    std::string(KEY_LINE_TAG) + "と16進数1792桁）ではありません。\n",
                STATUS_ERROR);
  }
  return std::string(line);
}

std::string backup_path(std::string_view settings_path) {
  const std::string_view extension = path_extension(settings_path);
  std::string backup(settings_path.substr(0, settings_path.size() - extension.size()));
  backup += ".BAK";
  return backup;
}

SettingsRead read_settings_once(const ResolvedPath& settings) {
  const int from = open_for_reading(settings.host);
  if (from < 0) end_cannot_open(settings.shown);
  SettingsRead read;
  FileStamp after;
  const int to = create_temporary(settings, read.copy);
  const bool stamped = stamp_of_open_file(from, read.stamp);
  const CopyResult copied = copy_file_bytes(from, to, -1);
  const bool unchanged = stamped && stamp_of_open_file(from, after) && after == read.stamp;
  close_file(from);
  const bool kept = copied == CopyResult::DONE && flush_file_to_disk(to);
  close_file(to);
  if (copied == CopyResult::READ_FAILED) end_cannot_open(settings.shown);
  if (!kept) end_unchanged("一時ファイルに書き込めません。");
  if (!unchanged) end_changed(settings);
  // The copy is read as the settings file, and spoken of as such; it is
  // closed before the program may end, so that it can be removed.
  const KeyLineSearch search = search_key_line(read.copy, read.key_line);
  if (search != KeyLineSearch::FOUND) end_without_key_line(search, settings.shown);
  return read;
}

void discard(const SettingsRead&) { remove_temporaries(); }

void replace_key_line(const ResolvedPath& settings, const SettingsRead& read,
                      const ResolvedPath& backup, const std::string& new_line) {
  std::string temporary;
  const int to = create_temporary(settings, temporary);
  const bool written = write_replaced(read.copy, read.key_line.offset, new_line, to) &&
                       flush_file_to_disk(to);
  close_file(to);
  if (!written) end_unchanged("一時ファイルに書き込めません。");
  FileStamp now;
  if (!stamp_of_file(settings.host, now) || !(now == read.stamp)) end_changed(settings);

  std::string moved_aside;
  switch (replace_keeping_backup(settings.host, temporary, read.copy, backup.host, moved_aside)) {
    case ReplaceFailure::NONE:
      temporaries().clear();  // their names are the settings file's and the backup's now
      return;
    case ReplaceFailure::BACKUP:
      end_unchanged("バックアップファイル " + backup.shown + " を作成できません。");
    case ReplaceFailure::REPLACE:
      end_unchanged(settings.shown + " を置き換えられません。");
    case ReplaceFailure::NOT_RESTORED:
      // Nothing is removed: every copy of either content stays where it is.
      temporaries().clear();
      end_program("\n" + settings.shown + " を置き換えられず、元に戻せませんでした。元の内容は " +
                      (moved_aside == backup.host ? backup.shown
                                                  : upper_case_bytes(moved_aside) + " と " +
                                                        backup.shown) +
                      "、新しい内容は " + upper_case_bytes(temporary) + " にあります。\n",
                  STATUS_ERROR);
  }
}

}  // namespace tembo
