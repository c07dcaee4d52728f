// Display files: paging of plain files, positioned files in one piece,
// the scan's exact forms, the missing file, names and routing.
#include <gtest/gtest.h>

#include <string>

#include "door_rig.h"

using screen::Col;
using screen::Row;

namespace {

std::string Lines(int count, const std::string& prefix = "line ") {
  std::string out;
  for (int i = 1; i <= count; ++i) out += prefix + std::to_string(i) + "\r\n";
  return out;
}

// What one plain line sends: its bytes, 0x00, CR LF.
std::string Sent(const std::string& line) { return line + '\0' + "\r\n"; }

int Show(DoorRig& rig, std::string name, lintel::ShowOptions o = {}) {
  return rig.Run([&] { lintel::ShowFile(rig.s, name, o); });
}

TEST(ShowFile, PlainFilesPauseAfterEveryTwentyOneLines) {
  struct Case {
    int lines;
    const char* keys;
    int prompts;
    int lastShown;
  } cases[] = {{20, "", 0, 20}, {21, "\r", 1, 21}, {43, "\r\r", 2, 43}, {43, "E", 1, 21}};
  for (const Case& c : cases) {
    DoorRig rig;
    ScratchDir::Put("MAIN.ASC", Lines(c.lines));
    rig.line.Type(c.keys);
    EXPECT_EQ(Show(rig, "MAIN.ASC"), -1);
    EXPECT_EQ(Count(rig.line.sent, "to Exit"), c.prompts) << c.lines << c.keys;
    EXPECT_TRUE(rig.SentHas(Sent("line " + std::to_string(c.lastShown))));
    EXPECT_FALSE(rig.SentHas(Sent("line " + std::to_string(c.lastShown + 1))));
  }
}

// The screen is cleared after a page prompt even when nothing follows.
TEST(ShowFile, ClearsAfterThePromptOfTheLastPage) {
  DoorRig rig;
  ScratchDir::Put("MAIN.ASC", Lines(21));
  rig.line.Type("\r");
  EXPECT_EQ(Show(rig, "MAIN.ASC"), -1);
  size_t prompt = rig.line.sent.find("to Exit");
  EXPECT_NE(rig.line.sent.find("\x1b[2J", prompt), std::string::npos);
  EXPECT_EQ(rig.s.CursorRow, Row(1));
}

TEST(ShowFile, PositionedFileGoesInOnePiece) {
  DoorRig rig;
  std::string file = Lines(300);
  file.replace(file.find("line 150"), 0, "\x1b[A");
  ScratchDir::Put("MAIN.ANS", file);
  EXPECT_EQ(Show(rig, "MAIN.ANS"), -1);
  std::string joined;
  for (size_t at = 0; at < file.size(); at = file.find("\r\n", at) + 2)
    joined += file.substr(at, file.find("\r\n", at) - at);
  EXPECT_TRUE(rig.SentHas(joined + '\0'));
  EXPECT_EQ(Count(rig.line.sent, std::string(1, '\0')), 1);
  EXPECT_FALSE(rig.SentHas("to Exit"));
  EXPECT_EQ(rig.s.CursorRow, Row(300));
}

// Only ESC [ followed directly by A, B, C, D or S (in either case, after
// the upper-casing) counts as positioning.
TEST(ShowFile, ScanTakesOnlyTheExactForms) {
  struct Case {
    const char* line;
    bool positioned;
  } cases[] = {{"\x1b[s saved", true},       {"\x1b[S", true},
               {"up\x1b[B", true},           {"\x1b[2A counted", false},
               {"\x1b[1;33m colour", false}, {"[A no esc", false}};
  for (const Case& c : cases) {
    DoorRig rig;
    ScratchDir::Put("F.ANS", std::string("first\r\n") + c.line + "\r\nlast\r\n");
    EXPECT_EQ(Show(rig, "F.ANS"), -1);
    EXPECT_EQ(rig.SentHas(std::string("first") + c.line + "last" + '\0'), c.positioned) << c.line;
    EXPECT_EQ(rig.SentHas(Sent("first")), !c.positioned) << c.line;
  }
}

// CR LF, a lone CR and a lone LF each end a line; a last line without an
// end is a line too.
TEST(ShowFile, AnyLineEnd) {
  DoorRig rig;
  ScratchDir::Put("F.ASC", "one\rtwo\nthree\r\nfour");
  EXPECT_EQ(Show(rig, "F.ASC"), -1);
  EXPECT_EQ(rig.line.sent.substr(rig.line.sent.find("one")),
            Sent("one") + Sent("two") + Sent("three") + Sent("four"));
  // A positioned file drops them all: LF CR is two ends, CR LF one.
  DoorRig whole;
  ScratchDir::Put("F.ANS", "\x1b[Aone\rtwo\nthree\r\n\n\rfour\r\r\nfive");
  EXPECT_EQ(Show(whole, "F.ANS"), -1);
  EXPECT_TRUE(whole.SentHas(std::string("\x1b[Aonetwothreefourfive") + '\0'));
  EXPECT_EQ(whole.s.CursorRow, Row(8));
}

TEST(ShowFile, MissingFileSaysSoAndWaits) {
  DoorRig rig;
  EXPECT_EQ(Show(rig, "NONE.ANS", {.pauseAfter = true, .clearFirst = true}), -1);
  EXPECT_TRUE(rig.SentHas("File not found!\x1b[0m\a"));
  EXPECT_GE(rig.clock.Millis(), 2000);
  EXPECT_LT(rig.clock.Millis(), 2100);
  EXPECT_FALSE(rig.SentHas("Continue"));  // no pause
  EXPECT_FALSE(rig.SentHas("\x1b[2J"));   // no clear
}

TEST(ShowFile, NameIsTrimmedInPlace) {
  DoorRig rig;
  ScratchDir::Put("MAIN.ASC", "hello\r\n");
  std::string name = " MAIN.ASC ";
  EXPECT_EQ(rig.Run([&] { lintel::ShowFile(rig.s, name); }), -1);
  EXPECT_EQ(name, "MAIN.ASC");
  EXPECT_TRUE(rig.SentHas(Sent("hello")));
}

TEST(ShowFile, EmptyFileOnlyMovesTheCursor) {
  struct Case {
    bool clearFirst;
    std::string sent;
  } cases[] = {{false, "\x1b[1;1f\x1b[1;37;40m\x1b[0m"}, {true, "\x1b[1;37;40m\x1b[2J"}};
  for (const Case& c : cases) {
    DoorRig rig;
    rig.s.CursorRow = Row(7);
    ScratchDir::Put("E.ANS", "");
    EXPECT_EQ(Show(rig, "E.ANS", {.clearFirst = c.clearFirst}), -1);
    EXPECT_EQ(rig.line.sent, c.sent);
    EXPECT_EQ(rig.s.CursorRow, Row(1));
    EXPECT_EQ(rig.s.CursorCol, Col(1));
  }
}

TEST(ShowFile, PauseAfterAsksForEnter) {
  DoorRig rig;
  ScratchDir::Put("MAIN.ASC", "hello\r\n");
  rig.line.Type("\r");
  EXPECT_EQ(Show(rig, "MAIN.ASC", {.pauseAfter = true}), -1);
  EXPECT_TRUE(rig.SentHas(" to Continue "));
  EXPECT_FALSE(rig.SentHas("to Exit"));
}

TEST(ShowFile, RoutingToCallerAndScreen) {
  struct Case {
    int16_t localMode, displayOn;
    bool toCaller, onScreen;
  } cases[] = {{1, -1, false, true}, {0, 0, true, false}};
  for (const Case& c : cases) {
    DoorRig rig;
    rig.s.LocalMode = c.localMode;
    rig.s.DisplayOn = c.displayOn;
    ScratchDir::Put("MAIN.ASC", "hello there\r\n");
    EXPECT_EQ(Show(rig, "MAIN.ASC"), -1);
    EXPECT_EQ(rig.SentHas(Sent("hello there")), c.toCaller);
    EXPECT_EQ(rig.line.sent.empty(), !c.toCaller);
    EXPECT_EQ(rig.ScreenHas("hello there"), c.onScreen);
  }
}

}  // namespace
