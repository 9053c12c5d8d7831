#include "host/path.h"

#include <gtest/gtest.h>

#include <string>

namespace tembo {
namespace {

TEST(LexicalFullPath, ResolvesComponentsWithoutTheDisk) {
  const struct {
    const char* directory;
    const char* argument;
    const char* expected;
  } cases[] = {
      {"/work", "keys.set", "/work/keys.set"},
      {"/work", "/etc/keys.set", "/etc/keys.set"},
      {"/work", "./keys.set", "/work/keys.set"},
      {"/work/sub", "../keys.set", "/work/keys.set"},
      {"/work", "../../../keys.set", "/keys.set"},  // never above the root
      {"/work", "a//b///keys.set", "/work/a/b/keys.set"},
      {"/work", "dir/", "/work/dir"},
      {"/work", ".", "/work"},
      {"/work", "..", "/"},
      {"/", "..", "/"},
      {"/work", "", "/work"},
      {"/work", "a\\b.set", "/work/a\\b.set"},  // a backslash is a name byte
      {"/work/", "x/./y/../z", "/work/x/z"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lexical_full_path(c.directory, c.argument), c.expected)
        << c.directory << " + " << c.argument;
  }
}

#ifdef _WIN32
TEST(ResolvePath, AcceptsAtMost259Bytes) {
  const std::string fits = "C:\\" + std::string(256, 'k');
  const std::optional<ResolvedPath> path = resolve_path(fits.c_str());
  ASSERT_TRUE(path);
  EXPECT_EQ(path->host, fits);
  EXPECT_EQ(path->shown, "C:\\" + std::string(256, 'K'));
  EXPECT_FALSE(resolve_path(("C:\\" + std::string(257, 'k')).c_str()));
  // Counted after resolving: "C:\x\..\" drops out.
  EXPECT_TRUE(resolve_path(("C:\\x\\..\\" + std::string(250, 'k')).c_str()));
  EXPECT_EQ(resolve_path(("C:\\x\\..\\" + std::string(250, 'k')).c_str())->shown,
            "C:\\" + std::string(250, 'K'));
}
#else
TEST(ResolvePath, AcceptsAtMost259Bytes) {
  const std::string fits = "/" + std::string(258, 'k');
  const std::optional<ResolvedPath> path = resolve_path(fits.c_str());
  ASSERT_TRUE(path);
  EXPECT_EQ(path->host, fits);
  EXPECT_EQ(path->shown, "/" + std::string(258, 'K'));

  const std::string too_long = "/" + std::string(259, 'k');
  EXPECT_FALSE(resolve_path(too_long.c_str()));
  // Counted after resolving: the dots make it long, not the result.
  EXPECT_TRUE(resolve_path(("/./././" + std::string(258, 'k')).c_str()));
}
#endif

TEST(UpperCaseBytes, ChangesOnlySmallLetters) {
  EXPECT_EQ(upper_case_bytes("/work/Keys.set"), "/WORK/KEYS.SET");
  // "ツ" is 0x83 0x63: its second byte is a small 'c' and changes too.
  EXPECT_EQ(upper_case_bytes("\x83\x63\x80\xFF{"), "\x83\x43\x80\xFF{");
}

// Names compared without case upper-case 'a' to 'z', but a second byte of
// a double-byte character is no letter: ツ (0x83 0x63) stays, and never
// becomes イ (0x83 0x43).
TEST(UpperCaseNames, LeavesTheSecondBytesOfDoubleByteCharacters) {
  const struct {
    std::string name;
    std::string upper;
  } cases[] = {
      {"/work/keys.set", "/WORK/KEYS.SET"},
      {"/work/\x83\x63.bak", "/WORK/\x83\x63.BAK"},
      {"/work/\x83\x72\x83\x66\x83\x49.bak", "/WORK/\x83\x72\x83\x66\x83\x49.BAK"},
      {"C:\\\x95\x5C\\a\x81\x61" "b.set", "C:\\\x95\x5C\\A\x81\x61" "B.SET"},
      // A lead byte without a second byte stands alone: the next byte is a letter.
      {"/work/\x83.set", "/WORK/\x83.SET"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upper_case_names(c.name), c.upper) << c.name;
  }
}

TEST(PathExtension, TakesTheLastComponentsLastDot) {
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:\\WORK\\KEYS.SET", ".SET"},
      {"/WORK/KEYS.DEF", ".DEF"},
      {"/WORK/KEYS", ""},
      {"/WORK/KEYS.SET.BAK", ".BAK"},
      {"/WORK.D/KEYS", ""},
      {"C:\\WORK.D\\KEYS", ""},
      {"/WORK/.SET", ".SET"},
      {"/WORK/KEYS.", "."},
      // "表" is 0x95 0x5C: its second byte is no separator.
      {"/WORK/\x95\x5C.SET", ".SET"},
      {"/WORK/A.\x95\x5C" "SET", ".\x95\x5C" "SET"},
      {"/WORK/KEYS.\x95\x5C", ".\x95\x5C"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(path_extension(c.path), c.expected) << c.path;
  }
}

}  // namespace
}  // namespace tembo
