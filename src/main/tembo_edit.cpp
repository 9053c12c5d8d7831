// tembo-edit: the whole loop in one command, as visudo and crontab -e do
// it. The settings file's definition text opens in the user's editor; when
// the editor closes, what the user changed in it is checked and applied, a
// text that cannot be applied goes back to the editor, or is kept.
#include <cstdio>
#include <string>

#include "apply/report.h"
#include "apply/transaction.h"
#include "edit/base_record.h"
#include "edit/editor_text.h"
#include "definition/writer.h"
#include "main/front_end.h"
#include "messages/messages.h"
#include "words/words.h"
#include "text/code_page.h"
#include "host/editor.h"
#include "host/console_window.h"
#include "io/ending.h"
#include "host/file_copy.h"
#include "host/files.h"
#include "host/full_path.h"
#include "host/interrupts.h"
#include "host/leftovers.h"
#include "io/output.h"
#include "host/path.h"
#include "host/replace.h"
#include "host/streams.h"

namespace tembo {

namespace {

constexpr ProgramText TEXT = {"TEMBO-EDIT.EXE", "キー定義編集ツール",
                               "  Usage: TEMBO-EDIT [-y] 設定ファイルパス名(*.SET)  [残したテキストのパス名]\n"
                               "         -y  確かめずに書き込みます\n"};

std::string read_whole(const std::string& path) {
  std::string bytes;
  const int handle = open_for_reading(path);
  if (handle < 0) return bytes;
  char block[64 * 1024];
  for (long count; (count = read_bytes(handle, block, sizeof block)) > 0;) bytes.append(block, count);
  close_file(handle);
  return bytes;
}

bool write_whole(const std::string& path, std::string_view bytes) {
  bool taken = false;
  remove_file(path);
  const int handle = create_new_file(path, taken);
  if (handle < 0) return false;
  const bool written = write_all(handle, bytes.data(), bytes.size());
  close_file(handle);
  return written;
}

// A line of the user's answer from standard input; empty at its end.
bool answered_yes(std::string_view question) {
  write_error(question);
  std::string line;
  char byte = 0;
  while (read_bytes(0, &byte, 1) == 1 && byte != '\n') {
    if (byte != '\r') line += byte;
  }
  return line == "y" || line == "Y" || line == "yes";
}

// Only these editors are known to take +N for the line to start at.
bool takes_line_number(const std::string& editor) {
  std::string word = editor.substr(0, editor.find(' '));
  word = word.substr(word.find_last_of("/\\") == std::string::npos ? 0 : word.find_last_of("/\\") + 1);
  for (const char* name : {"vi", "vim", "nvim", "nano", "emacs", "view"}) {
    if (word == name) return true;
  }
  return false;
}

constexpr std::string_view CANNOT_WRITE = "一時ファイルに書き込めません。";

// The run's private directory: the text the user edits, under the settings
// file's own name, what the editor keeps beside it (a swap file), and the
// text as every program reads it where the editor gets another character
// set; and the character set that the editor was given.
// A text taken up again, and whether it is one that this program kept
// (beside the settings file under a name that keeping gives, or in a
// private directory of an edit that ended midway): once applied, it goes.
struct Resumed {
  std::string path;
  std::string bytes;
  FileStamp stamp;  // the file as read
  bool ours = false;
  bool in_private_directory = false;
};

struct PrivateFiles {
  std::string directory;
  std::string text;
  std::string checked;
  std::string charset;
  KeyTable base{};  // the keys the text was made from
  std::string opened;  // the text as the editor was given it
  const Resumed* resumed = nullptr;
};

// A file in the private directory that names the settings file it was made
// for: only an edit of that file takes the directory up again.
constexpr std::string_view OWNER_FILE = "SETTINGS.TXT";

// The settings file's long name without its extension: MYKEYS.
std::string settings_stem(const ResolvedPath& settings) {
  const std::string path = long_name_path(settings.host);
  const std::size_t start = last_component_start(path);
  return path.substr(start, path.size() - start - path_extension(path).size());
}

// The name that keeping gives the `number`th text: MYKEYS.DEF, then
// MYKEYS.D01 to MYKEYS.D99.
std::string kept_text_path(const ResolvedPath& settings, int number) {
  char extension[8];
  std::snprintf(extension, sizeof extension, number == 0 ? ".DEF" : ".D%02d", number);
  return sibling_path(long_name_path(settings.host), extension);
}

constexpr int KEPT_NAMES = 100;

Resumed resumed_text(const ResolvedPath& settings, const ResolvedPath& kept) {
  Resumed resumed;
  resumed.path = kept.host;
  resumed.bytes = read_whole(kept.host);
  stamp_of_file(kept.host, resumed.stamp);
  const std::string directory = kept.host.substr(0, last_component_start(kept.host) - 1);
  resumed.in_private_directory =
      is_private_directory(directory) && kept.host == private_file_path(directory, settings_stem(settings) + ".DEF") &&
      read_whole(private_file_path(directory, std::string(OWNER_FILE))) == long_name_path(settings.host) + "\n";
  resumed.ours = resumed.in_private_directory;
  for (int number = 0; number < KEPT_NAMES && !resumed.ours; ++number) {
    resumed.ours = upper_case_names(kept.host) == upper_case_names(kept_text_path(settings, number));
  }
  return resumed;
}

PrivateFiles private_files(const ResolvedPath& settings, const Resumed* resumed) {
  PrivateFiles files;
  // Until the editor opens, the directory holds nothing of the user's: it
  // is listed for removal as it is made, an interrupt waiting meanwhile. A
  // text that an edit left midway is taken up where it is, so that the
  // editor finds what it kept beside it (its swap file).
  hold_interrupts();
  bool made = false;
  if (resumed && resumed->in_private_directory) {
    files.directory = resumed->path.substr(0, last_component_start(resumed->path) - 1);
    made = true;
  } else {
    made = make_private_directory(files.directory);
  }
  if (made) remove_at_exit(files.directory);
  release_interrupts();
  if (!made || !write_whole(private_file_path(files.directory, std::string(OWNER_FILE)),
                            long_name_path(settings.host) + "\n")) {
    end_unchanged("一時ファイルを作成できません。");
  }
  const std::string stem = settings_stem(settings);
  files.text = private_file_path(files.directory, stem + ".DEF");
  files.checked = private_file_path(files.directory, stem + ".TXT");
  files.resumed = resumed;
  return files;
}

// An end that the user chose: the private directory goes, with all in it.
// The run's end is decided once they go: an interrupt then waits, and is
// dropped, so that no message names a text that is gone.
void remove_private_files(const PrivateFiles& files) {
  defer_interrupts();
  remove_path_now(files.directory.c_str());
}

// How the user takes a kept text up again: whatever changed in the settings
// file meanwhile, only what the user changed in the text is applied, by the
// record of the keys it was made from.
Message resume_command(const ResolvedPath& settings, const std::string& kept) {
  return "tembo-edit " + user_text(shell_word(settings.shown)) + " " + user_text(shell_word(shown_name(kept))) +
         " で続きを編集できます。\n";
}

// From the editor's start on, any end but the user's own keeps the private
// directory with everything in it, and says where: both at once for an
// interrupt.
void keep_on_any_other_end(const ResolvedPath& settings, const PrivateFiles& files) {
  const Message message = Message("\n中断しました。" + say(Said::SETTINGS_FILE_UNCHANGED).bytes() + "編集したテキストは " +
                                      user_text(shown_name(files.text)) + " にあります。" +
                                      resume_command(settings, files.text));
  hold_interrupts();
  keep_at_exit(files.directory);
  guard_interrupts(message);
  release_interrupts();
}

// Keeps the edited text beside the settings file, under a name that is
// free: MYKEYS.DEF, then MYKEYS.D01 to MYKEYS.D99. Keeping is the run's
// end: an interrupt from here waits and is dropped, so that the one text
// kept is the one that the end names.
std::string keep_text(const ResolvedPath& settings, const std::string& text) {
  defer_interrupts();
  for (int number = 0; number < KEPT_NAMES; ++number) {
    const std::string path = kept_text_path(settings, number);
    bool taken = false;
    const int handle = create_new_file(path, taken);
    if (handle < 0) {
      if (taken) continue;
      break;
    }
    const bool written = write_all(handle, text.data(), text.size()) && flush_file_to_disk(handle);
    close_file(handle);
    if (written) return path;
    remove_file(path);
    break;
  }
  return std::string();
}

// Keeps what the user saved beside the settings file, in a form that every
// program reads, with the record of the keys it was made from. A text taken
// up again that this program kept stays where it is when it holds the same,
// and goes once the one that holds more is kept.
// True while a text taken up again that this program kept beside the
// settings file is still the file it read, as it read it, and not made
// read-only: only then is it this program's to replace or remove. Another
// run may have applied it and kept another text under its name meanwhile.
bool earlier_text_is_ours(const Resumed* resumed) {
  if (!resumed || !resumed->ours || resumed->in_private_directory) return false;
  FileStamp now;
  return stamp_of_file(resumed->path, now) && same_file(now, resumed->stamp) &&
         !is_marked_read_only(resumed->path) && read_whole(resumed->path) == resumed->bytes;
}

// Keeps what the user saved beside the settings file, in a form that every
// program reads, with the record of the keys it was made from. A text taken
// up again that this program kept stays where it is when the user changed
// nothing or it holds the same; `replacing`, it goes once the one that holds
// more is kept (not where the editor failed: what it saved may be cut).
std::string keep_edited(const ResolvedPath& settings, const PrivateFiles& files, const std::string& edited,
                        bool replacing = true) {
  const std::string text = with_base_record(text_to_keep(readable_text(edited, files.charset)), files.base);
  const Resumed* resumed = files.resumed;
  const bool earlier = earlier_text_is_ours(resumed);
  if (earlier && (edited == files.opened || resumed->bytes == text)) {
    defer_interrupts();
    return resumed->path;
  }
  const std::string kept = keep_text(settings, text);
  if (!kept.empty() && replacing && earlier && kept != resumed->path) remove_file(resumed->path);
  return kept;
}

// A kept text that this program kept beside the settings file, and that is
// now applied (or was already), goes: it would only undo later changes.
Message remove_resumed(const Resumed* resumed) {
  if (!resumed || !resumed->ours || resumed->in_private_directory) return Message();
  const Message name = user_text(shown_name(resumed->path));
  FileStamp now;
  if (!stamp_of_file(resumed->path, now)) return Message();
  // Changed since this run read it: what it holds now was not applied.
  if (!same_file(now, resumed->stamp) || read_whole(resumed->path) != resumed->bytes) {
    return "\n残したテキスト " + name + " は、この実行が読んだ後で変わっています。今の内容は書き込んでいません。\n";
  }
  if (!earlier_text_is_ours(resumed) || !remove_file(resumed->path)) {
    return "\n残したテキスト " + name + " は、もう不要です。\n";
  }
  return "\n残したテキスト " + name + " は、もう不要なので削除しました。\n";
}

// Ends the run keeping what the user typed: beside the settings file, or
// where it cannot be kept there, in the private directory, which stays.
[[noreturn]] void end_keeping(const ResolvedPath& settings, const PrivateFiles& files, const std::string& edited,
                              const Message& why, int status = STATUS_ERROR) {
  std::string kept = keep_edited(settings, files, edited);
  if (kept.empty()) {
    kept = files.text;
  } else {
    remove_private_files(files);
  }
  end_program(why + "\n編集したテキストは " + user_text(shown_name(kept)) + " に残しました。" +
                  resume_command(settings, kept),
              status);
}

// The editor failed, or could not be started once the text was changed:
// nothing is applied, a changed text is kept, and what the editor left
// beside it (a swap file) stays too.
[[noreturn]] void end_editor_failed(const std::string& editor, int status, const ResolvedPath& settings,
                                    const PrivateFiles& files, const std::string& edited, bool changed) {
  Message why = unchanged_message("エディタ " + user_text(editor) +
                                  (status < 0 ? " を起動できません。" : " がエラーで終わりました。"));
  if (const std::string kept = changed ? keep_edited(settings, files, edited, false) : std::string();
      !kept.empty()) {
    why += "\n編集したテキストは " + user_text(shown_name(kept)) + " に残しました。" + resume_command(settings, kept);
  } else if (files.resumed) {
    why += "\n残したテキスト " + user_text(shown_name(files.resumed->path)) + " はそのままです。" +
           resume_command(settings, files.resumed->path);
  }
  end_program(why + "\nエディタが残したファイルと編集中のテキストは " + user_text(files.directory) + " にあります。\n",
              STATUS_ERROR);
}

// Nothing to apply: said, and the private files go, and a kept text that
// holds nothing more.
int no_change(const PrivateFiles& files, const ApplyFiles& apply, const Applied& applied = Applied()) {
  remove_private_files(files);
  write_error(no_change_message(apply) + left_over_message(applied) + remove_resumed(files.resumed));
  return 0;
}

// The text as the user saved it becomes the keys to apply, as a text that
// every program reads: the user's own file where it is one already.
void take_edited_text(ApplyRequest& request, const ResolvedPath& settings, const PrivateFiles& files,
                      const std::string& edited) {
  request.files.keys.host = files.text;
  if (const std::string readable = readable_text(edited, files.charset); readable != edited) {
    if (!write_whole(files.checked, readable)) end_keeping(settings, files, edited, unchanged_message(CANNOT_WRITE));
    request.files.keys.host = files.checked;
  }
}

// A refused text: the refusal is said; about the text, the user may edit
// again, at the line it names first (returned); any other end keeps it.
long long edit_again_at(const Refused& refused, const ResolvedPath& settings, const PrivateFiles& files,
                        const std::string& edited) {
  const Failure failure = failure_of(refused);
  write_error(failure.message);
  if (!about_the_text(refused) || !answered_yes("\nもう一度編集しますか？ (y: 編集する / n: やめる) ")) {
    end_keeping(settings, files, edited, Message(), failure.status);
  }
  // The next round starts from what the user wrote, which the file holds.
  if (read_whole(files.text) != edited && !write_whole(files.text, edited)) {
    end_keeping(settings, files, edited, unchanged_message(CANNOT_WRITE));
  }
  return refused.places.empty() ? 0 : refused.places.front().line_number;
}

}  // namespace

int run_tembo_edit(int argc, char** argv) {
  prepare_standard_streams(Carries::WORDS, Carries::WORDS);
  note_console_at_start();
  ask_for_settings_file(argc, argv);
  guard_interrupts(interrupted_message());
  const CommandLine line = parse_command_line(argc, argv, "-y", 1, 2, TEXT);
  ApplyRequest request;
  request.files = open_settings_files(line.names[0], TEXT);
  const ResolvedPath named = request.files.named;
  // A kept text taken up again applies what the user changed from the keys
  // it was made from, which its record holds.
  const bool resumed = line.names.size() == 2;
  Resumed kept;
  KeyTable base{};
  if (resumed) {
    request.files.keys = resolve_existing_file(line.names[1], Showing::OWN_NAMES);
    if (const Refused refused = check_kept_text(request.files)) end_with(failure_of(refused));
    kept = resumed_text(named, request.files.keys);
    if (const Refused refused = kept_text_base(request.files.keys.shown, kept.bytes, named.shown, base)) {
      end_with(failure_of(refused));
    }
  }
  // What would refuse any text is said before the editor opens.
  KeyTable present{};
  std::vector<std::string> left;
  const Refused refused = check_settings_file(request.files, present, left);
  // Names of the checks' own that stay (the disk failed) would stop the
  // edit's run: said before the editor opens.
  if (!left.empty()) {
    Applied checked;
    checked.left = left;
    end_program((refused ? failure_of(refused).message : Message()) + left_over_message(checked) +
                    "\n" + say(Said::SETTINGS_FILE_UNCHANGED) + "\n",
                STATUS_ERROR);
  }
  if (refused) end_with(failure_of(refused));
  if (!resumed) base = present;
  request.given = &base;

  PrivateFiles files = private_files(named, resumed ? &kept : nullptr);
  files.base = base;
  const std::string charset = locale_charset();
  const EditorText text =
      resumed ? kept_text_for_editor(kept.bytes, charset)
              : text_for_editor(dos_message(definition_text(named.shown, file_timestamp_text(named.host), base) +
                                            base_record(base)),
                                charset);
  files.charset = text.charset;
  files.opened = text.bytes;
  const std::string& original = text.bytes;
  // A text taken up in its private directory stays the file it is, where
  // it needs no other character set.
  if (!(kept.in_private_directory && original == kept.bytes) && !write_whole(files.text, original)) {
    end_unchanged(CANNOT_WRITE);
  }
  request.files.keys = ResolvedPath{shown_name(files.text), files.text};

  const std::string editor = user_editor();
  keep_on_any_other_end(named, files);
  // A kept text that is refused opens at the first line that the refusal
  // names. What the user changes in it now is theirs, even back to the key
  // it was made from.
  long long start_line = 0;
  KeyTable opened{};
  if (resumed) {
    take_edited_text(request, named, files, original);
    if (text_keys(request.files.keys, base, opened)) request.opened = &opened;
    request.dry_run = true;
    if (const ApplyOutcome planned = apply_keys(request);
        planned.refused && about_the_text(planned.refused) && !planned.refused.places.empty()) {
      start_line = planned.refused.places.front().line_number;
    }
  }
  for (;;) {
    const int status = run_editor(editor, takes_line_number(editor) ? start_line : 0, files.text);
    // An end asked of this program while the editor ran is an interrupt,
    // whatever the editor did with it: nothing is applied, all is kept.
    if (const int asked = end_asked_while_editing(); asked != 0) interrupt_now(asked);
    // An editor that removed the text leaves nothing to apply or keep.
    if (!is_readable_regular_file(files.text)) {
      remove_private_files(files);
      end_program(unchanged_message("編集したテキスト " + user_text(shown_name(files.text)) + " がなくなりました。"),
                  STATUS_ERROR);
    }
    const std::string edited = read_whole(files.text);
    if (status < 0 && edited == original) {
      remove_private_files(files);
      end_unchanged("エディタ " + user_text(editor) + " を起動できません。");
    }
    if (status != 0) end_editor_failed(editor, status, named, files, edited, edited != original);
    // A kept text holds what the user changed before.
    if (edited == original && !resumed) return no_change(files, request.files);
    take_edited_text(request, named, files, edited);
    request.dry_run = true;
    const ApplyOutcome planned = apply_keys(request);
    if (planned.refused) {
      start_line = edit_again_at(planned.refused, named, files, edited);
      continue;
    }
    if (planned.applied.changed.empty()) return no_change(files, request.files);
    write_error_paged(change_report(planned.applied, CHANGES_PLANNED));
    if (!line.flag && !answered_yes("\nこの変更を設定ファイルに書き込みますか？ (y/n) ")) {
      end_keeping(named, files, edited, "\n何も書き込んでいません。\n");
    }
    // Applied as it was shown: what another program changed meanwhile is
    // kept, and a change to the same keys is a conflict.
    request.dry_run = false;
    const ApplyOutcome applied = apply_keys(request);
    if (!applied.applied.settled.empty()) write_error(settled_message(request.files, applied.applied));
    if (applied.refused) {
      const Failure failure = failure_of(applied.refused);
      end_keeping(named, files, edited, failure.message, failure.status);
    }
    // Another program may have written the same keys meanwhile.
    if (applied.applied.changed.empty()) return no_change(files, request.files, applied.applied);
    remove_private_files(files);
    write_error(replaced_message(request.files, applied.applied) + remove_resumed(files.resumed));
    return 0;
  }
}

}  // namespace tembo

int main(int argc, char** argv) { tembo::exit_process(tembo::run_tembo_edit(argc, argv)); }
