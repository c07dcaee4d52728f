// The pause prompts: which keys end them, the ANSI prompt on line 23 that
// goes away again, and the plain prompt on a line of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_rig.h"

using std::chrono::minutes;

using screen::Col;
using screen::Row;

namespace {

TEST(PressEnter, AnyPrintableKeyEndsItUnshown) {
  DoorRig rig;
  rig.line.TypeAt(rig.In(2), "q");
  std::vector<int64_t> sendTimes;
  rig.line.onSend = [&](std::string_view) { sendTimes.push_back(rig.clock.Millis()); };
  EXPECT_EQ(rig.Run([&] { lintel::PressEnter(rig.s); }), -1);
  EXPECT_EQ(rig.s.InputText, "q");
  EXPECT_EQ(rig.s.SkipInputNewline, 0);
  std::string seen = Visible(rig.line.sent);
  EXPECT_NE(seen.find(" Press <ENTER> to Continue "), std::string::npos);
  EXPECT_EQ(seen.find('q'), std::string::npos);
  EXPECT_FALSE(rig.SentHas("\r\n"));
  EXPECT_EQ(rig.Row(23), "");  // the prompt is gone again
  for (int64_t t : sendTimes) EXPECT_TRUE(t == 0 || t == 2000) << t;
}

// ENTER ends it with an empty answer; sysop keys work meanwhile, and
// control characters and function keys do not end it, nor the caller's
// arrows and function keys, which come as escape sequences.
TEST(PressEnter, OnlyPrintableKeysOrEnterEndIt) {
  DoorRig rig;
  rig.keys.PressAt(rig.In(1), platform::ExtendedKey(platform::kUp));
  rig.line.TypeAt(rig.In(2), "\x01\x1b\x1b[A\x1bOB\x1b[21~");
  rig.line.TypeAt(rig.In(3), "\r");
  EXPECT_EQ(rig.Run([&] { lintel::PressEnter(rig.s); }), -1);
  EXPECT_EQ(rig.s.InputText, "");
  EXPECT_EQ(rig.s.TimeAdjust, minutes(-5));
  EXPECT_GE(rig.clock.Millis(), 3000);
}

// In a local session the trackers come back to where the text before the
// prompt ended.
TEST(PressEnter, AnsiPromptGivesTheCursorBack) {
  DoorRig rig;
  rig.s.LocalMode = 1;
  rig.s.CursorRow = Row(10);
  rig.s.CursorCol = Col(5);
  rig.keys.PressAt(rig.In(1), "x");
  EXPECT_EQ(rig.Run([&] { lintel::PressEnter(rig.s); }), -1);
  EXPECT_EQ(rig.s.CursorRow, Row(10));
  EXPECT_EQ(rig.s.CursorCol, Col(5));
  EXPECT_EQ(rig.Row(23), "");
}

TEST(PressEnter, PlainPromptIsALineOfItsOwn) {
  DoorRig rig;
  rig.s.AnsiMode = 0;
  rig.s.CursorRow = Row(10);
  rig.line.TypeAt(rig.In(1), "q");
  EXPECT_EQ(rig.Run([&] { lintel::PressEnter(rig.s); }), -1);
  std::string prompt = std::string(27, ' ') + " Press <ENTER> to Continue \r\n";
  EXPECT_EQ(rig.line.sent.substr(0, prompt.size()), prompt);
  EXPECT_EQ(rig.line.sent.find('q'), std::string::npos);
}

TEST(PressEnter, BottomRowScrollsFirst) {
  for (int16_t ansi : {int16_t{-1}, int16_t{0}}) {
    DoorRig rig;
    rig.s.AnsiMode = ansi;
    rig.s.CursorRow = Row(23);
    rig.line.TypeAt(rig.In(1), "q");
    EXPECT_EQ(rig.Run([&] { lintel::PressEnter(rig.s); }), -1);
    EXPECT_TRUE(rig.line.sent.starts_with("\r\n")) << ansi;
  }
}

TEST(PressEnterOrExit, TakesTheExitKey) {
  for (int16_t ansi : {int16_t{-1}, int16_t{0}}) {
    DoorRig rig;
    rig.s.AnsiMode = ansi;
    rig.line.TypeAt(rig.In(1), "e");
    EXPECT_EQ(rig.Run([&] { lintel::PressEnterOrExit(rig.s); }), -1);
    EXPECT_EQ(rig.s.InputText, "e");
    EXPECT_NE(Visible(rig.line.sent).find("Press <ENTER> to Continue or <E> to Exit"),
              std::string::npos);
  }
}

}  // namespace
