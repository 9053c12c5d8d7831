#include "edit/session.h"

#include <gtest/gtest.h>

namespace tembo {
namespace {

// Only the editors known to take +N are given the line to start at: any
// other would take "+49" for a file to open.
TEST(EditSession, OnlyEditorsKnownToTakeALineNumberAreGivenOne) {
  const struct {
    const char* editor;
    bool takes;
  } cases[] = {
      {"vi", true},           {"vim", true},          {"nvim", true},         {"nano", true},
      {"emacs", true},        {"view", true},         {"/usr/bin/vim", true}, {"emacs -nw", true},
      {"C:\\bin\\vi", true},  {"nvim -u NONE", true}, {"gvim", false},        {"vim.basic", false},
      {"code --wait", false}, {"notepad.exe", false}, {"/opt/vi/ed", false},  {"sed -i 's/a/vi/'", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(takes_line_number(c.editor), c.takes) << c.editor;
}

}  // namespace
}  // namespace tembo
