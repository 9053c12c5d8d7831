/*
 * Turns the outcome of a run into the Japanese text shown to the user, taking file names from
 * ApplyFiles and results from Applied. The functions only build and return text; they touch no
 * file. replaced_message joins the others for a finished replacement, with change_report first and
 * left_over_message last.
 */
#include "apply/report.h"

#include <string>

#include "apply/changes.h"

namespace tembo {

Message no_change_message(const ApplyFiles& files) {
  return "\n" + user_text(files.settings.shown) + " のキー定義は変わりません。何も書き込んでいません。\n";
}

Message change_report(const Applied& applied, std::string_view count_text) {
  std::string report = "\n";
  for (int number : applied.changed) report += change_line(applied.present, applied.wanted, number);
  report += '\n';
  report += std::to_string(applied.changed.size());
  // The text brings its own leading space and line end: three changes with CHANGES_MADE give "3
  // 件のキー定義を変更しました。".
  report += count_text;
  return report;
}

Message settled_message(const ApplyFiles& files, const Applied& applied) {
  if (applied.settled.empty()) return Message();
  Message report = "\n途中で終わった実行が残したファイルを片付けました。\n";
  // settle_left_files lists a file here only after its move or removal succeeded.
  for (const LeftFileNamed& left : applied.settled) {
    report += "  " + user_text(left.shown);
    switch (left.step) {
      case LeftStep::PUT_BACK_BACKUP:
        report += " を前のバックアップとして " + user_text(files.backup.shown) + " に戻しました。\n";
        break;
      case LeftStep::PUT_BACK_SETTINGS:
        report += " を元の設定ファイルとして " + user_text(files.settings.shown) + " に戻しました。\n";
        break;
      case LeftStep::REMOVE_NEW: report += " を削除しました（書き込まれなかった新しい内容）。\n"; break;
      case LeftStep::REMOVE_SAME: report += " を削除しました（" + user_text(left.to_shown) + " と同じ内容）。\n"; break;
      default: report += " を削除しました（" + user_text(left.to_shown) + " の途中までの写し）。\n"; break;
    }
  }
  return report;
}

Message replaced_message(const ApplyFiles& files, const Applied& applied) {
  Message report = change_report(applied, CHANGES_MADE) + "\n";
  if (files.through_link) report += user_text(files.named.shown) + " のリンク先 ";
  report += user_text(files.settings.shown) + " のキー定義行を置き換えました。（バックアップ: " +
            user_text(files.backup.shown) + "）\n";
  // The count includes the settings file's own name, so 3 names are reported as 2 others. Those
  // still lead to the old file, since the replacement gave only this name to the new one.
  if (applied.names > 1) {
    report += "\n" + user_text(files.settings.shown) + " には他の名前（ハードリンク）が " +
              std::to_string(applied.names - 1) + " 個あります。それらの名前では元のキー定義のままです。\n";
  }
  // False after NAMES_NOT_FLUSHED: the replacement itself was made, so this is a warning after the
  // success text, not a refusal.
  if (!applied.on_disk) {
    report += "\nただし、システムはディレクトリの変更がディスクに書き込まれたことを確かめられませんでした。"
              "すぐに電源が切れると、元の設定ファイルに戻ることがあります。\n";
  }
  return report + left_over_message(applied);
}

Message left_over_message(const Applied& applied) {
  Message message;
  // Complete only once apply_keys has made its last attempt to remove the run's files.
  if (!applied.left.empty()) {
    message += "\nこの実行が作った次のファイルを削除できませんでした。実行は終わっているので、削除してかまいません。\n";
    for (const std::string& left : applied.left) message += "  " + user_text(left) + "\n";
  }
  // Not offered for deletion: no other file holds it.
  for (const std::string& left : applied.older_backup_left) {
    message += "\nバックアップのさらに前の内容が " + user_text(left) +
               " に残りました。ほかにない内容です。次の実行が、残しておく名前を示します。\n";
  }
  return message;
}

}  // namespace tembo
