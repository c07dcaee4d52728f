// The shared trims keep what their callers' bytes depend on: only the
// blanks-and-tabs trim takes tabs, and a text of blanks alone becomes empty.
#include "platform/base/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Text, TrimsTakeOnlyTheirOwnBytes) {
  struct Case {
    const char* in;
    const char* blanks;
    const char* tabsToo;
    const char* left;
    const char* right;
  } cases[] = {
      {"  a b  ", "a b", "a b", "a b  ", "  a b"},
      {"\t a \t", "\t a \t", "a", "\t a \t", "\t a \t"},
      {"   ", "", "", "", ""},
      {"", "", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::TrimBlanks(c.in), c.blanks) << '[' << c.in << ']';
    EXPECT_EQ(platform::TrimBlanksAndTabs(c.in), c.tabsToo) << '[' << c.in << ']';
    EXPECT_EQ(platform::TrimLeft(c.in), c.left) << '[' << c.in << ']';
    EXPECT_EQ(platform::TrimRight(c.in), c.right) << '[' << c.in << ']';
  }
}

TEST(Text, CaseAndHex) {
  EXPECT_EQ(platform::Upper("door.sys \x84z"), "DOOR.SYS \x84Z");
  EXPECT_TRUE(platform::SameLetters("Chrs: utf-8", "CHRS: UTF-8"));
  EXPECT_FALSE(platform::SameLetters("UTF-8", "UTF-"));
  EXPECT_FALSE(platform::SameLetters("UTF-8", "UTF-9"));
  EXPECT_EQ(platform::Hex8(0x2a), "0000002a");
  EXPECT_EQ(platform::Hex8(0xDEADBEEF), "deadbeef");
}

}  // namespace
