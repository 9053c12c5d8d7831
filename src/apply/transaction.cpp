#include "apply/transaction.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "apply/changes.h"
#include "apply/recovery.h"
#include "definition/writer.h"
#include "text/ascii.h"
#include "io/dos_reader.h"
#include "host/file_copy.h"
#include "host/files.h"
#include "host/full_path.h"
#include "host/interrupts.h"
#include "host/leftovers.h"
#include "host/replace.h"
#include "settings/key_line.h"
#include "settings/settings_file.h"

namespace tembo {

namespace {

constexpr int LOCK_POLL_MILLISECONDS = 50;

Refused refusal(Refusal kind, std::string file = std::string(), std::string other = std::string()) {
  Refused refused;
  refused.kind = kind;
  refused.file = std::move(file);
  refused.other = std::move(other);
  return refused;
}

// The files that a run makes beside the settings file: each goes when the
// run ends, unless it has become another file or must stay.
class RunFiles {
 public:
  RunFiles() = default;
  RunFiles(const RunFiles&) = delete;
  RunFiles& operator=(const RunFiles&) = delete;
  // Unlisted once removed, with interrupts held: an interrupt between
  // the two would remove the name again, by then perhaps another run's
  // lock.
  ~RunFiles() { remove_all(); }
  // Removes every file still listed, the latest first: those that are
  // still there after all (the disk failed) are returned.
  std::vector<std::string> remove_all() {
    const HeldInterrupts held;
    std::vector<std::string> left;
    for (auto at = made_.rbegin(); at != made_.rend(); ++at) {
      FileStamp stamp;
      if (!remove_file(*at) && stamp_of_entry(*at, stamp)) left.push_back(*at);
      keep_at_exit(*at);
    }
    made_.clear();
    return left;
  }
  // A new file beside the settings file, its name telling `role`, or -1.
  int create_beside(const std::string& settings, std::string& path, TemporaryRole role) {
    return made_and_listed(path, [&] { return create_file_beside(settings, path, role); });
  }
  // The lock, or -1 with `taken` true when it is held.
  int create_lock(const std::string& lock, bool& taken) {
    return made_and_listed(lock, [&] { return create_new_file(lock, taken); });
  }
  // The file is no longer the run's to remove.
  void keep(const std::string& path) {
    keep_at_exit(path);
    made_.erase(std::remove(made_.begin(), made_.end(), path), made_.end());
  }

 private:
  // The handle of a file that `create` made and that is listed at once, or -1.
  template <typename Create>
  int made_and_listed(const std::string& path, Create create) {
    int handle = -1;
    if (make_listed(path, [&] { return (handle = create()) >= 0; })) made_.push_back(path);
    return handle;
  }
  std::vector<std::string> made_;
};

enum class LockState { TAKEN, FREE, NOT_POSSIBLE };

Refused lock_held(const ApplyFiles& files, const std::string& lock) {
  Refused refused = refusal(Refusal::LOCK_HELD, files.settings.shown);
  refused.lock = lock;
  for (const TemporaryFile& left : temporary_files_beside(files.settings.host)) refused.left_by_run.push_back(left.path);
  return refused;
}

// Whether the bytes of one file are those of another, or begin them.
enum class Holding { NONE, SAME, START };

Holding held_in(const std::string& file, const std::string& other) {
  const int a = open_for_reading(file);
  const int b = a < 0 ? -1 : open_for_reading(other);
  Holding holding = Holding::NONE;
  if (b >= 0) {
    char left[8192];
    char right[sizeof left];
    for (;;) {
      const long got = read_bytes(a, left, sizeof left);
      if (got < 0) break;
      if (got == 0) {
        holding = read_bytes(b, right, 1) == 0 ? Holding::SAME : Holding::START;
        break;
      }
      if (!read_exactly(b, right, static_cast<std::size_t>(got)) ||
          !std::equal(left, left + got, right)) {
        break;
      }
    }
  }
  if (a >= 0) close_file(a);
  if (b >= 0) close_file(b);
  return holding;
}

// True for a file whose every byte is NUL (the copy and the new file that
// a dry run writes to see that they fit), or that cannot be read whole.
bool holds_nothing(const std::string& path) {
  const int handle = open_for_reading(path);
  if (handle < 0) return false;
  char block[8192];
  bool blank = true;
  long got = 0;
  while (blank && (got = read_bytes(handle, block, sizeof block)) > 0) {
    blank = std::all_of(block, block + got, [](char byte) { return byte == '\0'; });
  }
  close_file(handle);
  return blank && got == 0;
}

// The first of name.B01 to name.B99 that no file has and `taken` does not
// hold; empty when there is none.
std::string free_keeping_name(const std::string& settings, const std::vector<LeftFileNamed>& taken) {
  for (int number = 1; number <= 99; ++number) {
    char extension[8];
    std::snprintf(extension, sizeof extension, ".B%02d", number);
    const std::string name = sibling_path(settings, extension);
    FileStamp stamp;
    const bool chosen = std::any_of(taken.begin(), taken.end(),
                                    [&](const LeftFileNamed& left) { return left.to_host == name; });
    if (!chosen && !stamp_of_entry(name, stamp)) return name;
  }
  return std::string();
}

// Under the lock, before anything is read: what a run that ended midway
// left is put back where that is certain, removed where its bytes are in
// the settings file or the backup, and otherwise named, with what to do,
// and nothing is written. What was done goes into `settled`.
Refused settle_left_files(const ApplyFiles& files, std::vector<LeftFileNamed>& settled) {
  const std::vector<TemporaryFile> found = temporary_files_beside(files.settings.host);
  if (found.empty()) return Refused();
  const std::string& settings = files.settings.host;
  const std::string& backup = files.backup.host;
  LeftState state;
  FileStamp stamp;
  state.settings_exists = stamp_of_entry(settings, stamp);
  state.backup_exists = stamp_of_entry(backup, stamp);
  state.backup_in_settings = held_in(backup, settings) != Holding::NONE;
  std::vector<Holding> in_settings;
  for (const TemporaryFile& left : found) {
    LeftFile file;
    file.role = left.role;
    const Holding settings_holds = held_in(left.path, settings);
    const Holding backup_holds = held_in(left.path, backup);
    file.same_as_settings = settings_holds == Holding::SAME;
    file.same_as_backup = backup_holds == Holding::SAME;
    file.part_of_other = settings_holds == Holding::START || backup_holds == Holding::START;
    file.holds_nothing = holds_nothing(left.path);
    in_settings.push_back(settings_holds);
    state.files.push_back(file);
  }
  const std::vector<LeftStep> steps = plan_left_files(state);
  std::vector<LeftFileNamed> named(found.size());
  for (std::size_t at = 0; at < found.size(); ++at) {
    named[at] = {steps[at], shown_name(found[at].path), found[at].path, std::string(), std::string()};
  }
  // Put back first, the settings file before the backup; then removed.
  for (const LeftStep step : {LeftStep::PUT_BACK_SETTINGS, LeftStep::PUT_BACK_BACKUP}) {
    for (LeftFileNamed& left : named) {
      if (left.step != step) continue;
      const ResolvedPath& to = step == LeftStep::PUT_BACK_SETTINGS ? files.settings : files.backup;
      left.to_shown = to.shown;
      left.to_host = to.host;
      if (!move_over(left.host, to.host)) {
        left.step = step == LeftStep::PUT_BACK_SETTINGS ? LeftStep::BELONGS_AS_SETTINGS : LeftStep::BELONGS_AS_BACKUP;
        continue;
      }
      settled.push_back(left);
    }
  }
  for (std::size_t at = 0; at < named.size(); ++at) {
    LeftFileNamed& left = named[at];
    if (left.step != LeftStep::REMOVE_NEW && left.step != LeftStep::REMOVE_SAME && left.step != LeftStep::REMOVE_PART &&
        left.step != LeftStep::REMOVE_BLANK) {
      continue;
    }
    if (left.step == LeftStep::REMOVE_SAME || left.step == LeftStep::REMOVE_PART) {
      left.to_shown = in_settings[at] != Holding::NONE ? files.settings.shown : files.backup.shown;
    }
    // One that cannot be removed stays: its bytes are elsewhere, and the
    // next run tries again.
    if (remove_file(left.host)) settled.push_back(left);
  }
  Refused refused = refusal(Refusal::LEFT_MIDWAY, files.settings.shown, files.backup.shown);
  for (LeftFileNamed& left : named) {
    if (!left_to_user(left.step)) continue;
    if (left.step == LeftStep::BELONGS_AS_SETTINGS || left.step == LeftStep::BELONGS_AS_BACKUP) {
      const ResolvedPath& to = left.step == LeftStep::BELONGS_AS_SETTINGS ? files.settings : files.backup;
      left.to_shown = to.shown;
      left.to_host = to.host;
    } else {
      left.to_host = free_keeping_name(settings, refused.left);
      left.to_shown = left.to_host.empty() ? std::string() : shown_name(left.to_host);
    }
    refused.left.push_back(left);
  }
  return refused.left.empty() ? Refused() : refused;
}

// The run's turn. A real run takes the lock, waiting for a run that holds
// it; a dry run waits as long and takes nothing yet. NOT_POSSIBLE, for
// both, where the lock cannot be made or removed again (its name taken by a
// directory, say): the settings file cannot be replaced there either.
Refused take_turn(const ApplyFiles& files, bool dry_run, RunFiles& made, LockState& state) {
  const std::string lock = lock_path(files.settings.host);
  state = LockState::NOT_POSSIBLE;
  if (!may_replace_entry(lock)) return Refused();
  for (int waited = 0;; waited += LOCK_POLL_MILLISECONDS) {
    bool taken = false;
    if (dry_run) {
      FileStamp stamp;
      taken = stamp_of_entry(lock, stamp);
      if (!taken) {
        state = may_create_beside(files.settings.host) ? LockState::FREE : LockState::NOT_POSSIBLE;
        return Refused();
      }
    } else if (const int handle = made.create_lock(lock, taken); handle >= 0) {
      close_file(handle);
      state = LockState::TAKEN;
      return Refused();
    } else if (!taken) {
      return Refused();
    }
    if (waited >= LOCK_WAIT_MILLISECONDS) return lock_held(files, lock);
    pause_milliseconds(LOCK_POLL_MILLISECONDS);
  }
}

// How often the two looks at a file that another program replaced between
// them are made again.
constexpr int LOOKS_AGAIN = 20;

// The full path is made by name, so "link/.." is the directory that holds
// the link; the system takes it to the link's parent instead. The file
// that tembo-apply reads or writes must be the one that the user named.
// The two names are looked at a moment apart: where the file was replaced
// meanwhile (another run's replacement, the resolved name leading to
// another file after the look than before it), they are looked at again
// once that run is done, `own_lock` saying whether this run holds the lock
// itself. Only two files that stay apart are another file.
Refused another_file(const std::string& typed, const ResolvedPath& resolved, const std::string& settings_host,
                     bool own_lock) {
  if (typed.empty()) return Refused();
  for (int look = 0;; ++look) {
    FileStamp found;
    FileStamp named;
    FileStamp after;
    if (!stamp_of_file(resolved.host, found)) return Refused();
    if (stamp_of_file(typed, named) && same_file(named, found)) return Refused();
    const bool replaced = !stamp_of_file(resolved.host, after) || !same_file(found, after);
    if (!replaced || look == LOOKS_AGAIN) return refusal(Refusal::ANOTHER_FILE, typed, resolved.shown);
    if (!own_lock) wait_while_locked(settings_host);
    pause_milliseconds(LOCK_POLL_MILLISECONDS);
  }
}

// The backup must never take the place of the file it backs up, nor of the
// file the keys come from: compared as the file system names files (without
// case where it folds case) and as files (a link, another spelling).
Refused backup_in_the_way(const ApplyFiles& files) {
  FileStamp backup_file;
  const bool exists = stamp_of_entry(files.backup.host, backup_file);
  for (const ResolvedPath* file : {&files.settings, &files.keys}) {
    FileStamp stamp;
    if (upper_case_names(files.backup.host) == upper_case_names(file->host) ||
        (exists && stamp_of_file(file->host, stamp) && same_file(stamp, backup_file))) {
      return refusal(Refusal::BACKUP_IN_THE_WAY, file->shown);
    }
  }
  return Refused();
}

// The settings file's key line, and the stamp of the file it was read from.
struct SettingsScan {
  KeyLinePlace key_line;
  FileStamp stamp;
};

// The settings file could not be opened or read: another program holds it
// (Windows' sharing), whenever in the run that comes, or it cannot be read.
Refused cannot_open_settings(const ResolvedPath& settings) {
  return refusal(is_held_by_another_program(settings.host) ? Refusal::HELD : Refusal::CANNOT_OPEN, settings.shown);
}

Refused scan_settings(const ResolvedPath& settings, SettingsScan& scan) {
  DosTextReader reader;
  if (!reader.open(settings.host) || !stamp_of_open_file(reader.handle(), scan.stamp)) {
    return cannot_open_settings(settings);
  }
  const KeyLineSearch search = search_key_line(reader, scan.key_line);
  if (search == KeyLineSearch::CANNOT_OPEN) return cannot_open_settings(settings);
  if (search != KeyLineSearch::FOUND) {
    Refused refused = refusal(Refusal::NO_KEY_LINE, settings.shown);
    refused.search = search;
    return refused;
  }
  return Refused();
}

// The first line of a key-line file, such as tembo writes from a definition
// file: it must be a key line, ended by a line end or the end of the file.
Refused read_new_key_line(const ResolvedPath& file, std::string& key_line) {
  DosTextReader reader;
  if (!reader.open(file.host, TextForm::BY_MARK)) return refusal(Refusal::CANNOT_OPEN, file.shown);
  // One byte more than a key line and its line end, to see a longer line.
  std::string_view line;
  bool ended = false;
  if (reader.next_piece(KEY_LINE_BYTES + 2, line) && line.back() == '\n') {
    line.remove_suffix(1);
    ended = true;
  }
  std::string_view rest;
  if (!is_key_line(line) || (!ended && reader.next_piece(2, rest)) || reader.failed()) {
    return refusal(Refusal::NOT_A_KEY_LINE_FILE, file.shown);
  }
  key_line = line;
  // Nothing the user wrote after it is passed over: only empty lines may
  // follow, and a Ctrl-Z at the end.
  long long line_number = 1;
  while (reader.next_piece(DEFINITION_PIECE_BYTES, rest)) {
    ++line_number;
    if (rest != "\n") {
      Refused refused = refusal(Refusal::TEXT_AFTER_KEY_LINE, file.shown);
      refused.places.push_back({line_number, std::string(rest)});
      return refused;
    }
  }
  if (reader.failed()) return refusal(Refusal::CANNOT_OPEN, file.shown);
  if (reader.text_after_ctrl_z()) {
    Refused refused = refusal(Refusal::TEXT_AFTER_KEY_LINE, file.shown);
    refused.places.push_back({line_number + 1, std::string()});
    return refused;
  }
  return Refused();
}

// A key-line file is told by its content, whatever its name: its first
// line begins with the key line's tag. Any other file is a definition text
// (MYKEYS.DEF.txt as Notepad names it, a kept MYKEYS.D01).
bool is_key_line_file(const ResolvedPath& file) {
  DosTextReader reader;
  std::string_view start;
  return reader.open(file.host, TextForm::BY_MARK) && reader.next_piece(KEY_LINE_TAG.size(), start) &&
         start == KEY_LINE_TAG;
}

// The keys that the second file asks for, and, for a key-line file, its key
// line as given.
struct WantedKeys {
  KeyTable table{};
  std::string key_line;
  StrictReading reading;
  bool text = false;  // a definition text, not a key-line file
};

Refused text_refusal(const ResolvedPath& file, const StrictReading& reading) {
  if (!reading.unread.empty()) {
    Refused refused = refusal(Refusal::UNREAD_LINES, file.shown);
    for (const UnreadLine& line : reading.unread) refused.places.push_back({line.line_number, line.line, line.why, line.character});
    return refused;
  }
  if (!reading.repeated.empty()) {
    Refused refused = refusal(Refusal::REPEATED, file.shown);
    for (const RepeatedLine& line : reading.repeated) {
      refused.places.push_back({line.earlier, line.earlier_line});
      refused.places.push_back({line.line_number, line.line});
    }
    return refused;
  }
  return Refused();
}

// Reads the new keys, and plans them onto `present`.
Refused read_wanted(const ApplyRequest& request, const KeyTable& present, WantedKeys& wanted) {
  const ResolvedPath& file = request.files.keys;
  if (is_key_line_file(file)) {
    if (Refused refused = read_new_key_line(file, wanted.key_line)) return refused;
    wanted.table = decode_key_line(wanted.key_line);
    return Refused();
  }
  wanted.text = true;
  StrictReading& reading = wanted.reading;
  // The text's own lines are read against the keys it was written with.
  const KeyTable& written = request.given ? *request.given : present;
  reading.present = &written;
  KeyTable read{};
  if (const ReadFault fault = read_definition_file(file, read, &reading); fault.failed()) {
    if (fault.unreadable) return refusal(Refusal::CANNOT_OPEN, file.shown);
    Refused refused = refusal(Refusal::LINE_FAULT, file.shown);
    refused.fault = fault.fault;
    refused.places.push_back({fault.line_number, fault.line});
    return refused;
  }
  if (Refused refused = text_refusal(file, reading)) return refused;
  // An operation that the text does not name keeps its keys; in an edit,
  // so does one whose line the user left as it was given.
  NamedSlots named{};
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    const bool as_given = read[number] == written[number] && !(request.opened && read[number] != (*request.opened)[number]);
    named[number] = reading.sources[number].line_number != 0 && !(request.given && as_given);
  }
  wanted.table = merge_keys(present, read, named);
  if (!request.given) return Refused();
  // What the user changed and another program changed too, otherwise: the
  // keys now, then the user's.
  Refused conflict = refusal(Refusal::CONFLICT, request.files.settings.shown);
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    if (named[number] && !(present[number] == written[number]) && !(present[number] == read[number])) {
      conflict.places.push_back({0, change_line(present, read, number)});
    }
  }
  return conflict.places.empty() ? Refused() : conflict;
}

// Keys that cannot be pressed, named by the lines of a text or the
// operations of a key-line file.
Refused unusable_keys(const ResolvedPath& file, const KeyTable& present, const WantedKeys& wanted) {
  const std::vector<int> refused_numbers = refused_operations(present, wanted.table);
  if (refused_numbers.empty()) return Refused();
  Refused refused = refusal(Refusal::UNUSABLE_KEYS, file.shown);
  for (int number : refused_numbers) {
    const auto [first, second] = refused_key_faults(present, wanted.table, number);
    if (wanted.text) {
      const DefinitionSource& source = wanted.reading.sources[number];
      refused.places.push_back({source.line_number, source.line, Unread::NONE, 0, first, second});
    } else {
      refused.places.push_back({0, std::string(), Unread::NONE, 0, first, second, number, wanted.table[number]});
    }
  }
  // In the order of the text; a line names one operation.
  std::stable_sort(refused.places.begin(), refused.places.end(),
                   [](const Place& a, const Place& b) { return a.line_number < b.line_number; });
  return refused;
}

// A whole text that tembo wrote at another last write of the settings
// file than its last write now: its lines may undo what was written since.
// Whatever file its header names: a path may be spelt otherwise (a link, a
// share, the other host's drive, another code page), and one settings
// file's text applied to another is the rarer case, which deleting the
// header line allows. Every header in the text counts: a fresh one pasted
// above an older text hides nothing.
Refused older_header(const ApplyFiles& files, const std::vector<DefinitionHeader>& headers, bool kept_by_edit) {
  const std::string now = file_timestamp_text(files.settings.host);
  for (const DefinitionHeader& header : headers) {
    if (header.timestamp == now) continue;
    Refused refused = refusal(Refusal::CHANGED_SINCE_TEXT, files.keys.shown, files.settings.shown);
    refused.header_path = header.path;
    refused.header_time = header.timestamp;
    refused.file_time = now;
    refused.kept_by_edit = kept_by_edit;
    return refused;
  }
  return Refused();
}

Refused written_since(const ApplyRequest& request, const WantedKeys& wanted) {
  if (request.given || !wanted.text) return Refused();
  return older_header(request.files, wanted.reading.headers, wanted.reading.base_record);
}

// The copy, the new file and, where there is an older backup, a moment's
// name for it: made as a real run makes them, beside the lock, all at once.
Refused make_run_names(const ApplyFiles& files, bool has_older, std::int64_t size, RunFiles& tried) {
  constexpr TemporaryRole ROLES[] = {TemporaryRole::COPY, TemporaryRole::NEW, TemporaryRole::OLDER_BACKUP};
  // The copy and the new file are as large as the settings file: written
  // so, as a disk that cannot tell its free space (fusefat) shows its room
  // only then.
  const std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)), '\0');
  for (int made = 0; made < (has_older ? 3 : 2); ++made) {
    std::string path;
    const int handle = tried.create_beside(files.settings.host, path, ROLES[made]);
    if (handle < 0) {
      return made < 2 ? refusal(Refusal::CANNOT_CREATE) : refusal(Refusal::BACKUP_NOT_MADE, files.backup.shown);
    }
    const bool written = made == 2 || write_all(handle, bytes.data(), bytes.size());
    close_file(handle);
    if (!written) return refusal(Refusal::CANNOT_WRITE);
  }
  return Refused();
}

// The checks of what a replacement needs, the same for a dry run, which
// writes nothing of the settings file or its backup. Only making a name
// tells whether a directory has room for it (a FAT root directory holds a
// fixed number of entries, and a long name takes several) and whether the
// disk takes it at all (fusefat makes no Japanese name): a dry run makes
// the names that the real run makes at once, the lock first, taken as a
// real run takes it, so that another run sees them only as a run's; they
// go again with the run's other files. `tried`: a dry run's files.
Refused check_replaceable(const ApplyFiles& files, LockState lock, std::int64_t size, RunFiles* tried) {
  const ResolvedPath& settings = files.settings;
  const ResolvedPath& backup = files.backup;
  if (!may_write_file(settings.host)) return refusal(Refusal::NOT_WRITABLE, settings.shown);
  for (const ResolvedPath* file : {&settings, &backup}) {
    if (is_held_by_another_program(file->host)) return refusal(Refusal::HELD, file->shown);
  }
  if (!may_replace_entry(settings.host)) return refusal(Refusal::CANNOT_REPLACE, settings.shown);
  FileStamp older;
  const bool has_older = stamp_of_entry(backup.host, older);
  // The copy, the new file, a moment's name for an older backup where
  // there is one, and the lock where a dry run has not taken it.
  const int files_made = 2 + (has_older ? 1 : 0) + (lock == LockState::TAKEN ? 0 : 1);
  if (!may_create_beside(settings.host, files_made)) return refusal(Refusal::CANNOT_CREATE);
  if (tried && lock == LockState::FREE) {
    if (Refused why = take_turn(files, false, *tried, lock)) return why;
  }
  if (lock == LockState::NOT_POSSIBLE) return refusal(Refusal::CANNOT_CREATE);
  if (!may_replace_entry(backup.host)) return refusal(Refusal::BACKUP_NOT_MADE, backup.shown);
  // An older backup that the user made read-only is theirs to keep.
  if (has_older && (is_marked_read_only(backup.host) || !may_write_file(backup.host))) {
    // One that another user owns: no chmod of the user's makes it writable.
    if (is_marked_read_only(backup.host) && may_change_mode(backup.host)) {
      return refusal(Refusal::BACKUP_READ_ONLY, backup.shown, backup.host);
    }
    return refusal(Refusal::BACKUP_NOT_WRITABLE, backup.shown);
  }
  // The copy and the new file, each as large as the settings file.
  if (const std::uint64_t needed = space_needed_beside(settings.host, static_cast<std::uint64_t>(size), 2);
      needed != 0) {
    Refused refused = refusal(Refusal::NO_ROOM, settings.shown);
    refused.bytes_needed = needed;
    return refused;
  }
  return tried ? make_run_names(files, has_older, size, *tried) : Refused();
}

// The copy's bytes, with `new_line` over the key line at `offset`.
bool write_replaced(const std::string& copy, std::uint64_t offset, const std::string& new_line, int to) {
  const int from = open_for_reading(copy);
  if (from < 0) return false;
  char skipped[KEY_LINE_BYTES];
  const bool written =
      copy_file_bytes(from, to, static_cast<std::int64_t>(offset)) == CopyResult::DONE &&
      write_all(to, new_line.data(), new_line.size()) &&
      read_exactly(from, skipped, sizeof skipped) &&
      copy_file_bytes(from, to, -1) == CopyResult::DONE;
  close_file(from);
  return written;
}

// The settings file copied beside it and flushed; refused unless the copy
// holds the key line that the scan read, where it read it.
Refused copy_settings(const ResolvedPath& settings, const SettingsScan& scan, RunFiles& made, std::string& copy) {
  const int from = open_for_reading(settings.host);
  if (from < 0) return cannot_open_settings(settings);
  const int to = made.create_beside(settings.host, copy, TemporaryRole::COPY);
  if (to < 0) {
    close_file(from);
    return refusal(Refusal::CANNOT_CREATE);
  }
  const CopyResult copied = copy_file_bytes(from, to, -1);
  close_file(from);
  const bool kept = copied == CopyResult::DONE && flush_file_to_disk(to);
  close_file(to);
  if (copied == CopyResult::READ_FAILED) return cannot_open_settings(settings);
  if (!kept) return refusal(Refusal::CANNOT_WRITE);
  KeyLinePlace place;
  if (search_key_line(copy, place) != KeyLineSearch::FOUND || place.offset != scan.key_line.offset ||
      place.line != scan.key_line.line) {
    return refusal(Refusal::CHANGED, settings.shown);
  }
  return Refused();
}

// Right before the replacement: the settings file must hold, byte for byte,
// what the copy holds. Its stamp alone cannot tell: a clock of 2-second
// steps hides a write of the same size.
Refused compare_with_copy(const ResolvedPath& settings, const std::string& copy) {
  const int now = open_for_reading(settings.host);
  if (now < 0) return cannot_open_settings(settings);
  const int read = open_for_reading(copy);
  const CompareResult same = read < 0 ? CompareResult::READ_FAILED : compare_file_bytes(now, read);
  close_file(now);
  if (read >= 0) close_file(read);
  if (same == CompareResult::READ_FAILED) return cannot_open_settings(settings);
  if (same == CompareResult::DIFFERENT) return refusal(Refusal::CHANGED, settings.shown);
  return Refused();
}

Refused replace_key_line(const ApplyFiles& files, const SettingsScan& scan, const std::string& new_line,
                         RunFiles& made, Applied& applied) {
  const ResolvedPath& settings = files.settings;
  std::string copy;
  if (Refused refused = copy_settings(settings, scan, made, copy)) return refused;
  std::string temporary;
  const int to = made.create_beside(settings.host, temporary, TemporaryRole::NEW);
  if (to < 0) return refusal(Refusal::CANNOT_CREATE);
  const bool written = write_replaced(copy, scan.key_line.offset, new_line, to) && flush_file_to_disk(to);
  close_file(to);
  if (!written) return refusal(Refusal::CANNOT_WRITE);

  // From the last look at the settings file on, the run ends as what it
  // did decides, whatever the user presses.
  defer_interrupts();
  if (Refused refused = compare_with_copy(settings, copy)) return refused;
  std::string moved_aside;
  std::vector<TemporaryFile> left_over;
  const ReplaceFailure result =
      replace_keeping_backup(settings.host, temporary, copy, files.backup.host, moved_aside, left_over);
  // The older backup is no file's copy; the rest are. A replacement that
  // failed may leave it too, under its waiting name.
  for (const TemporaryFile& file : left_over) {
    (file.role == TemporaryRole::OLDER_BACKUP ? applied.older_backup_left : applied.left).push_back(file.path);
  }
  switch (result) {
    case ReplaceFailure::NONE:
    case ReplaceFailure::NAMES_NOT_FLUSHED:
      // The new file has the settings file's name now. The copy is the
      // backup, or gone; where the host could not remove it, the end of
      // the run tries again, and names it if it stays.
      made.keep(temporary);
      applied.on_disk = result == ReplaceFailure::NONE;
      return Refused();
    case ReplaceFailure::BACKUP: return refusal(Refusal::BACKUP_NOT_MADE, files.backup.shown);
    case ReplaceFailure::REPLACE: return refusal(Refusal::CANNOT_REPLACE, settings.shown);
    case ReplaceFailure::NOT_RESTORED: {
      // Nothing is removed: every copy of either content stays where it is.
      made.keep(copy);
      made.keep(temporary);
      Refused refused = refusal(Refusal::NOT_RESTORED, settings.shown, files.backup.shown);
      refused.moved_aside = moved_aside == files.backup.host ? std::string() : shown_name(moved_aside);
      refused.temporary = shown_name(temporary);
      return refused;
    }
  }
  return Refused();
}

}  // namespace

std::string sibling_path(std::string_view settings_path, std::string_view extension) {
  const std::string_view own = path_extension(settings_path);
  std::string path(settings_path.substr(0, settings_path.size() - own.size()));
  for (std::size_t i = 0; i < extension.size(); ++i) {
    const bool small = i < own.size() && is_ascii_lower(own[i]);
    path += small ? ascii_lower(extension[i]) : ascii_upper(extension[i]);
  }
  return path;
}

std::string backup_path(std::string_view settings_path) { return sibling_path(settings_path, ".BAK"); }

std::string lock_path(const std::string& settings_host) {
  return sibling_path(long_name_path(settings_host), ".LCK");
}

void wait_while_locked(const std::string& settings_host) {
  const std::string lock = lock_path(settings_host);
  FileStamp stamp;
  for (int waited = 0; waited < LOCK_WAIT_MILLISECONDS && stamp_of_entry(lock, stamp);
       waited += LOCK_POLL_MILLISECONDS) {
    pause_milliseconds(LOCK_POLL_MILLISECONDS);
  }
}

Refused settings_files(const std::string& typed, const ResolvedPath& named, ApplyFiles& files) {
  files.typed_settings = typed;
  files.named = named;
  files.settings = named;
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
  if (!has_settings_extension(files.settings.host)) {
    return refusal(Refusal::NOT_A_SETTINGS_FILE, files.named.shown, files.settings.shown);
  }
  const std::string backup = backup_path(files.settings.host);
  files.backup = ResolvedPath{shown_name(backup), backup};
  return Refused();
}

namespace {

// The start of every run: its turn, then, as no other run changes them,
// the files as named and the settings file's key line.
Refused begin_run(const ApplyFiles& files, bool dry_run, RunFiles& made, LockState& lock, SettingsScan& scan,
                  std::vector<LeftFileNamed>& settled) {
  if (Refused why = take_turn(files, dry_run, made, lock)) return why;
  // A dry run, which holds the lock only for a moment as it checks,
  // leaves them as they are.
  if (!dry_run && lock == LockState::TAKEN) {
    if (Refused why = settle_left_files(files, settled)) return why;
  }
  const bool own_lock = lock == LockState::TAKEN;
  if (Refused why = another_file(files.typed_settings, files.named, files.settings.host, own_lock)) return why;
  if (Refused why = another_file(files.typed_keys, files.keys, files.settings.host, own_lock)) return why;
  if (Refused why = backup_in_the_way(files)) return why;
  return scan_settings(files.settings, scan);
}

}  // namespace

ApplyOutcome apply_keys(const ApplyRequest& request) {
  const ApplyFiles& files = request.files;
  ApplyOutcome outcome;
  Applied& applied = outcome.applied;
  RunFiles made;
  const auto refused = [&](Refused why) {
    outcome.refused = std::move(why);
    return outcome;
  };
  // The run's own files go as it ends; those that cannot are named.
  const auto done = [&] {
    for (const std::string& left : made.remove_all()) applied.left.push_back(left);
    for (std::string& left : applied.left) left = shown_name(left);
    for (std::string& left : applied.older_backup_left) left = shown_name(left);
    return outcome;
  };
  LockState lock = LockState::NOT_POSSIBLE;
  SettingsScan scan;
  if (Refused why = begin_run(files, request.dry_run, made, lock, scan, applied.settled)) return refused(why);
  applied.present = decode_key_line(scan.key_line.line);
  applied.names = scan.stamp.names;
  WantedKeys wanted;
  if (Refused why = read_wanted(request, applied.present, wanted)) return refused(why);
  applied.wanted = wanted.table;
  if (Refused why = unusable_keys(files.keys, applied.present, wanted)) return refused(why);
  applied.changed = changed_operations(applied.present, applied.wanted);
  if (applied.changed.empty()) return done();
  if (Refused why = written_since(request, wanted)) return refused(why);
  if (Refused why = check_replaceable(files, lock, scan.stamp.size, request.dry_run ? &made : nullptr)) {
    return refused(why);
  }
  if (request.dry_run) return done();
  const std::string new_line =
      rewrite_changed_keys(scan.key_line.line, applied.present, applied.wanted, wanted.key_line);
  if (Refused why = replace_key_line(files, scan, new_line, made, applied)) return refused(why);
  return done();
}

bool text_keys(const ResolvedPath& file, const KeyTable& written, KeyTable& keys) {
  StrictReading reading;
  reading.present = &written;
  KeyTable read{};
  if (read_definition_file(file, read, &reading).failed()) return false;
  for (int number = 1; number <= FUNCTION_COUNT; ++number) {
    keys[number] = reading.sources[number].line_number != 0 ? read[number] : written[number];
  }
  return true;
}

Refused check_settings_file(const ApplyFiles& files, KeyTable& present, std::vector<std::string>& left) {
  RunFiles made;
  LockState lock = LockState::NOT_POSSIBLE;
  SettingsScan scan;
  std::vector<LeftFileNamed> settled;
  Refused why = begin_run(files, true, made, lock, scan, settled);
  if (!why) {
    present = decode_key_line(scan.key_line.line);
    why = check_replaceable(files, lock, scan.stamp.size, &made);
  }
  for (const std::string& name : made.remove_all()) left.push_back(shown_name(name));
  return why;
}

Refused check_kept_text(const ApplyFiles& files) {
  if (is_key_line_file(files.keys)) return refusal(Refusal::NOT_A_TEXT, files.keys.shown);
  return Refused();
}

}  // namespace tembo
