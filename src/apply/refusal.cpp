#include "apply/refusal.h"

#include <cstdio>

#include "host/editor.h"
#include "messages/messages.h"
#include "messages/tembo_messages.h"
#include "host/replace.h"
#include "settings/key_line.h"

namespace tembo {

namespace {

std::string with_line_end(std::string line) {
  if (line.empty() || line.back() != '\n') line += '\n';
  return line;
}

std::string no_reason(const Place&) { return std::string(); }

// Each place as a refusal shows it, followed by its `reason`: a line of a
// text with the file's name and the line's number, a line that the run
// prepared (number 0) as it is.
Message places_of(const Refused& refused, std::string (*reason)(const Place&) = no_reason) {
  Message text;
  const ResolvedPath file{refused.file, std::string()};
  for (const Place& place : refused.places) {
    text += place.line_number == 0 ? Message(place.line)
                                   : definition_place(file, place.line_number, with_line_end(place.line));
    text += reason(place);
  }
  return text;
}

std::string_view unread_reason(Unread why) {
  switch (why) {
    case Unread::NOT_AN_OPERATION: return "  （機能番号は半角数字の 1～224 で書いてください）\n";
    case Unread::TEXT_AFTER_KEYS: return "  （第２キーの後ろに書けるのは ; で始まるコメントだけです）\n";
    case Unread::LONE_CR: return "  （改行が CR だけです。改行は CR LF にしてください）\n";
    case Unread::TOO_LONG: return "  （１行が改行を除いて 510 バイトを超えています）\n";
    case Unread::MALFORMED_KEY: return "  （キーは凡例のとおりに書いてください。余分な文字や閉じていない [ があります）\n";
    case Unread::AFTER_CTRL_Z: return "  （Ctrl-Z（1AH）の後ろは読まれません。Ctrl-Z を消してください）\n";
    case Unread::NO_CP932_FORM: break;
    case Unread::NONE: break;
  }
  return "";
}

// "U+1F600": a character that no code page 932 text can show.
std::string character_name(char32_t character) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

std::string reason_of(const Place& place) {
  if (place.why == Unread::NO_CP932_FORM) {
    return "  （" + character_name(place.character) +
           " はシフト JIS（コードページ 932）にない文字です。キーの指定には使えません）\n";
  }
  return std::string(unread_reason(place.why));
}

Message unread_lines(const Refused& refused) {
  return unchanged_message("キー定義として読めない行があります。") + places_of(refused, reason_of);
}

std::string_view key_reason(KeyFault why) {
  switch (why) {
    case KeyFault::NO_SUCH_KEY: return "  （凡例にないキーです）\n";
    case KeyFault::CHARACTER_WITHOUT_CTRL: return "  （文字キーは CTRL と組み合わせた指定（^A など）だけが可能です）\n";
    case KeyFault::NO_NOTATION: return "  （定義テキストに書けないキーコードです）\n";
    case KeyFault::NONE: break;
  }
  return "";
}

// Why each refused key of an operation is refused, once for both alike.
std::string key_reasons(const Place& place) {
  std::string reasons(key_reason(place.first_key));
  if (place.second_key != place.first_key) reasons += key_reason(place.second_key);
  return reasons;
}

Message unusable_keys(const Refused& refused) {
  Message message = unchanged_message("指定できないキーがあります。");
  // The operations of a key-line file, under the file's name.
  if (!refused.places.empty() && refused.places.front().line_number == 0) message += user_text(refused.file) + " :\n";
  return message + places_of(refused, key_reasons);
}

Message lock_held(const Refused& refused) {
  const Message start = user_text(refused.file) +
                        " は別の tembo-apply が書き換えています。終わってから、もう一度実行してください。";
  if (refused.left_by_run.empty()) {
    return unchanged_message(start + "実行中のものがなければ、" + user_text(refused.lock) + " を削除してください。");
  }
  // What the files hold is looked at only under the lock: a run that
  // holds it may be working on them.
  Message message = start + "実行中のものがなければ、" + user_text(refused.lock) +
                    " は途中で終わった実行が残したものです。削除してから、もう一度実行してください。"
                    "次のファイルもその実行が残したもので、前のバックアップなど、ほかにない内容のこともあるので、"
                    "削除しないでください。次の実行が、元の名前に戻せるものは戻し、同じ内容がほかにあるものは削除し、"
                    "残りはそれが何かを示します。\n";
  for (const std::string& left : refused.left_by_run) message += "  " + user_text(left) + "\n";
  return unchanged_message(message);
}

// Each file that holds the only copy of a version: what it is, and the
// command that gives it the name where it belongs, or a free name.
Message left_midway(const Refused& refused) {
  const Message settings = user_text(refused.file);
  const Message backup = user_text(refused.other);
  Message message = settings + " を置き換える実行が途中で終わり、次のファイルが残っています。"
                               "どれも、ほかのファイルにない内容なので、削除しないでください。"
                               "それぞれ示すとおりにしてから、もう一度実行してください。\n";
  for (const LeftFileNamed& left : refused.left) {
    message += "  " + user_text(left.shown);
    switch (left.step) {
      case LeftStep::BELONGS_AS_BACKUP: message += " は前のバックアップ " + backup + " です。"; break;
      case LeftStep::BELONGS_AS_SETTINGS: message += " は元の設定ファイル " + settings + " です。"; break;
      case LeftStep::KEEP_OLDER_BACKUP:
        message += " は、今の " + backup + " より前のバックアップです。" + backup + " には別の内容があるので、そこへは戻せません。";
        break;
      default: message += " は設定ファイルの写しで、今の " + settings + " とも " + backup + " とも違う内容です。"; break;
    }
    const bool own_name = left.step == LeftStep::BELONGS_AS_BACKUP || left.step == LeftStep::BELONGS_AS_SETTINGS;
    message += left.to_host.empty()
                   ? Message("残すには、別の名前に変えてください。\n")
                   : (own_name ? "元の名前に戻すには: " : "残すには: ") +
                         user_text(command_to_move(left.host, left.to_host)) + "\n";
  }
  return unchanged_message(message);
}

Message not_restored(const Refused& refused) {
  const std::string& moved_aside = refused.moved_aside;
  const std::string& temporary = refused.temporary;
  return "\n" + user_text(refused.file) + " を置き換えられず、元に戻せませんでした。元の内容は " +
         (moved_aside.empty() ? user_text(refused.other)
                              : user_text(moved_aside) + " と " + user_text(refused.other)) +
         "、新しい内容は " + user_text(temporary) + " にあります。\n";
}

Message message_of(const Refused& refused) {
  const Message file = user_text(refused.file);
  const Message other = user_text(refused.other);
  switch (refused.kind) {
    case Refusal::NONE: break;
    case Refusal::CANNOT_OPEN: return cannot_open(refused.file).message;
    case Refusal::NO_KEY_LINE: return key_line_failure(refused.search, refused.file).message;
    case Refusal::LINE_FAULT: {
      // tembo's words, ended by a line end where the line quoted has none.
      const Place& place = refused.places.front();
      Message message =
          read_failure({refused.file, std::string()}, {refused.fault, false, place.line_number, place.line}).message;
      if (place.line.empty() || place.line.back() != '\n') message += "\n";
      return message;
    }
    case Refusal::NOT_A_KEY_LINE_FILE:
      return "\n" + file + " の１行目はキー定義行（" + std::string(KEY_LINE_TAG) + "と16進数1792桁）ではありません。\n";
    case Refusal::NOT_A_TEXT:
      return "\n" + file + " はキー定義行のファイルです。定義ファイルを指定してください。\n";
    case Refusal::TEXT_AFTER_KEY_LINE:
      return unchanged_message(file + " には、キー定義行の後ろに読まれない行があります。キー定義行だけのファイルにしてください。") +
             places_of(refused);
    case Refusal::UNREAD_LINES: return unread_lines(refused);
    case Refusal::UNUSABLE_KEYS: return unusable_keys(refused);
    case Refusal::REPEATED: return unchanged_message("同じ機能を違うキーで定義している行があります。") + places_of(refused);
    case Refusal::CONFLICT: {
      Message message = unchanged_message(
          file + " は、編集している間に別のプログラムが書き換えました。次の機能は、編集したキーと今のキーが違います。");
      return message + places_of(refused);
    }
    case Refusal::NO_BASE:
    case Refusal::BASE_DAMAGED:
      return unchanged_message(
          file +
          (refused.kind == Refusal::NO_BASE ? " には、元のキーの記録（tembo-edit が書く ;@BASE の行）がありません。"
                                            : " の元のキーの記録（;@BASE の行）は、欠けているか変わっています。") +
          "どの行を変えたのかが分からないので、このテキストでは続けられません。tembo-edit " +
          user_text(shell_word(refused.other)) + " で今の内容から編集し、変えたい行をそこへ移してください。");
    case Refusal::CHANGED_SINCE_TEXT:
      return unchanged_message(file + " は " + user_text(refused.header_path) + " の " + refused.header_time +
                               " の内容から作られたテキストですが、" + other + " の最終更新は " + refused.file_time +
                               " で、これと違います。このまま書き込むと、テキストを作った後の変更を元に戻すことがあります。" +
                               (refused.kept_by_edit
                                    // Its record tells what the user changed: that alone can be applied.
                                    ? "tembo-edit " + user_text(shell_word(refused.other)) + " " +
                                          user_text(shell_word(refused.file)) + " なら、テキストで変えた行だけを書き込めます。"
                                    : Message("今の内容から tembo で別の名前の定義ファイルを作り、編集をそこへ移してください。"
                                              "それでもこのまま書き込むには、見出しの行（;■ ATOK9Win キー定義…）を"
                                              "削除してください。")));
    case Refusal::BACKUP_IN_THE_WAY: return "\n" + file + " はバックアップファイルと同じ名前です。\n";
    case Refusal::ANOTHER_FILE:
      return unchanged_message(file + " は、名前の上でたどった " + other +
                               " とは別のファイルです。シンボリックリンクのディレクトリの後に .. を書かずに指定してください。");
    case Refusal::NOT_A_SETTINGS_FILE:
      return unchanged_message(file + " が指すファイル " + other + " は設定ファイル（*.SET）ではありません。");
    case Refusal::LOCK_HELD: return lock_held(refused);
    case Refusal::LEFT_MIDWAY: return left_midway(refused);
    case Refusal::NOT_WRITABLE: return unchanged_message(file + " には書き込みが許可されていません。");
    case Refusal::HELD: return held_message(refused.file);
    case Refusal::CANNOT_REPLACE: return unchanged_message(file + " を置き換えられません。");
    case Refusal::CANNOT_CREATE: return unchanged_message("一時ファイルを作成できません。");
    case Refusal::NO_ROOM:
      return unchanged_message(file + " のあるディスクに空きが足りません（あと " + std::to_string(refused.bytes_needed) +
                               " バイト必要です）。");
    case Refusal::BACKUP_NOT_MADE: return unchanged_message("バックアップファイル " + file + " を作成できません。");
    case Refusal::BACKUP_READ_ONLY:
      return unchanged_message("バックアップファイル " + file +
                               " は読み取り専用です。残しておくなら、別の名前に変えてください。書き換えてよければ、" +
                               user_text(command_to_allow_writing(refused.other)) +
                               " で書き込みを許可してから、もう一度実行してください。");
    case Refusal::CANNOT_WRITE: return unchanged_message("一時ファイルに書き込めません。");
    case Refusal::CHANGED: return unchanged_message(file + " は読み込んだ後で変更されています。");
    case Refusal::NOT_RESTORED: return not_restored(refused);
  }
  return Message();
}

}  // namespace

Failure failure_of(const Refused& refused) {
  const int status = refused.kind == Refusal::NO_KEY_LINE ? key_line_failure(refused.search, refused.file).status
                                                          : STATUS_ERROR;
  return {message_of(refused), status};
}

bool about_the_text(const Refused& refused) {
  switch (refused.kind) {
    case Refusal::LINE_FAULT:
    case Refusal::UNREAD_LINES:
    case Refusal::UNUSABLE_KEYS:
    case Refusal::REPEATED: return true;
    default: return false;
  }
}

}  // namespace tembo
