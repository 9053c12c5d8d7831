// tembo-apply: the last step of the workflow, putting the new key line into
// the settings file.
#include <string>

#include "main/front_end.h"
#include "platform/dos_text.h"
#include "platform/host.h"
#include "settings/apply.h"

namespace tembo {

namespace {

void print_apply_banner_and_usage() {
  std::string text = "\nTEMBO-APPLY.EXE ver.";
  text += version_text();
  text += " ― ATOK9 for WINDOWS キー定義行置き換えツール\n\n";
  text += "  Usage: TEMBO-APPLY 設定ファイルパス名(*.SET)  キー定義行ファイルパス名\n";
  write_error(text);
}

}  // namespace

int run_tembo_apply(int argc, char** argv) {
  prepare_standard_streams();
  if (argc != 3) {
    print_apply_banner_and_usage();
    return 0;
  }
  ResolvedPath settings = resolve_existing_file(argv[1]);
  const ResolvedPath key_line_file = resolve_existing_file(argv[2]);
  if (path_extension(settings.shown) != ".SET") {
    print_apply_banner_and_usage();
    return STATUS_ERROR;
  }
  // A link is kept: the file it leads to, which the input method reads, is
  // the one replaced, in its own directory, and its backup stands beside it.
  std::string link_shown;
  if (std::string target; symbolic_link_target(settings.host, target)) {
    link_shown = std::move(settings.shown);
    settings = ResolvedPath{upper_case_bytes(target), target};
  }
  const std::string backup_host = backup_path(settings.host);
  const ResolvedPath backup{upper_case_bytes(backup_host), backup_host};
  if (backup.shown == key_line_file.shown) {
    // Making the backup would replace the very file the line comes from
    // (compared without case, as a Windows file system names files).
    end_program("\n" + key_line_file.shown + " はバックアップファイルと同じ名前です。\n",
                STATUS_ERROR);
  }
  const std::string new_line = read_new_key_line(key_line_file);
  replace_key_line(settings, backup, new_line);
  const std::string through_link = link_shown.empty() ? "" : link_shown + " のリンク先 ";
  write_error("\n" + through_link + settings.shown + " のキー定義行を置き換えました。（バックアップ: " +
              backup.shown + "）\n");
  return 0;
}

}  // namespace tembo

int main(int argc, char** argv) { return tembo::run_tembo_apply(argc, argv); }
