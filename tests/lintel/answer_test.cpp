// The answer's editing on its own, one key at a time: the limit, ENTER,
// backspace, and the word wrap's lines coming back.
#include "lintel/answer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using lintel::Answer;

// Feeds each key; returns the last key's effect.
Answer::Effect FeedAll(Answer& a, const std::vector<std::string>& keys, bool rowsComeBack = true) {
  Answer::Effect e;
  for (const std::string& key : keys) e = a.Feed(key, rowsComeBack);
  return e;
}

TEST(Answer, TheLimitEndsOrRefuses) {
  struct Case {
    int maxLength;
    bool autoReturn;
    std::vector<std::string> keys;
    std::string text;
    bool added, bell, done;
  };
  const std::vector<Case> cases = {
      {1, true, {"y"}, "y", true, false, true},                     // a hot key
      {3, false, {"a", "b", "c"}, "abc", true, false, false},       // full, not ended
      {3, false, {"a", "b", "c", "d"}, "abc", false, true, false},  // the next one rings
      {3, false, {"a", "b", "c", "d", "\b", "x"}, "abx", true, false, false},
      {3, false, {"a", "\r"}, "a", false, false, true},  // only ENTER ends it
      {0, true, std::vector<std::string>(200, "z"), std::string(200, 'z'), true, false, false},
      {0, false, {"a"}, "", false, true, false},  // nothing fits
  };
  for (const Case& c : cases) {
    std::string line;
    Answer a(line, c.maxLength, c.autoReturn);
    const Answer::Effect e = FeedAll(a, c.keys);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(line, c.text);
    EXPECT_EQ(e.added, c.added);
    EXPECT_EQ(e.bell, c.bell);
    EXPECT_EQ(e.done, c.done);
  }
}

TEST(Answer, BackspaceOnNothingDoesNothing) {
  std::string line;
  Answer a(line, 10, false);
  const Answer::Effect e = a.Feed("\b", true);
  EXPECT_FALSE(e.erased || e.unwrapped || e.bell || e.added || e.done);
  EXPECT_EQ(line, "");
}

// The wrapped lines count toward the limit, come back one by one under
// backspace, and the whole answer is the text as typed.
TEST(Answer, WrappedLinesComeBackUnderBackspace) {
  std::string line;
  Answer a(line, 7, false);
  FeedAll(a, {"a", "b", " ", "c", "d"});
  ASSERT_TRUE(a.Wrap());
  EXPECT_EQ(line, "cd");
  EXPECT_EQ(a.WrappedLines(), 1U);
  EXPECT_EQ(a.LastWrappedLength(), 3U);
  EXPECT_EQ(a.Whole(), "ab cd");
  FeedAll(a, {"e", "f"});
  EXPECT_TRUE(a.Full());
  EXPECT_TRUE(a.Feed("g", true).bell);

  FeedAll(a, {"\b", "\b", "\b"});
  EXPECT_EQ(line, "c");
  // The line's last character goes and the wrapped line is back at once.
  Answer::Effect e = a.Feed("\b", true);
  EXPECT_TRUE(e.erased && e.unwrapped);
  EXPECT_EQ(line, "ab ");
  EXPECT_EQ(a.WrappedLines(), 0U);
  EXPECT_EQ(a.Whole(), "ab ");
  a.Feed("x", true);
  EXPECT_FALSE(a.Full());  // the line it took back counts once
}

// A wrap at a trailing space leaves the line empty: the next backspace
// only takes the wrapped line back, erasing nothing.
TEST(Answer, BackspaceAfterAWrapAtASpaceErasesNothing) {
  std::string line;
  Answer a(line, 0, true);
  FeedAll(a, {"a", "b", " "});
  ASSERT_TRUE(a.Wrap());
  EXPECT_EQ(line, "");
  const Answer::Effect e = a.Feed("\b", true);
  EXPECT_FALSE(e.erased);
  EXPECT_TRUE(e.unwrapped);
  EXPECT_EQ(line, "ab ");
}

// Where the cursor cannot go back up, the rows above stay: the line
// empties, and a backspace on the empty line only rings.
TEST(Answer, RowsThatCannotComeBackStay) {
  std::string line;
  Answer a(line, 0, true);
  FeedAll(a, {"a", " ", "b"});
  ASSERT_TRUE(a.Wrap());
  Answer::Effect e = a.Feed("\b", false);
  EXPECT_TRUE(e.erased);
  EXPECT_FALSE(e.unwrapped || e.bell);
  e = a.Feed("\b", false);
  EXPECT_TRUE(e.bell);
  EXPECT_FALSE(e.erased || e.unwrapped);
  EXPECT_EQ(a.Whole(), "a ");
}

TEST(Answer, AWordWithoutASpaceDoesNotWrap) {
  std::string line;
  Answer a(line, 0, true);
  FeedAll(a, {"a", "b", "c"});
  EXPECT_FALSE(a.Wrap());
  EXPECT_EQ(line, "abc");
  EXPECT_EQ(a.WrappedLines(), 0U);
}

}  // namespace
