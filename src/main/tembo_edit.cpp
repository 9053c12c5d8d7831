// tembo-edit: the whole loop in one command, as visudo and crontab -e do
// it. The settings file's definition text opens in the user's editor; when
// the editor closes, the text is checked and applied by tembo-apply itself,
// and a text that cannot be applied goes back to the editor, or is kept.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "definition/writer.h"
#include "main/front_end.h"
#include "platform/dos_reader.h"
#include "platform/ending.h"
#include "platform/file_copy.h"
#include "platform/host.h"
#include "platform/leftovers.h"
#include "platform/output.h"
#include "platform/path.h"
#include "settings/apply.h"
#include "settings/key_line.h"
#include "settings/settings_file.h"

namespace tembo {

namespace {

// `text` with every `from` in the user's own bytes in it made `to`.
Message with_each_replaced(const Message& text, const std::string& from, const std::string& to) {
  Message replaced;
  for (const Message::Part& part : text.parts()) {
    if (!part.users) {
      replaced += Message(part.bytes);
      continue;
    }
    std::string bytes = part.bytes;
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size())) {
      bytes.replace(at, from.size(), to);
    }
    replaced += user_text(bytes);
  }
  return replaced;
}

void print_edit_banner_and_usage() {
  write_error(banner_and_usage("TEMBO-EDIT.EXE", "キー定義編集ツール",
                               "  Usage: TEMBO-EDIT [-y] 設定ファイルパス名(*.SET)\n"
                               "         -y  確かめずに書き込みます\n"));
}

// The command line: -y before or after the one name.
struct Arguments {
  bool yes = false;
  const char* settings = nullptr;
};

Arguments parse_arguments(int argc, char** argv) {
  const CommandLine line = parse_command_line(argc, argv, "-y", 1, print_edit_banner_and_usage);
  return {line.flag, line.names[0]};
}

std::string read_whole(const std::string& path) {
  std::string bytes;
  const int handle = open_for_reading(path);
  if (handle < 0) return bytes;
  char block[64 * 1024];
  for (long count; (count = read_bytes(handle, block, sizeof block)) > 0;) bytes.append(block, count);
  close_file(handle);
  return bytes;
}

// The name of the file without its directory and extension: MYKEYS.
std::string stem_of(const std::string& path) {
  const std::size_t start = last_component_start(path);
  return path.substr(start, path.size() - start - path_extension(path).size());
}

// A private directory of the run, removed at its end with what it holds.
std::string private_directory() {
  std::string directory;
  if (!make_private_directory(directory)) {
    end_unchanged("一時ファイルを作成できません。");
  }
  remove_at_exit(directory);
  return directory;
}

std::string in_directory(const std::string& directory, const std::string& name) {
  return directory + (directory.find('\\') != std::string::npos ? "\\" : "/") + name;
}

bool write_whole(const std::string& path, std::string_view bytes) {
  bool taken = false;
  remove_file(path);
  const int handle = create_new_file(path, taken);
  if (handle < 0) return false;
  const bool written = write_file_bytes(handle, bytes.data(), bytes.size());
  close_file(handle);
  return written;
}

constexpr std::string_view CANNOT_WRITE = "一時ファイルに書き込めません。";

// A line of the user's answer from standard input; empty at its end.
std::string answer(std::string_view question) {
  write_error(question);
  std::string line;
  char byte = 0;
  while (read_bytes(0, &byte, 1) == 1 && byte != '\n') {
    if (byte != '\r') line += byte;
  }
  return line;
}

bool yes(const std::string& reply) { return reply == "y" || reply == "Y" || reply == "yes"; }

// The line of the first place "(N) :" that a message names, or 0.
long long first_line_named(const std::string& messages) {
  for (std::size_t at = messages.find(" ("); at != std::string::npos; at = messages.find(" (", at + 1)) {
    long long line = 0;
    std::size_t digit = at + 2;
    while (digit < messages.size() && messages[digit] >= '0' && messages[digit] <= '9') {
      line = line * 10 + (messages[digit++] - '0');
    }
    if (digit > at + 2 && messages.compare(digit, 4, ") : ") == 0) return line;
  }
  return 0;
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

// Keeps the edited text beside the settings file, under a name that is
// free: MYKEYS.DEF, then MYKEYS.D01 to MYKEYS.D99.
std::string keep_text(const ResolvedPath& settings, const std::string& text) {
  for (int number = 0; number < 100; ++number) {
    char extension[8];
    std::snprintf(extension, sizeof extension, number == 0 ? ".DEF" : ".D%02d", number);
    const std::string path = sibling_path(long_name_path(settings.host), extension);
    bool taken = false;
    const int handle = create_new_file(path, taken);
    if (handle < 0) {
      if (taken) continue;
      break;
    }
    const bool written = write_file_bytes(handle, text.data(), text.size()) && flush_file_to_disk(handle);
    close_file(handle);
    if (written) return path;
    remove_file(path);
    break;
  }
  return std::string();
}

// The private copy of the text, where it cannot be kept beside the
// settings file: it stays, with its directory.
std::string private_text;
std::string private_text_directory;
bool keep_private_text = false;

// At the end of a run, the private copy goes unless it is all that is left
// of the user's text; an interrupt, which ends no run this way, keeps it.
void remove_private_text() {
  if (keep_private_text) return;
  remove_path_now(private_text.c_str());
  remove_path_now(private_text_directory.c_str());
}

[[noreturn]] void end_keeping(const ResolvedPath& settings, const std::string& text, const Message& why) {
  std::string kept = keep_text(settings, text);
  if (kept.empty()) {
    keep_private_text = true;
    kept = private_text;
  }
  end_program(why + "\n編集したテキストは " + user_text(kept) + " に残しました。\n", STATUS_ERROR);
}

// From the first edit on, an interrupt keeps what the user typed.
void keep_on_interrupt() {
  static const bool registered = std::atexit(remove_private_text) == 0;
  (void)registered;
  keep_at_exit(private_text);
  keep_at_exit(private_text_directory);
  guard_interrupts(dos_message("\n中断しました。" + std::string(SETTINGS_FILE_UNCHANGED) + "編集したテキストは " +
                               user_text(private_text) + " にあります。\n"));
}

}  // namespace

int run_tembo_edit(int argc, char** argv) {
  prepare_standard_streams();
  guard_interrupts(dos_message(unchanged_message("中断しました。")));
  const Arguments arguments = parse_arguments(argc, argv);
  const ResolvedPath settings = resolve_existing_file(arguments.settings, Showing::OWN_NAMES, true);
  if (path_extension(settings.shown) != ".SET") {
    print_edit_banner_and_usage();
    return STATUS_ERROR;
  }
  FileStamp read;
  if (!stamp_of_file(settings.host, read)) end_cannot_open(settings.shown);
  const Message written =
      definition_text(settings.shown, file_timestamp_text(settings.host), decode_key_line(find_key_line(settings).line));

  // The text for the editor, and the text for tembo-apply (the same, in
  // the settings file's code page), each in a private directory under the
  // settings file's own name; all of it removed at the end of the run.
  const std::string stem = stem_of(long_name_path(settings.host));
  const std::string edited_directory = private_directory();
  const std::string checked_directory = private_directory();
  const std::string text_path = in_directory(edited_directory, stem + ".DEF");
  const std::string check_path = in_directory(checked_directory, stem + ".DEF");
  const std::string changes = in_directory(checked_directory, "CHANGES");
  const std::string messages = in_directory(checked_directory, "MESSAGES");
  for (const std::string* path : {&text_path, &check_path, &changes, &messages}) remove_at_exit(*path);
  private_text = text_path;
  private_text_directory = edited_directory;
  const bool utf8 = editor_takes_utf8();
  const Message dos = dos_message(written);
  std::string shown_text;
  if (!(utf8 && message_in_utf8(dos, shown_text))) shown_text = dos.bytes();
  if (!write_whole(text_path, shown_text)) {
    end_unchanged(CANNOT_WRITE);
  }

  const std::string editor = user_editor();
  const std::string apply = program_beside_this("tembo-apply");
  // What tembo-apply would refuse whatever the text says (a link to a file
  // that is no settings file, say) is said before the editor opens.
  const int usable = run_program_into(apply, {"-n", "--", settings.host, text_path}, changes, messages);
  if (usable != 0) {
    write_message_bytes(Stream::STANDARD_ERROR, marked_message(read_whole(messages)));
    if (usable < 0) end_program("\n" + user_text(shown_name(apply)) + " を起動できません。\n", STATUS_ERROR);
    return usable;
  }
  const std::string original = shown_text;
  long long line = 0;
  for (;;) {
    const int status = run_editor(editor, takes_line_number(editor) ? line : 0, text_path);
    const std::string edited = read_whole(text_path);
    if (edited != original) keep_on_interrupt();
    if (status != 0) {
      const Message why = unchanged_message("エディタ " + user_text(editor) +
                                            (status < 0 ? " を起動できません。" : " がエラーで終わりました。"));
      if (edited != original) end_keeping(settings, edited, why);
      end_program(why, STATUS_ERROR);
    }
    if (edited == original) {
      write_error("\n" + user_text(settings.shown) + " のキー定義は変わりません。何も書き込んでいません。\n");
      return 0;
    }
    // tembo-apply reads the text as the settings file's own code page: the
    // user's own file where it is in it already.
    std::string text = edited;
    std::string back;
    const bool converted = utf8 && convert_text(edited, false, back);
    if (converted) text = back;
    const std::string& checked_text = converted ? check_path : text_path;
    // Nothing is applied to a settings file changed since its text was written.
    const auto refuse_if_changed = [&] {
      FileStamp now;
      if (!stamp_of_file(settings.host, now) || !(now == read)) {
        end_keeping(settings, edited, unchanged_message(user_text(settings.shown) + " は編集中に変更されました。"));
      }
    };
    refuse_if_changed();
    if (converted && !write_whole(check_path, text)) {
      end_keeping(settings, edited, unchanged_message(CANNOT_WRITE));
    }
    const int checked = run_program_into(apply, {"-n", "--", settings.host, checked_text}, changes, messages);
    if (checked < 0) {
      end_keeping(settings, edited, unchanged_message(user_text(shown_name(apply)) + " を起動できません。"));
    }
    // What tembo-apply said, as it said it (DOS text already), but for the
    // word on -n, which the user did not give.
    std::string listed = read_whole(changes);
    const std::string dry_note = "（-n: 何も書き込んでいません）";
    const bool lists_changes = listed.find(dry_note) != std::string::npos;
    if (lists_changes) listed.erase(listed.find(dry_note), dry_note.size());
    Message said = marked_message(read_whole(messages));
    // A converted text is checked as a copy under the same name in a
    // directory of its own: what is said of it is said of the user's file.
    if (converted) said = with_each_replaced(said, shown_name(check_path), shown_name(text_path));
    write_message_bytes(Stream::STANDARD_ERROR, marked_message(listed));
    write_message_bytes(Stream::STANDARD_ERROR, said);
    if (checked == 0) {
      if (!lists_changes) return 0;  // no key changes
      if (!arguments.yes && !yes(answer("\nこの変更を設定ファイルに書き込みますか？ (y/n) "))) {
        end_keeping(settings, edited, "\n何も書き込んでいません。\n");
      }
      // What was shown is what is applied: nothing if the settings file
      // changed meanwhile.
      refuse_if_changed();
      const int applied = run_program_here(apply, {"--", settings.host, checked_text});
      if (applied != 0) end_keeping(settings, edited, Message());
      return 0;
    }
    if (!yes(answer("\nもう一度編集しますか？ (y: 編集する / n: やめる) "))) {
      end_keeping(settings, edited, Message());
    }
    line = first_line_named(said.bytes());
    // The next round starts from what the user wrote, which the file holds.
    if (read_whole(text_path) != edited && !write_whole(text_path, edited)) {
      end_keeping(settings, edited, unchanged_message(CANNOT_WRITE));
    }
  }
}

}  // namespace tembo

int main(int argc, char** argv) { return tembo::run_tembo_edit(argc, argv); }
