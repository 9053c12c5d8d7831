/*
 * Turns the outcome of a run into the text the user reads, in the chosen language. For a refused
 * run, failure_of() joins a status to what message_of() says, where one switch picks a sentence or
 * a helper for each kind; the helpers list lines or files with places_of() and item(). For a run
 * that went through, replaced_message() begins with change_report() and ends with
 * left_over_message(), both of which can also be called alone. Which path `file` and `other` hold
 * depends on the kind of refusal, so each case has its own reading of them.
 */
#include "messages/apply_messages.h"

#include <cstdio>
#include <string>

#include "apply/changes.h"
#include "host/editor.h"
#include "host/replace.h"
#include "keys/catalogue.h"
#include "messages/messages.h"
#include "messages/tembo_messages.h"
#include "settings/key_line.h"
#include "words/words.h"

namespace tembo {

namespace {

// A line of a list under a message: indented, ended.
Message item(const Message& text) { return "  " + text + "\n"; }

// The last line of a text may lack its end, and what follows would then run on in the same line. A
// line that has one stays as it is, and an empty line becomes "\n"; empty() is tested first
// because back() needs a character.
std::string with_line_end(std::string line) {
  if (line.empty() || line.back() != '\n') line += '\n';
  return line;
}

// The default of places_of(), which calls its `reason` for each place without a test for null.
Message no_reason(const Place&) { return Message(); }

// An operation of a key-line file whose keys are refused:
// " 40:\t第１キー ????\t; ...", each refused key named.
Message refused_keys_line(const Place& place) {
  const CatalogueEntry& entry = entry_for_number(place.operation);
  Message line(entry.label);
  // Each refused key adds a field of its own after a tab, so a key that is accepted does not
  // appear. With A refused and [BS] accepted, operation 40 shows only the field for A.
  if (place.first_key != KeyFault::NONE) line += "\t" + say(Said::REFUSED_FIRST_KEY, {shown_key(place.keys.first)});
  if (place.second_key != KeyFault::NONE) {
    line += "\t" + say(Said::REFUSED_SECOND_KEY, {shown_key(place.keys.second)});
  }
  return line + "\t; " + std::string(entry.description) + "\n";
}

// Each place as a refusal shows it, followed by its `reason`: a line of a
// text with the file's name and the line's number, an operation of a
// key-line file, a line that the run prepared (number 0) as it is.
Message places_of(const Refused& refused, Message (*reason)(const Place&) = no_reason) {
  Message text;
  const ResolvedPath file{refused.file, std::string()};
  for (const Place& place : refused.places) {
    // The operation is tested before the line number, because a place in a key-line file can have
    // number 0 too: operation 40 with number 0 and an empty line would otherwise show as nothing.
    if (place.operation != 0) {
      text += refused_keys_line(place);
    } else {
      // A line with number 0 goes in byte for byte, so it must bring its own line end; only a
      // numbered line gets one added.
      text += place.line_number == 0 ? Message(place.line)
                                     : definition_place(file, place.line_number, with_line_end(place.line));
    }
    text += reason(place);
  }
  return text;
}

// "U+1F600": a character that no code page 932 text can show.
std::string character_name(char32_t character) {
  // "U+", at most eight hexadecimal digits and the closing NUL take 11 bytes, so 16 are enough.
  // %04X pads to four digits, as in "U+00A5", and lets longer values grow, as in "U+1F600". The
  // cast is there because %X takes an unsigned int.
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(character));
  return name;
}

// NONE gives an empty message, so a place without a reason adds no line. The switch has no
// default, which lets a compiler warn when a new enumerator is not handled.
Message unread_reason(const Place& place) {
  switch (place.why) {
    case Unread::NOT_AN_OPERATION: return item(say(Said::NOT_AN_OPERATION));
    case Unread::TEXT_AFTER_KEYS: return item(say(Said::TEXT_AFTER_KEYS));
    case Unread::LONE_CR: return item(say(Said::LONE_CR));
    case Unread::TOO_LONG: return item(say(Said::TOO_LONG));
    case Unread::MALFORMED_KEY: return item(say(Said::MALFORMED_KEY));
    case Unread::AFTER_CTRL_Z: return item(say(Said::AFTER_CTRL_Z));
    case Unread::NO_CP932_FORM: return item(say(Said::NO_CP932_FORM, {character_name(place.character)}));
    case Unread::NONE: break;
  }
  return Message();
}

// NONE gives an empty message here as well, and key_reasons() relies on that for a key that is
// accepted.
Message key_reason(KeyFault why) {
  switch (why) {
    case KeyFault::NO_SUCH_KEY: return item(say(Said::NO_SUCH_KEY));
    case KeyFault::CHARACTER_WITHOUT_CTRL: return item(say(Said::CHARACTER_WITHOUT_CTRL));
    case KeyFault::NO_NOTATION: return item(say(Said::NO_NOTATION));
    case KeyFault::NONE: break;
  }
  return Message();
}

// Why each refused key of an operation is refused, once for both alike.
Message key_reasons(const Place& place) {
  Message reasons = key_reason(place.first_key);
  // Two equal faults give one reason line, two different ones give two. When only the first key is
  // refused, the second call adds the empty message of NONE.
  if (place.second_key != place.first_key) reasons += key_reason(place.second_key);
  return reasons;
}

// The first place decides for the whole list whether the file's name stands above it. Lines made
// by refused_keys_line() do not name the file, so they need that heading; numbered lines get the
// name from definition_place().
Message unusable_keys(const Refused& refused) {
  Message message = unchanged_message(say(Said::UNUSABLE_KEYS));
  // The operations of a key-line file, under the file's name.
  if (!refused.places.empty() && refused.places.front().line_number == 0) message += user_text(refused.file) + " :\n";
  return message + places_of(refused, key_reasons);
}

Message lock_held(const Refused& refused) {
  const Message settings = user_text(refused.file);
  const Message lock = user_text(refused.lock);
  // With no files left by a run, one sentence about the lock is the whole message; otherwise that
  // run's files are listed by name.
  if (refused.left_by_run.empty()) return unchanged_message(say(Said::LOCK_HELD, {settings, lock}));
  // What the files hold is looked at only under the lock: a run that
  // holds it may be working on them.
  Message message = say(Said::LOCK_LEFT_BY_A_RUN, {settings, lock}) + "\n";
  for (const std::string& left : refused.left_by_run) message += item(user_text(left));
  return unchanged_message(message);
}

// Each file that holds the only copy of a version: what it is, and the
// command that gives it the name where it belongs, or a free name.
Message left_midway(const Refused& refused) {
  // For this kind `file` is the settings file and `other` its backup.
  const Message settings = user_text(refused.file);
  const Message backup = user_text(refused.other);
  Message message = say(Said::LEFT_MIDWAY, {settings}) + "\n";
  for (const LeftFileNamed& left : refused.left) {
    const Message name = user_text(left.shown);
    Message what;
    // The default stands for a copy to be kept, and its sentence compares the file with both the
    // settings file and the backup, so it needs all three names.
    switch (left.step) {
      case LeftStep::BELONGS_AS_BACKUP: what = say(Said::LEFT_BACKUP, {name, backup}); break;
      case LeftStep::BELONGS_AS_SETTINGS: what = say(Said::LEFT_SETTINGS, {name, settings}); break;
      case LeftStep::KEEP_OLDER_BACKUP: what = say(Said::LEFT_OLDER_BACKUP, {name, backup}); break;
      default: what = say(Said::LEFT_COPY, {name, settings, backup}); break;
    }
    // Only these two steps give a file the name that belongs to it. An older backup or a copy goes
    // to a free name, for instance /d/MY.B01, and is introduced with other words.
    const bool own_name = left.step == LeftStep::BELONGS_AS_BACKUP || left.step == LeftStep::BELONGS_AS_SETTINGS;
    // An empty `to_host` means that there is no target to build a command from, so the user is
    // asked to choose a name. The command is made from the host names, while the sentence before
    // it uses the shown name.
    const Message then = left.to_host.empty() ? say(Said::RENAME_TO_KEEP)
                                              : say(own_name ? Said::MOVE_BACK : Said::MOVE_TO_KEEP,
                                                    {user_text(command_to_move(left.host, left.to_host))});
    message += item(joined(what, then));
  }
  // The list ends with a line end, so the sentence that the settings file is unchanged gets a line
  // of its own. After a message without one, it follows in the same line.
  return unchanged_message(message);
}

// Does not go through unchanged_message(), so the text makes no claim that the settings file is
// unchanged, and the line ends around it are added here. A file moved aside adds a fourth name to
// the three that the user needs to find the versions.
Message not_restored(const Refused& refused) {
  const Message settings = user_text(refused.file);
  const Message backup = user_text(refused.other);
  const Message temporary = user_text(refused.temporary);
  return "\n" +
         (refused.moved_aside.empty()
              ? say(Said::NOT_RESTORED, {settings, backup, temporary})
              : say(Said::NOT_RESTORED_TWICE, {settings, user_text(refused.moved_aside), backup, temporary})) +
         "\n";
}

// Here the roles differ from those in left_midway(): `file` is the user's text and `other` the
// settings file.
Message changed_since_text(const Refused& refused) {
  const Message text = user_text(refused.file);
  const Message settings = user_text(refused.other);
  const Message what =
      say(Said::CHANGED_SINCE_TEXT, {text, user_text(refused.header_path), refused.header_time, settings,
                                     refused.file_time});
  // Its record tells what the user changed: that alone can be applied.
  const Message instead = refused.kept_by_edit ? say(Said::APPLY_EDIT_INSTEAD, {user_text(shell_word(refused.other)),
                                                                                user_text(shell_word(refused.file))})
                                               : say(Said::MOVE_EDITS);
  return unchanged_message(joined(what, instead));
}

// For the refusals whose message is one sentence followed by the statement that nothing changed.
// Refusals with a list append places_of() after it.
Message unchanged_line(Said said, std::initializer_list<Message> parts = {}) {
  return unchanged_message(say(said, parts));
}

// Each kind has a case and there is no default, so a compiler can warn about a new kind. NONE and
// KINDS_END are no refusals and end in the empty message at the bottom.
Message message_of(const Refused& refused) {
  const Message file = user_text(refused.file);
  const Message other = user_text(refused.other);
  switch (refused.kind) {
    case Refusal::NONE:
    case Refusal::KINDS_END: break;
    case Refusal::CANNOT_OPEN: return cannot_open(refused.file).message;
    case Refusal::NO_KEY_LINE: return key_line_failure(refused.search, refused.file).message;
    // Needs at least one place in the refusal, since front() of an empty vector is undefined.
    case Refusal::LINE_FAULT: {
      // tembo's words, ended by a line end where the line quoted has none.
      const Place& place = refused.places.front();
      Message message =
          read_failure({refused.file, std::string()}, {refused.fault, false, place.line_number, place.line}).message;
      if (place.line.empty() || place.line.back() != '\n') message += "\n";
      return message;
    }
    case Refusal::NOT_A_KEY_LINE_FILE:
      return "\n" + say(Said::NOT_A_KEY_LINE_FILE, {file, std::string(KEY_LINE_TAG)}) + "\n";
    case Refusal::NOT_A_TEXT: return "\n" + say(Said::NOT_A_TEXT, {file}) + "\n";
    // The places are shown without reasons here, because the sentence above them holds for each
    // one; UNREAD_LINES below gives every line its own.
    case Refusal::TEXT_AFTER_KEY_LINE: return unchanged_line(Said::TEXT_AFTER_KEY_LINE, {file}) + places_of(refused);
    case Refusal::UNREAD_LINES: return unchanged_line(Said::UNREAD_LINES) + places_of(refused, unread_reason);
    case Refusal::UNUSABLE_KEYS: return unusable_keys(refused);
    case Refusal::REPEATED: return unchanged_line(Said::REPEATED) + places_of(refused);
    case Refusal::CONFLICT: return unchanged_line(Said::CONFLICT, {file}) + places_of(refused);
    case Refusal::NO_BASE:
    case Refusal::BASE_DAMAGED:
      return unchanged_line(refused.kind == Refusal::NO_BASE ? Said::NO_BASE : Said::BASE_DAMAGED,
                            {file, user_text(shell_word(refused.other))});
    case Refusal::CHANGED_SINCE_TEXT: return changed_since_text(refused);
    case Refusal::BACKUP_IN_THE_WAY: return "\n" + say(Said::BACKUP_IN_THE_WAY, {file}) + "\n";
    case Refusal::ANOTHER_FILE: return unchanged_line(Said::ANOTHER_FILE, {file, other});
    case Refusal::NOT_A_SETTINGS_FILE: return unchanged_line(Said::NOT_A_SETTINGS_FILE, {file, other});
    case Refusal::LOCK_HELD: return lock_held(refused);
    case Refusal::LEFT_MIDWAY: return left_midway(refused);
    case Refusal::NOT_WRITABLE: return unchanged_line(Said::NOT_WRITABLE, {file});
    case Refusal::HELD: return held_message(refused.file);
    case Refusal::CANNOT_REPLACE: return unchanged_line(Said::CANNOT_REPLACE, {file});
    case Refusal::CANNOT_CREATE: return unchanged_line(Said::CANNOT_CREATE);
    case Refusal::NO_ROOM: return unchanged_line(Said::NO_ROOM, {file, std::to_string(refused.bytes_needed)});
    case Refusal::BACKUP_NOT_MADE: return unchanged_line(Said::BACKUP_NOT_MADE, {file});
    case Refusal::BACKUP_READ_ONLY:
      return unchanged_line(Said::BACKUP_READ_ONLY, {file, user_text(command_to_allow_writing(refused.other))});
    case Refusal::BACKUP_NOT_WRITABLE: return unchanged_line(Said::BACKUP_NOT_WRITABLE, {file});
    case Refusal::CANNOT_WRITE: return unchanged_line(Said::CANNOT_WRITE);
    case Refusal::CHANGED: return unchanged_line(Said::CHANGED, {file});
    case Refusal::NOT_RESTORED: return not_restored(refused);
  }
  return Message();
}

// The count 1 takes the singular, every other count, 0 included, the plural. NOT_WRITTEN leaves
// the switch for the last return, so the function returns a value on every path.
Said count_words(ChangeCount count, bool one) {
  switch (count) {
    case ChangeCount::MADE: return one ? Said::CHANGE_MADE : Said::CHANGES_MADE;
    case ChangeCount::PLANNED: return one ? Said::CHANGE_PLANNED : Said::CHANGES_PLANNED;
    case ChangeCount::NOT_WRITTEN: break;
  }
  return one ? Said::CHANGE_NOT_WRITTEN : Said::CHANGES_NOT_WRITTEN;
}

}  // namespace

// Only a missing key line has a status of its own, which depends on how the search for it ended.
// message_of() makes the same call with the same arguments, so text and status agree.
Failure failure_of(const Refused& refused) {
  const int status = refused.kind == Refusal::NO_KEY_LINE ? key_line_failure(refused.search, refused.file).status
                                                          : STATUS_ERROR;
  return {message_of(refused), status};
}

Message no_change_message(const ApplyFiles& files) {
  return "\n" + say(Said::NO_CHANGE, {user_text(files.settings.shown)}) + "\n";
}

Message change_report(const Applied& applied, ChangeCount count) {
  std::string lines = "\n";
  // `changed` holds operation numbers, which pick the keys before and after from the two tables;
  // the lines keep its order.
  for (int number : applied.changed) lines += change_line(applied.present, applied.wanted, number);
  lines += '\n';
  return lines + say(count_words(count, applied.changed.size() == 1), {std::to_string(applied.changed.size())}) +
         "\n";
}

// Returns an empty message when there was nothing to settle, so the result can be appended without
// a test.
Message settled_message(const ApplyFiles& files, const Applied& applied) {
  if (applied.settled.empty()) return Message();
  Message report = "\n" + say(Said::SETTLED) + "\n";
  for (const LeftFileNamed& left : applied.settled) {
    const Message name = user_text(left.shown);
    switch (left.step) {
      case LeftStep::PUT_BACK_BACKUP:
        report += item(say(Said::PUT_BACK_BACKUP, {name, user_text(files.backup.shown)}));
        break;
      case LeftStep::PUT_BACK_SETTINGS:
        report += item(say(Said::PUT_BACK_SETTINGS, {name, user_text(files.settings.shown)}));
        break;
      case LeftStep::REMOVE_NEW: report += item(say(Said::REMOVED_NEW, {name})); break;
      case LeftStep::REMOVE_SAME: report += item(say(Said::REMOVED_SAME, {name, user_text(left.to_shown)})); break;
      case LeftStep::REMOVE_BLANK: report += item(say(Said::REMOVED_BLANK, {name})); break;
      // The remaining steps share the sentence for a removed part.
      default: report += item(say(Said::REMOVED_PART, {name, user_text(left.to_shown)})); break;
    }
  }
  return report;
}

Message replaced_message(const ApplyFiles& files, const Applied& applied) {
  const Message settings = user_text(files.settings.shown);
  const Message backup = user_text(files.backup.shown);
  // The order is fixed: the changes, what was replaced, then the notes that apply only to some
  // runs, each set off by an empty line. When the file was reached through a link, the link's name
  // is given as well as the file's.
  Message report = change_report(applied, CHANGES_MADE) + "\n" +
                   (files.through_link ? say(Said::REPLACED_THROUGH_LINK, {user_text(files.named.shown), settings, backup})
                                       : say(Said::REPLACED, {settings, backup})) +
                   "\n";
  // `names` counts the settings file's own name too: 3 names are reported as 2 others, and 1 adds
  // nothing.
  if (applied.names > 1) {
    report += "\n" + say(Said::OTHER_NAMES, {settings, std::to_string(applied.names - 1)}) + "\n";
  }
  if (!applied.on_disk) report += "\n" + say(Said::NOT_ON_DISK) + "\n";
  return report + left_over_message(applied);
}

Message left_over_message(const Applied& applied) {
  Message message;
  // The files left over share one heading, while each older backup below gets a sentence of its
  // own.
  if (!applied.left.empty()) {
    message += "\n" + say(Said::LEFT_OVER) + "\n";
    for (const std::string& left : applied.left) message += item(user_text(left));
  }
  // Not offered for deletion: no other file holds it.
  for (const std::string& left : applied.older_backup_left) {
    message += "\n" + say(Said::OLDER_BACKUP_LEFT, {user_text(left)}) + "\n";
  }
  return message;
}

}  // namespace tembo
