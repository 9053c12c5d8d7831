#include "edit/kept_text.h"

#include <gtest/gtest.h>

#include <set>

#include "scratch_file.h"

namespace tembo {
namespace {

// MYKEYS.DEF, then MYKEYS.D01 to MYKEYS.D99, in the case of the settings
// file's extension: a hundred names, each its own.
TEST(KeptText, NamesAreDefThenD01ToD99) {
  const struct {
    const char* settings;
    int number;
    const char* kept;
  } cases[] = {
      {"/d/MYKEYS.SET", 0, "/d/MYKEYS.DEF"}, {"/d/MYKEYS.SET", 1, "/d/MYKEYS.D01"},
      {"/d/MYKEYS.SET", 42, "/d/MYKEYS.D42"}, {"/d/MYKEYS.SET", 99, "/d/MYKEYS.D99"},
      {"/d/my.set", 0, "/d/my.def"},         {"/d/my.set", 7, "/d/my.d07"},
      {"/a.b/Keys.Set", 0, "/a.b/Keys.Def"},
  };
  for (const auto& c : cases) EXPECT_EQ(kept_text_path(c.settings, c.number), c.kept) << c.settings << " " << c.number;
  std::set<std::string> names;
  for (int number = 0; number < KEPT_NAMES; ++number) names.insert(kept_text_path("/d/MYKEYS.SET", number));
  EXPECT_EQ(names.size(), 100u);
}

// A kept text is the session's to replace or remove only while it is the
// file that the session read, as it read it, and not read-only.
TEST(KeptText, OnlyTheTextAsReadIsTheSessions) {
  ScratchFolder folder;
  folder.write("MYKEYS.SET", "settings");
  folder.write("MYKEYS.DEF", "; kept\n");
  const ResolvedPath settings{folder.path("MYKEYS.SET"), folder.path("MYKEYS.SET")};
  const ResolvedPath kept{folder.path("MYKEYS.DEF"), folder.path("MYKEYS.DEF")};
  Resumed resumed = resumed_text(settings, kept);
  EXPECT_TRUE(resumed.ours);
  EXPECT_FALSE(resumed.in_private_directory);
  EXPECT_EQ(resumed.bytes, "; kept\n");
  EXPECT_EQ(kept_text_now(&resumed), KeptTextNow::AS_READ);
  std::filesystem::permissions(folder.path("MYKEYS.DEF"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::remove);
  EXPECT_EQ(kept_text_now(&resumed), KeptTextNow::READ_ONLY);
  std::filesystem::permissions(folder.path("MYKEYS.DEF"), std::filesystem::perms::owner_write,
                               std::filesystem::perm_options::add);
  folder.write("MYKEYS.DEF", "; kept, and more\n");
  EXPECT_EQ(kept_text_now(&resumed), KeptTextNow::CHANGED);
  std::filesystem::remove(folder.path("MYKEYS.DEF"));
  EXPECT_EQ(kept_text_now(&resumed), KeptTextNow::GONE);
  EXPECT_EQ(kept_text_now(nullptr), KeptTextNow::NOT_OURS);
  // A text of another name is the user's own.
  folder.write("MINE.DEF", "; mine\n");
  const Resumed mine = resumed_text(settings, ResolvedPath{folder.path("MINE.DEF"), folder.path("MINE.DEF")});
  EXPECT_FALSE(mine.ours);
  EXPECT_EQ(kept_text_now(&mine), KeptTextNow::NOT_OURS);
}

// Keeping takes the first free name and never writes over a file.
TEST(KeptText, KeepingTakesTheFirstFreeName) {
  ScratchFolder folder;
  folder.write("MYKEYS.SET", "settings");
  folder.write("MYKEYS.DEF", "another's");
  const ResolvedPath settings{folder.path("MYKEYS.SET"), folder.path("MYKEYS.SET")};
  EXPECT_EQ(keep_text(settings, "; typed\n"), folder.path("MYKEYS.D01"));
  EXPECT_EQ(folder.read("MYKEYS.D01"), "; typed\n");
  EXPECT_EQ(folder.read("MYKEYS.DEF"), "another's");
  EXPECT_EQ(keep_text(settings, "; again\n"), folder.path("MYKEYS.D02"));
}

}  // namespace
}  // namespace tembo
