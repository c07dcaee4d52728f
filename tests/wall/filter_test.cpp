// The word filter and the list of ignored boards: what a line or a board
// must be to be kept off the wall, and what must still get through.
#include "wall/moderation/filter.h"

#include <gtest/gtest.h>

#include <string>

#include "wall/moderation/ignore.h"

namespace {

const char* const kFilterFile =
    "# words kept off the wall\n"
    "darn\r\n"
    "  Heck  \n"
    "\n"
    "bad   word\n"
    "f*ck\n"
    "\xC3\xA4rger\n"      // "ärger" in UTF-8
    "SCH\x99N\n"          // "SCHÖN" in CP437, as a PC editor saves it
    "\xE2\x9C\x93 ok\n";  // a check mark: no CP437 glyph, never on a wall

TEST(WordFilter, MatchesWholeWordsWithoutRegardToCase) {
  wall::WordFilter f = wall::WordFilter::Parse(kFilterFile);
  EXPECT_EQ(f.Size(), 6u);
  struct Case {
    const char* line;
    const char* match;  // nullptr: no match
  } cases[] = {
      {"well darn it", "darn"},
      {"DARN!", "darn"},
      {"darn", "darn"},
      {"oh, Heck.", "Heck"},
      {"darned socks", nullptr},  // a word inside another word
      {"undarn", nullptr},
      {"darn2", nullptr},  // digits belong to the word
      {"a BAD WORD here", "bad   word"},
      {"bad \t  word", "bad   word"},  // any run of blanks is one blank
      {"badword", nullptr},
      {"bad words", nullptr},
      {"abad word", nullptr},
      {"you f*ck", "f*ck"},
      {"f*cking", nullptr},
      {"so-f*ck-it", "f*ck"},
      {"viel \x8Erger", "\xC3\xA4rger"},  // "Ärger": CP437 capital of ä
      {"sch\x94n", "SCH\x99N"},           // "schön"
      {"sch\x94ner", nullptr},
      {"\x83rger", nullptr},  // "ârger": another letter, not another case
      {"clean line", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> m = f.Match(c.line);
    if (c.match) {
      EXPECT_EQ(m.value_or("(none)"), c.match) << c.line;
    } else {
      EXPECT_FALSE(m) << c.line << " matched " << *m;
    }
  }
}

// Of several phrases a line holds, the one first in the file is named,
// whether it starts with a word or with a sign; a single word goes first.
TEST(WordFilter, TheFirstPhraseInTheFileIsNamed) {
  wall::WordFilter f =
      wall::WordFilter::Parse("-- go away\nbad wolf\nbig bad wolf\nbad boy\nwolf\nbig bad\n#x\n");
  EXPECT_EQ(f.Size(), 6u);
  struct Case {
    const char* line;
    const char* match;
  } cases[] = {
      {"the big bad wolf", "wolf"},
      {"a big bad boy", "bad boy"},
      {"big bad boy -- go away", "-- go away"},
      {"oh big bad", "big bad"},
      {"bigbad boy", nullptr},
      {"abad boy", nullptr},
  };
  for (const Case& c : cases) {
    std::optional<std::string> m = f.Match(c.line);
    EXPECT_EQ(m.value_or("(none)"), c.match ? c.match : "(none)") << c.line;
  }
}

TEST(WordFilter, AnEmptyFileMatchesNothing) {
  for (const char* text : {"", "# only a comment\n\n   \n", "\xEF\xBB\xBF"}) {
    wall::WordFilter f = wall::WordFilter::Parse(text);
    EXPECT_TRUE(f.Empty());
    EXPECT_FALSE(f.Match("anything at all"));
  }
}

TEST(WordFilter, FoldingForTheMatch) {
  EXPECT_EQ(wall::FoldForMatch("  Hello \t\xFF World  "), "hello world");
  EXPECT_EQ(wall::FoldForMatch("\x80\x9A\x90\x8E\x8F\x92\x99\xA5\xE4\xE8"),
            "\x87\x81\x82\x84\x86\x91\x94\xA4\xE5\xED");
  EXPECT_TRUE(wall::IsWordByte(0x98));   // ÿ
  EXPECT_FALSE(wall::IsWordByte(0x9B));  // ¢
  EXPECT_FALSE(wall::IsWordByte(0xC5));  // a box line
}

TEST(IgnoreList, ExactAddressesAndStars) {
  std::vector<std::string> bad;
  wall::IgnoreList list = wall::IgnoreList::Parse(
      {"21:1/101", "21:3/*", "2:*", "21:4/7.*", "21:5/9.2@fsxnet", "21:3/", "*", "x", "1:2/*/3"},
      bad);
  EXPECT_EQ(bad, (std::vector<std::string>{"21:3/", "*", "x", "1:2/*/3"}));
  struct Case {
    const char* board;
    bool ignored;
  } cases[] = {
      {"21:1/101", true},     {"21:1/101.1", false}, {"21:1/100", false}, {"21:3/1", true},
      {"21:3/65535.4", true}, {"21:30/1", false},    {"2:5/6", true},     {"3:2/1", false},
      {"21:4/7", true},       {"21:4/7.3", true},    {"21:4/8", false},   {"21:5/9.2", true},
      {"21:5/9", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(list.Holds(*ibol::ParseAddress(c.board)), c.ignored) << c.board;
  EXPECT_TRUE(wall::IgnoreList::Parse({}, bad).Empty());
}

}  // namespace
