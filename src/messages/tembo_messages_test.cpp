/*
 * Checks the status and the Japanese wording of failures to open a file or find its key line.
 */
#include "messages/tembo_messages.h"

#include <gtest/gtest.h>

namespace tembo {
namespace {

// Only an unreadable file gives 255; a missing and a malformed key line share status 1.
TEST(TemboMessages, KeyLineThatASearchDidNotFind) {
  const struct {
    KeyLineSearch search;
    int status;
    const char* message;
  } cases[] = {
      {KeyLineSearch::CANNOT_OPEN, 255, "\n/K.SET をオープンできません。\n"},
      {KeyLineSearch::MISSING, 1, "\n/K.SET にはキー定義行(キー=..)がありません。\n"},
      {KeyLineSearch::MALFORMED, 1, "\n「キー=」定義行が正しくありません。\n"},
  };
  for (const auto& c : cases) {
    const Failure failure = key_line_failure(c.search, "/K.SET");
    EXPECT_EQ(failure.status, c.status);
    EXPECT_EQ(failure.message.bytes(), c.message);
  }
}

TEST(TemboMessages, FileThatCannotBeOpened) {
  ReadFault fault;
  // The two paths differ in case, which shows that the message uses the shown one.
  fault.unreadable = true;
  EXPECT_EQ(read_failure({"/NONEXISTENT/K.DEF", "/nonexistent/k.def"}, fault).message.bytes(),
            "\n/NONEXISTENT/K.DEF をオープンできません。\n");
}

}  // namespace
}  // namespace tembo
