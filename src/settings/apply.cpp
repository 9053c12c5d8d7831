#include "settings/apply.h"

#include <cstdint>

#include "platform/dos_text.h"
#include "platform/host.h"
#include "settings/key_line.h"

namespace tembo {

namespace {

constexpr std::string_view UNCHANGED = "設定ファイルは変更していません。\n";

// The settings file's bytes, with `new_line` over the key line at `offset`.
bool write_replaced(const std::string& settings, std::uint64_t offset,
                    const std::string& new_line, int to) {
  const int from = open_for_reading(settings);
  if (from < 0) return false;
  char skipped[KEY_LINE_BYTES];
  const bool written = copy_file_bytes(from, to, static_cast<std::int64_t>(offset)) &&
                       write_file_bytes(to, new_line.data(), new_line.size()) &&
                       read_exactly(from, skipped, sizeof skipped) &&
                       copy_file_bytes(from, to, -1);
  close_file(from);
  return written;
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

void replace_key_line(const ResolvedPath& settings, const ResolvedPath& backup,
                      const std::string& new_line) {
  const KeyLinePlace old_line = locate_key_line(settings);

  std::string temporary;
  const int to = create_file_beside(settings.host, temporary);
  if (to < 0) {
    end_program("\n一時ファイルを作成できません。" + std::string(UNCHANGED), STATUS_ERROR);
  }
  const bool written = write_replaced(settings.host, old_line.offset, new_line, to) &&
                       flush_file_to_disk(to);
  close_file(to);
  if (!written) {
    remove_file(temporary);
    end_program("\n一時ファイルに書き込めません。" + std::string(UNCHANGED), STATUS_ERROR);
  }
  std::string moved_aside;
  switch (replace_keeping_backup(settings.host, temporary, backup.host, moved_aside)) {
    case ReplaceFailure::NONE:
      break;
    case ReplaceFailure::BACKUP:
      remove_file(temporary);
      end_program("\nバックアップファイル " + backup.shown + " を作成できません。" +
                      std::string(UNCHANGED),
                  STATUS_ERROR);
    case ReplaceFailure::REPLACE:
      remove_file(temporary);
      end_program("\n" + settings.shown + " を置き換えられません。" + std::string(UNCHANGED),
                  STATUS_ERROR);
    case ReplaceFailure::NOT_RESTORED:
      // Nothing is removed: every copy of either content stays where it is.
      end_program("\n" + settings.shown + " を置き換えられず、元に戻せませんでした。元の内容は " +
                      (moved_aside == backup.host ? backup.shown
                                                  : upper_case_bytes(moved_aside) + " と " +
                                                        backup.shown) +
                      "、新しい内容は " + upper_case_bytes(temporary) + " にあります。\n",
                  STATUS_ERROR);
  }
}

}  // namespace tembo
