// tembo-apply: the last step of the workflow, putting new keys into the
// settings file. They come from a definition text (*.DEF), read as tembo
// reads it and more strictly, or from a key-line file such as tembo writes
// from one.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ending.h"
#include "definition/reader.h"
#include "main/front_end.h"
#include "platform/dos_reader.h"
#include "platform/ending.h"
#include "platform/host.h"
#include "settings/apply.h"
#include "settings/changes.h"
#include "settings/key_line.h"

namespace tembo {

namespace {

void print_apply_banner_and_usage() {
  write_error(banner_and_usage("TEMBO-APPLY.EXE", "キー定義行置き換えツール",
                               "  Usage: (1) TEMBO-APPLY [-n] 設定ファイルパス名(*.SET)  定義ファイルパス名(*.DEF)\n"
                               "         (2) TEMBO-APPLY [-n] 設定ファイルパス名(*.SET)  キー定義行ファイルパス名\n"
                               "         -n  変更点を表示するだけで、ファイルには書き込みません\n"));
}

// The command line: -n before or after the two names.
struct Arguments {
  bool dry_run = false;
  std::vector<const char*> names;
};

Arguments parse_arguments(int argc, char** argv) {
  const CommandLine line = parse_command_line(argc, argv, "-n", 2, print_apply_banner_and_usage);
  return {line.flag, line.names};
}

// The keys that the second argument asks for, and, for a key-line file,
// its key line as given.
struct WantedKeys {
  KeyTable table{};
  std::string key_line;                 // for a key-line file: its line as given
  std::optional<StrictReading> reading;  // for a definition text: where each was named
};

std::string with_line_end(std::string line) {
  if (line.empty() || line.back() != '\n') line += '\n';
  return line;
}

// Ends the program when a line of a definition text names no operation,
// naming each such line and why.
void refuse_unread_lines(const ResolvedPath& file, const std::vector<UnreadLine>& unread) {
  if (unread.empty()) return;
  Message message = unchanged_message("機能を指定していない行があります。");
  for (const UnreadLine& line : unread) {
    message += definition_place(file, line.line_number, with_line_end(line.line));
    switch (line.why) {
      case Unread::NOT_AN_OPERATION: message += "  （機能番号は半角数字の 1～224 で書いてください）\n"; break;
      case Unread::TEXT_AFTER_KEYS: message += "  （第２キーの後ろに書けるのは ; で始まるコメントだけです）\n"; break;
      case Unread::LONE_CR: message += "  （改行が CR だけです。改行は CR LF にしてください）\n"; break;
      case Unread::TOO_LONG: message += "  （１行が 511 バイトを超えています）\n"; break;
      case Unread::MALFORMED_KEY: message += "  （キーは凡例のとおりに書いてください。余分な文字や閉じていない [ があります）\n"; break;
      case Unread::AFTER_CTRL_Z: message += "  （Ctrl-Z（1AH）の後ろは読まれません。Ctrl-Z を消してください）\n"; break;
      case Unread::NONE: break;
    }
  }
  end_program(message, STATUS_ERROR);
}

// Reads the file of new keys; ends the program on any fault in it.
WantedKeys read_wanted_keys(const ResolvedPath& file, const KeyTable& present) {
  WantedKeys wanted;
  if (path_extension(file.shown) == ".DEF") {
    StrictReading& reading = wanted.reading.emplace();
    reading.present = &present;
    wanted.table = read_definition_file(file, &reading);
    refuse_unread_lines(file, reading.unread);
    // An operation that the text does not name keeps its keys.
    NamedSlots named{};
    for (int number = 1; number <= FUNCTION_COUNT; ++number) {
      named[number] = reading.sources[number].line_number != 0;
    }
    wanted.table = merge_keys(present, wanted.table, named);
  } else {
    wanted.key_line = read_new_key_line(file);
    wanted.table = decode_key_line(wanted.key_line);
  }
  return wanted;
}

// Ends the program when a new key cannot be pressed, naming each place:
// the lines of a definition text, the operations of a key-line file.
void refuse_unusable_keys(const ResolvedPath& file, const KeyTable& present,
                          const WantedKeys& wanted) {
  const std::vector<int> refused = refused_operations(present, wanted.table);
  if (refused.empty()) return;
  Message message =
      unchanged_message("押せないキーが指定されています（文字キーは CTRL と組み合わせた指定だけが可能です）。");
  if (wanted.reading) {
    // In the order of the text; a line names one operation.
    std::vector<const DefinitionSource*> lines;
    for (int number : refused) lines.push_back(&wanted.reading->sources[number]);
    std::sort(lines.begin(), lines.end(), [](const DefinitionSource* a, const DefinitionSource* b) {
      return a->line_number < b->line_number;
    });
    for (const DefinitionSource* line : lines) {
      message += definition_place(file, line->line_number, with_line_end(line->line));
    }
  } else {
    message += user_text(file.shown) + " :\n";
    for (int number : refused) message += refused_keys_line(present, wanted.table, number);
  }
  end_program(message, STATUS_ERROR);
}

// The backup must never take the place of the file it backs up, nor of the
// file the keys come from: compared as the file system names files (without
// case where it folds case) and as files (a link, another spelling).
void refuse_backup_in_the_way(const ResolvedPath& settings, const ResolvedPath& keys_file,
                              const ResolvedPath& backup) {
  FileStamp backup_file;
  const bool exists = stamp_of_entry(backup.host, backup_file);
  for (const ResolvedPath* file : {&settings, &keys_file}) {
    FileStamp stamp;
    if (backup.shown == file->shown ||
        (exists && stamp_of_file(file->host, stamp) && same_file(stamp, backup_file))) {
      end_program("\n" + user_text(file->shown) + " はバックアップファイルと同じ名前です。\n", STATUS_ERROR);
    }
  }
}

// The full path is made by name, so "link/.." is the directory that holds
// the link; the system takes it to the link's parent instead. The file
// that tembo-apply reads or writes must be the one that the user named.
void refuse_another_file(const char* typed, const ResolvedPath& resolved) {
  FileStamp named;
  FileStamp found;
  if (stamp_of_file(resolved.host, found) && (!stamp_of_file(typed, named) || !same_file(named, found))) {
    end_unchanged(user_text(typed) + " は、名前の上でたどった " + user_text(resolved.shown) +
                  " とは別のファイルです。シンボリックリンクのディレクトリの後に .. を書かずに指定してください。");
  }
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

// The files of a run: the settings file as named and as written, the file
// of keys, and the backup.
struct Files {
  ResolvedPath named;     // the settings file as the user named it
  ResolvedPath settings;  // the file written: a link followed, a short name made long
  ResolvedPath keys;
  ResolvedPath backup;
  bool through_link = false;
};

// The arguments made files; ends the program for any that is not usable.
Files resolve_files(const Arguments& arguments) {
  Files files;
  files.named = resolve_existing_file(arguments.names[0], Showing::OWN_NAMES, true);
  files.keys = resolve_existing_file(arguments.names[1], Showing::OWN_NAMES, true);
  if (path_extension(files.named.shown) != ".SET") {
    print_apply_banner_and_usage();
    exit_process(STATUS_ERROR);
  }
  files.settings = files.named;
  // A link is kept: the file it leads to, which the input method reads, is
  // the one replaced, in its own directory, and its backup stands beside it.
  if (std::string target; symbolic_link_target(files.settings.host, target)) {
    files.settings = ResolvedPath{shown_name(target), target};
    files.through_link = true;
  }
  // A short 8.3 name reaches the file, which keeps its long name: the new
  // file and the backup are named from it.
  if (std::string long_path = long_name_path(files.settings.host); long_path != files.settings.host) {
    files.settings = ResolvedPath{shown_name(long_path), long_path};
  }
  // The file written must be a settings file by its own name too.
  if (path_extension(upper_case_bytes(files.settings.host)) != ".SET") {
    end_unchanged(user_text(files.named.shown) + " が指すファイル " + user_text(files.settings.shown) +
                  " は設定ファイル（*.SET）ではありません。");
  }
  const std::string backup = backup_path(files.settings.host);
  files.backup = ResolvedPath{shown_name(backup), backup};
  return files;
}

// The run's turn: the lock (a dry run waits for it and takes nothing), then
// the checks that must see the files as no other run changes them.
Lock take_turn(const Arguments& arguments, const Files& files) {
  Lock lock = Lock::NOT_POSSIBLE;
  if (arguments.dry_run) {
    wait_for_lock(files.settings);
  } else {
    lock = take_lock(files.settings);
  }
  refuse_another_file(arguments.names[0], files.named);
  refuse_another_file(arguments.names[1], files.keys);
  refuse_backup_in_the_way(files.settings, files.keys, files.backup);
  return lock;
}

// Says so, on standard output for a dry run.
void report_no_change(const Files& files, bool dry_run) {
  const Message unchanged =
      "\n" + user_text(files.settings.shown) + " のキー定義は変わりません。何も書き込んでいません。\n";
  if (!dry_run) {
    write_error(unchanged);
    return;
  }
  write_output_message(unchanged);
  finish_output();
}

void report_replaced(const Files& files, const Message& changes, std::uint32_t names, bool on_disk) {
  Message report = changes + "\n";
  if (files.through_link) report += user_text(files.named.shown) + " のリンク先 ";
  report += user_text(files.settings.shown) + " のキー定義行を置き換えました。（バックアップ: " +
            user_text(files.backup.shown) + "）\n";
  if (names > 1) {
    report += "\n" + user_text(files.settings.shown) + " には他の名前（ハードリンク）が " +
              std::to_string(names - 1) + " 個あります。それらの名前では元のキー定義のままです。\n";
  }
  if (!on_disk) {
    report += "\nただし、システムはディレクトリの変更がディスクに書き込まれたことを確かめられませんでした。"
              "すぐに電源が切れると、元の設定ファイルに戻ることがあります。\n";
  }
  write_error(report);
}

}  // namespace

int run_tembo_apply(int argc, char** argv) {
  prepare_standard_streams();
  guard_interrupts(dos_message(unchanged_message("中断しました。")));
  const Arguments arguments = parse_arguments(argc, argv);
  const Files files = resolve_files(arguments);
  const Lock lock = take_turn(arguments, files);

  const SettingsScan scan = scan_settings(files.settings);
  const KeyTable present = decode_key_line(scan.key_line.line);
  const WantedKeys wanted = read_wanted_keys(files.keys, present);
  refuse_unusable_keys(files.keys, present, wanted);
  const std::vector<int> changed = changed_operations(present, wanted.table);
  if (changed.empty()) {
    report_no_change(files, arguments.dry_run);
    return 0;
  }

  check_replaceable(files.settings, files.backup, !arguments.dry_run, lock);
  if (arguments.dry_run) {
    write_output(change_report(present, wanted.table, changed,
                               " 件のキー定義が変わります。（-n: 何も書き込んでいません）\n"));
    finish_output();
    return 0;
  }
  const bool on_disk =
      replace_key_line(files.settings, scan, files.backup,
                       rewrite_changed_keys(scan.key_line.line, present, wanted.table, wanted.key_line));
  report_replaced(files, change_report(present, wanted.table, changed, " 件のキー定義を変更しました。\n"),
                  scan.stamp.names, on_disk);
  return 0;
}

}  // namespace tembo

int main(int argc, char** argv) { return tembo::run_tembo_apply(argc, argv); }
