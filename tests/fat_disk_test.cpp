// End-to-end: tembo-apply on the disks that settings files often live on,
// exFAT and FAT, each a small image file mounted through FUSE (exfat-fuse,
// fusefat). Such a disk gives every file one mode (FAT refuses chmod with
// ENOSYS), makes no hard links (EPERM), keeps modification times in whole
// seconds (exFAT) or two seconds (FAT, where a write leaves the time as it
// was), has a change time that is the modification time, and numbers a
// file's inode only while the kernel remembers the file. Only root mounts
// them; CI's unprivileged pass leaves these out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace e2e {
namespace {

// FLOPPY: FAT12 on a 1.44 MB floppy image, whose root directory holds 224
// entries.
enum class Kind { ORDINARY, EXFAT, FAT, FLOPPY };

const char* name_of(Kind kind) {
  switch (kind) {
    case Kind::ORDINARY: return "ordinary";
    case Kind::EXFAT: return "exFAT";
    case Kind::FAT: return "FAT";
    case Kind::FLOPPY: return "floppy";
  }
  return "";
}

// Why FAT-family disks cannot be mounted here; empty when they can.
std::string disks_missing() {
  if (windows_host()) return "mounts disks for the Linux build";
  if (geteuid() != 0) return "only root mounts disk images";
  if (access("/dev/fuse", R_OK | W_OK) != 0) return "needs /dev/fuse";
  if (access("/dev/loop-control", R_OK | W_OK) != 0) return "needs loop devices";
  for (const char* tool : {"mkfs.exfat", "mount.exfat-fuse", "mkfs.fat", "fusefat", "fusermount", "losetup"}) {
    if (std::system(("command -v " + std::string(tool) + " > /dev/null").c_str()) != 0) {
      return missing_tool(std::string("needs ") + tool + " (exfatprogs, exfat-fuse, dosfstools, fusefat, fuse)");
    }
  }
  return "";
}

bool mounted(const std::string& path) {
  struct statfs disk;
  return statfs(path.c_str(), &disk) == 0 && disk.f_type == 0x65735546;  // FUSE
}

bool ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid != 0;
}

// Files that mtools puts on a FAT image before it is mounted, by name (in
// UTF-8) and bytes: fusefat makes no name outside ASCII.
using ImageFiles = std::vector<std::pair<std::string, std::string>>;

// A new directory in `scratch`, named after the kind: for exFAT and FAT
// an 8 MB image beside it (a floppy's for FLOPPY), formatted and mounted
// there, its driver a child of the test in the foreground; unmounted and
// ended at the end, and its loop device freed.
class Disk {
 public:
  Disk(Kind kind, const std::string& scratch, const ImageFiles& on_image = {})
      : path_(scratch + "/" + name_of(kind)) {
    std::filesystem::create_directory(path_);
    if (kind == Kind::ORDINARY) return;
    const std::string image = path_ + ".img";
    std::ofstream(image, std::ios::trunc).close();
    std::filesystem::resize_file(image, kind == Kind::FLOPPY ? 1474560 : 8 << 20);
    const Result made = run_program(kind == Kind::EXFAT    ? std::vector<std::string>{"mkfs.exfat", image}
                                    : kind == Kind::FLOPPY ? std::vector<std::string>{"mkfs.fat", "-F", "12", image}
                                                           : std::vector<std::string>{"mkfs.fat", image},
                                    scratch);
    if (made.status != 0) {
      error_ = "mkfs: " + made.output + made.error;
      return;
    }
    for (const auto& [name, bytes] : on_image) {
      const std::string source = scratch + "/on-image";
      std::ofstream(source, std::ios::binary | std::ios::trunc) << bytes;
      const Result copied = run_program({"mcopy", "-i", image, source, "::" + name}, scratch,
                                        {.environment = {"LC_ALL=C.UTF-8"}});
      if (copied.status != 0) {
        error_ = "mcopy: " + copied.output + copied.error;
        return;
      }
    }
    std::vector<std::string> driver;
    if (kind == Kind::EXFAT) {
      // Run by root, exfat-fuse mounts a block device only; -d keeps it in
      // the foreground (and has it log each request).
      const Result loop = run_program({"losetup", "--find", "--show", image}, scratch);
      device_ = loop.output.substr(0, loop.output.find('\n'));
      if (loop.status != 0 || device_.empty()) {
        error_ = "losetup: " + loop.error;
        return;
      }
      driver = {"mount.exfat-fuse", "-d", device_, path_};
    } else {
      // fusefat mounts read-only without rw+.
      driver = {"fusefat", "-f", "-o", "rw+", image, path_};
    }
    driver_ = start_program(driver, scratch);
    if (!wait_until([&] { return mounted(path_) || ended(driver_.pid); }) || !mounted(path_)) {
      error_ = "not mounted by " + driver[0];
    }
  }

  ~Disk() {
    if (driver_.pid > 0) {
      // Unmounted, the driver ends; one that does not is ended by its id.
      run_program({"fusermount", "-u", path_}, "/");
      for (const int signal_number : {SIGTERM, SIGKILL}) {
        if (wait_until([&] { return ended(driver_.pid); })) break;
        kill(driver_.pid, signal_number);
      }
      const Result driver = finish_run(driver_);
      if (mounted(path_)) run_program({"umount", "-l", path_}, "/");
      if (!error_.empty()) ADD_FAILURE() << error_ << ":\n" << driver.output << driver.error;
    }
    if (!device_.empty()) run_program({"losetup", "-d", device_}, "/");
  }
  Disk(const Disk&) = delete;
  Disk& operator=(const Disk&) = delete;

  const std::string& path() const { return path_; }
  // Empty when the disk is there to use.
  const std::string& error() const { return error_; }

  std::string file(const std::string& name) const { return read_file(path_ + "/" + name); }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path_ + "/" + name, std::ios::binary | std::ios::trunc) << bytes;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Fills the directory with files whose names are long names of one
  // entry and the short name's (two entries each, as fusefat gives every
  // name) until it takes no more, then removes `left_free` of them again;
  // false when it never filled.
  bool fill_leaving(int left_free) const {
    int made = 0;
    const auto filler = [&](int number) { return path_ + "/fill." + std::to_string(1000 + number) + ".txt"; };
    for (int fd; made < 1000 && (fd = open(filler(made).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644)) >= 0; ++made) {
      close(fd);
    }
    for (int number = 0; number < left_free && number < made; ++number) unlink(filler(number).c_str());
    return made < 1000 && made >= left_free;
  }
  // Fills the disk's free space with one file, then gives `left_free`
  // bytes back; false when it never filled.
  bool fill_space_leaving(off_t left_free) const {
    const int fd = open((path_ + "/SPACE.BIN").c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    off_t size = 0;
    for (const std::size_t block : {std::size_t{65536}, std::size_t{512}}) {
      const std::string zeros(block, '\0');
      for (ssize_t wrote; (wrote = ::write(fd, zeros.data(), zeros.size())) > 0;) size += wrote;
    }
    const bool given_back = size > left_free && ftruncate(fd, size - left_free) == 0 && fsync(fd) == 0;
    close(fd);
    return given_back;
  }
  int temporary_files() const {
    const std::vector<std::string> all = names();
    return static_cast<int>(std::count_if(all.begin(), all.end(), [](const std::string& name) {
      return name.rfind(".tembo-", 0) == 0 || name.rfind(".tbnew-", 0) == 0 || name.rfind(".tbbak-", 0) == 0;
    }));
  }

 private:
  std::string path_, device_, error_;
  StartedRun driver_;
};

// A settings file whose operation 40 (key-line position 0) has `group`,
// lines around its key line; KEY.TXT takes ^H [BS] there to ^Q [BS].
std::string settings_with(const std::string& group, const std::string& last = "B=2") {
  return cp932("[ATOK9]\r\n辞書１=ATOK9.DIC\r\nA=1\r\n") + key_line({{0, group}}) + "\r\n" + last + "\r\n";
}
const std::string BEFORE = settings_with("10080108");
const std::string AFTER = settings_with("10110108");
const std::string KEY_TXT = key_line({{0, "10110108"}}) + "\r\n";
const std::vector<std::string> ARGUMENTS = {"MYKEYS.SET", "KEY.TXT"};

// A run that replaced the settings file: the new key, the old bytes as
// the backup, nothing else left.
void expect_replaced(const Disk& disk, const Result& result) {
    EXPECT_EQ(result.status, 0) << said_text(result.error);
    EXPECT_TRUE(disk.file("MYKEYS.SET") == AFTER);
    EXPECT_TRUE(disk.file("MYKEYS.BAK") == BEFORE);
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"KEY.TXT", "MYKEYS.BAK", "MYKEYS.SET"}));
}

enum class Program { DRY_RUN, EDIT, APPLY };

const char* name_of(Program program) {
  switch (program) {
    case Program::DRY_RUN: return "tembo-apply -n";
    case Program::EDIT: return "tembo-edit";
    case Program::APPLY: return "tembo-apply";
  }
  return "";
}

class FatDiskAsRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = disks_missing(); !why.empty()) GTEST_SKIP() << why;
  }

  // tembo-apply, held under strace as it flushes its new file (the second
  // fsync: the copy of the settings file and the new file both exist), and
  // `meanwhile` done then; false when the run was not seen there.
  bool hold_while(const Disk& disk, Result& result, const std::function<void()>& meanwhile) const {
    StartedRun run = start_program(apply_under_strace("fsync:delay_enter=2000000:when=2", ARGUMENTS),
                                   disk.path(), UNDER_STRACE);
    const auto over = [&] { return ended(run.pid); };
    pid_t program = 0;
    const bool held = wait_until([&] { return disk.temporary_files() == 2 || over(); }) && !over() &&
                      (program = traced_process(run.pid)) > 0 &&
                      wait_until([&] { return in_system_call(program, SYS_fsync) || over(); }) && !over();
    if (held) meanwhile();
    result = finish_run(run);
    return held;
  }

  // tembo-apply -n, tembo-edit -y, or tembo-apply, on `settings` and
  // KEY.TXT in `disk`. tembo-edit's stand-in editor makes KEY.TXT's change
  // and notes in `opened` that it was opened.
  Result run_on(const Disk& disk, Program program, const std::string& settings, bool& opened) const {
    const std::string note = scratch.path() + "/opened";
    std::filesystem::remove(note);
    Result result;
    if (program == Program::EDIT) {
      std::filesystem::create_directories(scratch.path() + "/tmp");
      const std::string editor = scratch.write(
          "editor", "#!/bin/sh\nfor f; do :; done\ntouch " + note + "\nsed -i 's/^ 40:\t^H/ 40:\t^Q/' \"$f\"\n");
      std::filesystem::permissions(editor, std::filesystem::perms::owner_all);
      result = run_tembo_edit({"-y", settings}, disk.path(),
                              {.environment = {"EDITOR=" + editor, "TMPDIR=" + scratch.path() + "/tmp"}});
    } else {
      std::vector<std::string> arguments = {settings, "KEY.TXT"};
      if (program == Program::DRY_RUN) arguments.insert(arguments.begin(), "-n");
      result = run_tembo_apply(arguments, disk.path());
    }
    opened = std::filesystem::exists(note);
    return result;
  }

  ScratchDirectory scratch;
};


TEST_F(FatDiskAsRoot, ApplyReplacesTheKeyLineAndKeepsABackup) {
  const auto apply_on = [&](Kind kind) {
    Disk disk(kind, scratch.path());
    ASSERT_EQ(disk.error(), "");
    disk.write("MYKEYS.SET", BEFORE);
    disk.write("KEY.TXT", KEY_TXT);
    const Result result = run_tembo_apply(ARGUMENTS, disk.path());
    expect_replaced(disk, result);
  };
  for (const Kind kind : {Kind::EXFAT, Kind::FAT}) {
    SCOPED_TRACE(name_of(kind));
    apply_on(kind);
  }
}

// Another program rewrites the settings file in place while tembo-apply
// runs, to bytes of the same size, and sets its times back as they were:
// within one tick of these disks' clocks nothing else would show the
// change, for their change time is the modification time.
TEST_F(FatDiskAsRoot, SameSizeChangeInTheSameClockTickIsNotThrownAway) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  const std::string edited = settings_with("10080108", "B=3");
  const auto change_on = [&](Kind kind) {
    Disk disk(kind, scratch.path());
    ASSERT_EQ(disk.error(), "");
    disk.write("MYKEYS.SET", BEFORE);
    disk.write("KEY.TXT", KEY_TXT);
    const std::string settings = disk.path() + "/MYKEYS.SET";
    struct stat as_read, changed;
    ASSERT_EQ(stat(settings.c_str(), &as_read), 0);
    bool rewritten = false;
    Result result;
    const bool held = hold_while(disk, result, [&] {
      const int fd = open(settings.c_str(), O_WRONLY);
      rewritten = fd >= 0 && pwrite(fd, edited.data(), edited.size(), 0) == static_cast<ssize_t>(edited.size());
      if (fd >= 0) close(fd);
      const struct timespec times[2] = {as_read.st_atim, as_read.st_mtim};
      rewritten = rewritten && utimensat(AT_FDCWD, settings.c_str(), times, 0) == 0 &&
                  stat(settings.c_str(), &changed) == 0;
    });
    ASSERT_TRUE(held) << said_text(result.error);
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(changed.st_size, as_read.st_size);
    EXPECT_EQ(changed.st_mtim.tv_sec, as_read.st_mtim.tv_sec);
    EXPECT_EQ(changed.st_mtim.tv_nsec, as_read.st_mtim.tv_nsec);
    EXPECT_EQ(result.status, 255);
    EXPECT_NE(result.error.find(said("は読み込んだ後で変更されています。")), std::string::npos)
        << said_text(result.error);
    EXPECT_TRUE(disk.file("MYKEYS.SET") == edited);
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"KEY.TXT", "MYKEYS.SET"}));
  };
  for (const Kind kind : {Kind::ORDINARY, Kind::EXFAT, Kind::FAT}) {
    SCOPED_TRACE(name_of(kind));
    change_on(kind);
  }
}

// Through FUSE a file's inode number lasts as long as the kernel remembers
// the file: once it forgets it (here, told to drop its caches), the next
// look-up numbers the same, untouched file anew.
TEST_F(FatDiskAsRoot, UntouchedFileWhoseInodeNumberChangesIsReplaced) {
  if (const std::string why = strace_missing(); !why.empty()) GTEST_SKIP() << why;
  if (access("/proc/sys/vm/drop_caches", W_OK) != 0) GTEST_SKIP() << "needs to drop the kernel's caches";
  const auto forget_on = [&](Kind kind) {
    Disk disk(kind, scratch.path());
    ASSERT_EQ(disk.error(), "");
    disk.write("MYKEYS.SET", BEFORE);
    disk.write("KEY.TXT", KEY_TXT);
    const std::string settings = disk.path() + "/MYKEYS.SET";
    struct stat as_read;
    ASSERT_EQ(stat(settings.c_str(), &as_read), 0);
    bool renumbered = false;
    Result result;
    const bool held = hold_while(disk, result, [&] {
      renumbered = wait_until([&] {
        std::ofstream("/proc/sys/vm/drop_caches") << "2\n";
        struct stat now;
        return stat(settings.c_str(), &now) == 0 && now.st_ino != as_read.st_ino;
      });
    });
    ASSERT_TRUE(held) << said_text(result.error);
    ASSERT_TRUE(renumbered);
    expect_replaced(disk, result);
  };
  for (const Kind kind : {Kind::EXFAT, Kind::FAT}) {
    SCOPED_TRACE(name_of(kind));
    forget_on(kind);
  }
}

// A floppy's root directory holds a fixed number of entries, and a run
// needs a name at once for its lock, the copy of the settings file, the
// new file and, for a moment, the older backup. What the real run refuses
// for want of entries, tembo-apply -n and tembo-edit refuse alike, with the
// same words, before the editor opens, and leave the disk as it was; with
// room enough, all three go through. Each runs on a disk of its own.
TEST_F(FatDiskAsRoot, FullFloppyRootDirectoryIsRefusedByDryRunAndEditAsByTheRun) {
  const std::string older = settings_with("10090108");
  const struct {
    int free_names;       // each two entries, as fusefat makes every name
    std::string refusal;  // the real run's words; empty where it goes through
  } cases[] = {
      {1, "\n一時ファイルを作成できません。設定ファイルは変更していません。\n"},  // the lock only
      {3, "/MYKEYS.BAK を作成できません。設定ファイルは変更していません。\n"},      // all but the older backup's
      {4, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.free_names);
    Result real;
    std::vector<Result> tried;
    for (const Program program : {Program::APPLY, Program::DRY_RUN, Program::EDIT}) {
      SCOPED_TRACE(name_of(program));
      Disk disk(Kind::FLOPPY, scratch.path());
      ASSERT_EQ(disk.error(), "");
      disk.write("MYKEYS.SET", BEFORE);
      disk.write("MYKEYS.BAK", older);
      disk.write("KEY.TXT", KEY_TXT);
      ASSERT_TRUE(disk.fill_leaving(c.free_names));
      const std::vector<std::string> names = disk.names();
      bool opened = false;
      const Result result = run_on(disk, program, "MYKEYS.SET", opened);
      const bool written = c.refusal.empty() && program != Program::DRY_RUN;
      EXPECT_TRUE(disk.file("MYKEYS.SET") == (written ? AFTER : BEFORE));
      EXPECT_TRUE(disk.file("MYKEYS.BAK") == (written ? BEFORE : older));
      EXPECT_EQ(disk.names(), names);
      EXPECT_EQ(opened, program == Program::EDIT && c.refusal.empty());
      if (program == Program::APPLY) {
        real = result;
      } else {
        tried.push_back(result);
      }
    }
    if (c.refusal.empty()) {
      EXPECT_EQ(real.status, 0) << said_text(real.error);
    } else {
      EXPECT_EQ(real.status, 255);
      EXPECT_NE(real.error.find(said(c.refusal)), std::string::npos) << said_text(real.error);
    }
    for (const Result& result : tried) {
      EXPECT_EQ(result.status, real.status) << said_text(result.error);
      if (!c.refusal.empty()) {
        EXPECT_EQ(result.error, real.error);
      }
    }
  }
}

// fusefat tells no free space: only writing shows it. With room for one
// copy of the settings file but not the two that the real run writes, the
// real run cannot write, and tembo-apply -n and tembo-edit say so alike,
// before the editor opens, and leave the disk as it was.
TEST_F(FatDiskAsRoot, DiskWithoutRoomForTheCopiesIsRefusedByDryRunAndEditAsByTheRun) {
  std::vector<Result> results;
  for (const Program program : {Program::APPLY, Program::DRY_RUN, Program::EDIT}) {
    SCOPED_TRACE(name_of(program));
    Disk disk(Kind::FLOPPY, scratch.path());
    ASSERT_EQ(disk.error(), "");
    disk.write("MYKEYS.SET", BEFORE);
    disk.write("KEY.TXT", KEY_TXT);
    ASSERT_TRUE(disk.fill_space_leaving(static_cast<off_t>(BEFORE.size()) + 512));
    const std::vector<std::string> names = disk.names();
    bool opened = false;
    results.push_back(run_on(disk, program, "MYKEYS.SET", opened));
    EXPECT_TRUE(disk.file("MYKEYS.SET") == BEFORE);
    EXPECT_EQ(disk.names(), names);
    EXPECT_FALSE(opened);
  }
  for (const Result& result : results) {
    EXPECT_EQ(result.status, 255) << said_text(result.error);
    EXPECT_EQ(result.error, said("\n一時ファイルに書き込めません。設定ファイルは変更していません。\n"));
  }
}

// fusefat makes no name outside ASCII: beside a settings file named in
// Japanese (put there by mtools) it cannot make the lock キー設定.LCK. The
// real run refuses, and tembo-apply -n and tembo-edit refuse alike, before
// the editor opens, and leave the disk as it was.
TEST_F(FatDiskAsRoot, NameThatTheDiskCannotMakeIsRefusedByDryRunAndEditAsByTheRun) {
  if (std::system("command -v mcopy > /dev/null") != 0) GTEST_SKIP() << "needs mcopy (mtools)";
  const std::string settings = "キー設定.SET";
  std::vector<Result> results;
  for (const Program program : {Program::APPLY, Program::DRY_RUN, Program::EDIT}) {
    SCOPED_TRACE(name_of(program));
    Disk disk(Kind::FAT, scratch.path(), {{settings, BEFORE}, {"KEY.TXT", KEY_TXT}});
    ASSERT_EQ(disk.error(), "");
    ASSERT_EQ(disk.names(), (std::vector<std::string>{"KEY.TXT", settings}));
    bool opened = false;
    results.push_back(run_on(disk, program, settings, opened));
    EXPECT_TRUE(disk.file(settings) == BEFORE);
    EXPECT_EQ(disk.names(), (std::vector<std::string>{"KEY.TXT", settings}));
    EXPECT_FALSE(opened);
  }
  EXPECT_EQ(results[0].status, 255);
  EXPECT_EQ(results[0].error, said("\n一時ファイルを作成できません。設定ファイルは変更していません。\n"));
  for (const Result& result : results) {
    EXPECT_EQ(result.status, results[0].status);
    EXPECT_EQ(result.error, results[0].error);
  }
}

}  // namespace
}  // namespace e2e
