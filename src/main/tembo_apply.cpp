// tembo-apply: the last step of the workflow, putting new keys into the
// settings file. They come from a definition text (*.DEF), read as tembo
// reads it, or from a key-line file such as tembo writes from one.
#include <algorithm>
#include <string>
#include <vector>

#include "definition/reader.h"
#include "main/front_end.h"
#include "platform/dos_text.h"
#include "platform/host.h"
#include "settings/apply.h"
#include "settings/changes.h"
#include "settings/key_line.h"
#include "definition/output.h"

namespace tembo {

namespace {

void print_apply_banner_and_usage() {
  std::string text = "\nTEMBO-APPLY.EXE ver.";
  text += version_text();
  text += " ― ATOK9 for WINDOWS キー定義行置き換えツール\n\n";
  text += "  Usage: (1) TEMBO-APPLY [-n] 設定ファイルパス名(*.SET)  定義ファイルパス名(*.DEF)\n";
  text += "         (2) TEMBO-APPLY [-n] 設定ファイルパス名(*.SET)  キー定義行ファイルパス名\n";
  text += "         -n  変更点を表示するだけで、ファイルには書き込みません\n";
  write_error(text);
}

// The keys that the second argument asks for, and the key line that holds
// them (a key-line file's own line, as given).
struct WantedKeys {
  KeyTable table{};
  std::string key_line;
  bool from_definition = false;
  DefinitionSources sources;  // for a definition text: where each was named
};

// Reads the file of new keys; ends the program on any fault in it.
WantedKeys read_wanted_keys(const ResolvedPath& file) {
  WantedKeys wanted;
  if (path_extension(file.shown) == ".DEF") {
    wanted.from_definition = true;
    wanted.table = read_definition_file(file, &wanted.sources);
  } else {
    wanted.key_line = read_new_key_line(file);
    wanted.table = decode_key_line(wanted.key_line);
  }
  return wanted;
}

// An operation that a definition text does not name keeps its keys.
void keep_unnamed_keys(WantedKeys& wanted, const KeyTable& present) {
  if (!wanted.from_definition) return;
  NamedSlots named{};
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    named[number] = wanted.sources[number].line_number != 0;
  }
  wanted.table = merge_keys(present, wanted.table, named);
  wanted.key_line = encode_key_line(wanted.table);
}

// Ends the program when a new key cannot be pressed, naming each place:
// the lines of a definition text, the operations of a key-line file.
void refuse_unusable_keys(const ResolvedPath& file, const KeyTable& present,
                          const WantedKeys& wanted) {
  const std::vector<int> refused = refused_operations(present, wanted.table);
  if (refused.empty()) return;
  std::string message = "\n押せないキーが指定されています（文字キーは CTRL と組み合わせた指定だけが可能です）。"
                        "設定ファイルは変更していません。\n";
  if (wanted.from_definition) {
    // In the order of the text; a line names one operation.
    std::vector<const DefinitionSource*> lines;
    for (int number : refused) lines.push_back(&wanted.sources[number]);
    std::sort(lines.begin(), lines.end(), [](const DefinitionSource* a, const DefinitionSource* b) {
      return a->line_number < b->line_number;
    });
    for (const DefinitionSource* line : lines) {
      message += definition_place(file, line->line_number, line->line);
      if (line->line.empty() || line->line.back() != '\n') message += '\n';
    }
  } else {
    message += file.shown + " :\n";
    for (int number : refused) message += refused_keys_line(present, wanted.table, number);
  }
  end_program(message, STATUS_ERROR);
}

// The changes, one line each, and their count.
std::string change_report(const KeyTable& present, const KeyTable& wanted,
                          const std::vector<int>& changed, std::string_view count_text) {
  std::string report = "\n";
  for (int number : changed) report += change_line(present, wanted, number);
  report += '\n';
  report += std::to_string(changed.size());
  report += count_text;
  return report;
}

}  // namespace

int run_tembo_apply(int argc, char** argv) {
  prepare_standard_streams();
  const bool dry_run = argc > 1 && std::string_view(argv[1]) == "-n";
  if (dry_run) --argc, ++argv;
  if (argc != 3) {
    print_apply_banner_and_usage();
    return 0;
  }
  ResolvedPath settings = resolve_existing_file(argv[1]);
  const ResolvedPath keys_file = resolve_existing_file(argv[2]);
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
  if (backup.shown == keys_file.shown) {
    // Making the backup would replace the very file the keys come from
    // (compared without case, as a Windows file system names files).
    end_program("\n" + keys_file.shown + " はバックアップファイルと同じ名前です。\n", STATUS_ERROR);
  }
  // The new keys are read first: a faulty text ends the run before the
  // settings file is touched.
  WantedKeys wanted = read_wanted_keys(keys_file);

  // A dry run reads the settings file as tembo does and writes nothing.
  SettingsRead read;
  if (dry_run) {
    read.key_line = locate_key_line(settings);
  } else {
    read = read_settings_once(settings);
  }
  const KeyTable present = decode_key_line(read.key_line.line);
  keep_unnamed_keys(wanted, present);
  refuse_unusable_keys(keys_file, present, wanted);

  const std::vector<int> changed = changed_operations(present, wanted.table);
  const std::string unchanged = "\n" + settings.shown + " のキー定義は変わりません。何も書き込んでいません。\n";
  if (dry_run) {
    write_output(changed.empty() ? unchanged
                                 : change_report(present, wanted.table, changed,
                                                 " 件のキー定義が変わります。（-n: 何も書き込んでいません）\n"));
    finish_output();
    return 0;
  }
  if (changed.empty()) {
    discard(read);
    write_error(unchanged);
    return 0;
  }
  replace_key_line(settings, read, backup, wanted.key_line);
  const std::string through_link = link_shown.empty() ? "" : link_shown + " のリンク先 ";
  write_error(change_report(present, wanted.table, changed, " 件のキー定義を変更しました。\n") +
              "\n" + through_link + settings.shown + " のキー定義行を置き換えました。（バックアップ: " +
              backup.shown + "）\n");
  return 0;
}

}  // namespace tembo

int main(int argc, char** argv) { return tembo::run_tembo_apply(argc, argv); }
