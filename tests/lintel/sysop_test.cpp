// The sysop's keys while the door waits: switches, time and level, the
// PCBoard "next" flag, the local display, the end key, shell and chat, and
// the replay of the interrupted screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door_rig.h"
#include "screen/screen.h"

using std::chrono::minutes;

using screen::Col;
using screen::Row;

namespace {

using platform::ExtendedKey;

// Presses the local keys a second apart, then the caller ends the line.
int PressThenEnter(DoorRig& rig, const std::vector<int>& scans) {
  double at = 1;
  for (int scan : scans) rig.keys.PressAt(rig.In(at++), ExtendedKey(scan));
  rig.line.TypeAt(rig.In(at), "\r");
  return rig.Input({.maxLength = 10});
}

TEST(SysopKeys, SwitchesToggleAndShowTheLegend) {
  struct Case {
    int scan;
    int16_t session::Session::*flag;
    const char* legend;
  } cases[] = {{platform::kF3, &session::Session::PrinterOn, "F3=Print["},
               {platform::kF4, &session::Session::PageBell, "F4=Page["},
               {platform::kF7, &session::Session::CallerAlarm, "F7=Alarm["}};
  for (const Case& c : cases) {
    DoorRig rig;
    EXPECT_EQ(PressThenEnter(rig, {c.scan}), -1);
    EXPECT_EQ(rig.s.*c.flag, -1) << c.legend;
    EXPECT_EQ(rig.s.HelpShown, 1);
    EXPECT_NE(rig.Row(25).find(std::string(c.legend) + "Y]"), std::string::npos) << rig.Row(25);
    EXPECT_EQ(PressThenEnter(rig, {c.scan}), -1);
    EXPECT_EQ(rig.s.*c.flag, 0);
    EXPECT_NE(rig.Row(25).find(std::string(c.legend) + "N]"), std::string::npos);
  }
}

TEST(SysopKeys, ArrowsGiveAndTakeTimeAndLevel) {
  DoorRig rig;
  rig.s.SecurityLevel = 10;
  EXPECT_EQ(PressThenEnter(rig, {platform::kUp, platform::kUp, platform::kDown, platform::kRight,
                                 platform::kRight, platform::kLeft}),
            -1);
  EXPECT_EQ(rig.s.TimeAdjust, minutes(-5));
  EXPECT_EQ(rig.s.MinutesLeft, minutes(65));
  EXPECT_EQ(rig.s.SecurityLevel, 11);
  EXPECT_NE(rig.Row(25).find("Sec(0)=11"), std::string::npos);
}

TEST(SysopKeys, SysopNextOnlyForPcboardFiles) {
  struct Case {
    session::DropKind dropType;
    std::vector<int> scans;
    const char* flag;
  } cases[] = {{session::DropKind::kDoorSys, {platform::kAltX}, " "},
               {session::DropKind::kPcboardSys, {platform::kAltX}, "X"},
               {session::DropKind::kUsersSys, {platform::kAltX, platform::kAltX}, " "},
               {session::DropKind::kPcboardSys, {platform::kAltX, platform::kAltN}, "N"}};
  for (const Case& c : cases) {
    DoorRig rig;
    rig.s.DropFileType = c.dropType;
    EXPECT_EQ(PressThenEnter(rig, c.scans), -1);
    EXPECT_EQ(rig.s.SysopNextFlag, c.flag) << static_cast<int>(c.dropType) << " " << c.scans.size();
  }
}

TEST(SysopKeys, F8EndsTheDoorWithTheFarewell) {
  DoorRig rig;
  EXPECT_EQ(PressThenEnter(rig, {platform::kF8}), 0);
  EXPECT_TRUE(rig.SentHas("Thank you for using "));
  EXPECT_FALSE(rig.line.IsOpen());
}

// The caller sees nothing of F9; the local screen goes blank, and comes
// back with fresh status lines but without the earlier output.
TEST(SysopKeys, F9TogglesTheLocalDisplayOnly) {
  DoorRig rig;
  rig.keys.PressAt(rig.In(1), ExtendedKey(platform::kF9));
  rig.line.TypeAt(rig.In(2), "ab");
  rig.keys.PressAt(rig.In(3), ExtendedKey(platform::kF9));
  rig.line.TypeAt(rig.In(4), "\r");
  std::vector<int64_t> sendTimes;
  bool blankWhileOff = true;
  rig.line.onSend = [&](std::string_view) {
    sendTimes.push_back(rig.clock.Millis());
    if (rig.s.DisplayOn == 0)
      blankWhileOff = blankWhileOff && !rig.screen.CursorVisible() &&
                      rig.screen.Dump().find_first_not_of('\n') == std::string::npos;
  };
  EXPECT_EQ(rig.Input({.maxLength = 10, .prompt = "Name:", .row = Row(5), .col = Col(1)}), -1);
  EXPECT_EQ(rig.s.InputText, "ab");
  EXPECT_TRUE(blankWhileOff);
  for (int64_t t : sendTimes) EXPECT_TRUE(t == 0 || t == 2000 || t == 4000) << t;
  EXPECT_EQ(rig.s.DisplayOn, -1);
  EXPECT_NE(rig.Row(24).find("PAT CALLER"), std::string::npos);
  EXPECT_FALSE(rig.ScreenHas("Name:"));
}

TEST(SysopKeys, F5RunsTheShellAndResumesTheAnswer) {
  for (bool headless : {false, true}) {
    DoorRig rig;
    rig.s.Settings.sysopShell = true;
    if (headless) rig.s.dev.shell = nullptr;
    rig.line.Type("ab");
    rig.keys.PressAt(rig.In(1), ExtendedKey(platform::kF5));
    rig.line.TypeAt(rig.In(2), "k");  // ends the pause after the shell
    rig.line.TypeAt(rig.In(3), "c\r");
    EXPECT_EQ(rig.Input({.maxLength = 10, .prompt = "Line:", .row = Row(9), .col = Col(1)}), -1);
    EXPECT_EQ(rig.s.InputText, "abc");
    EXPECT_EQ(rig.shell.runs, headless ? 0 : 1);
    EXPECT_TRUE(rig.SentHas("Sysop has exited to DOS ..."));
    EXPECT_TRUE(rig.SentHas("I'm back. Thanks for waiting!"));
    EXPECT_EQ(rig.Row(9), "Line:abc");
  }
}

// Without sysop_shell = yes, F5 rings the local bell: no shell runs, the
// caller sees nothing of it and the answer goes on.
TEST(SysopKeys, F5WithoutTheSettingOnlyRingsTheBell) {
  DoorRig rig;
  int bells = rig.screen.Bells();
  rig.line.Type("ab");
  rig.keys.PressAt(rig.In(1), ExtendedKey(platform::kF5));
  rig.line.TypeAt(rig.In(2), "c\r");
  EXPECT_EQ(rig.Input({.maxLength = 10, .prompt = "Line:", .row = Row(9), .col = Col(1)}), -1);
  EXPECT_EQ(rig.s.InputText, "abc");
  EXPECT_EQ(rig.shell.runs, 0);
  EXPECT_EQ(rig.screen.Bells(), bells + 1);
  EXPECT_FALSE(rig.SentHas("Sysop has exited to DOS ..."));
  EXPECT_EQ(rig.Row(9), "Line:abc");
}

// A chat from 10:58:30 to 11:02:10 gives back four minutes; the caller's
// ESC and a second F10 do nothing; the interrupted answer goes on.
TEST(Chat, OnlyTheSysopsEscEndsItAndTheMinutesComeBack) {
  DoorRig rig;
  rig.clock.Set(10, 58, 30);
  rig.Restart();
  rig.line.Type("ab");
  rig.keys.PressAt(rig.In(1), ExtendedKey(platform::kF10));
  rig.line.TypeAt(rig.In(10), "hi there\r");
  rig.line.TypeAt(rig.In(20), "\x1b");
  rig.keys.PressAt(rig.In(30), ExtendedKey(platform::kF10));
  for (char c : std::string("hello\r")) rig.keys.PressAt(rig.In(40), std::string(1, c));
  rig.keys.PressAt(rig.In(220), "\x1b");
  rig.line.TypeAt(rig.In(225), "k");  // the pause after the chat
  rig.line.TypeAt(rig.In(230), "c\r");
  EXPECT_EQ(rig.Input({.maxLength = 20, .prompt = "Line:", .row = Row(9), .col = Col(1)}), -1);
  EXPECT_EQ(rig.s.InputText, "abc");
  EXPECT_EQ(Count(rig.line.sent, "Sysop CHAT active at 10:58"), 1);
  EXPECT_TRUE(rig.SentHas("Sysop CHAT ended at 11:02"));
  std::string seen = Visible(rig.line.sent);
  EXPECT_NE(seen.find("hi there"), std::string::npos);
  EXPECT_NE(seen.find("hello"), std::string::npos);
  EXPECT_EQ(rig.s.TimeAdjust, minutes(-4));
  EXPECT_EQ(rig.s.ChatActive, 0);
  EXPECT_EQ(rig.Row(9), "Line:abc");
  // The prompt reached the caller again with the replayed screen.
  EXPECT_NE(seen.find("Line:ab", seen.find("Sysop CHAT ended")), std::string::npos);
}

// A chat longer than the question's own time limit: the caller's line
// continues afterwards instead of turning into "-1".
TEST(Chat, DoesNotCountAgainstTheAnswersTimeLimit) {
  DoorRig rig;
  rig.line.Type("ab");
  rig.keys.PressAt(rig.In(10), ExtendedKey(platform::kF10));
  rig.keys.PressAt(rig.In(200), "x");  // the sysop chats on; no idle time-out
  rig.keys.PressAt(rig.In(400), "\x1b");
  rig.line.TypeAt(rig.In(405), "k");  // the pause after the chat
  rig.line.TypeAt(rig.In(410), "c\r");
  EXPECT_EQ(rig.Input({.maxLength = 75,
                       .timeout = std::chrono::seconds{240},
                       .prompt = ":",
                       .row = Row(9),
                       .col = Col(2)}),
            -1);
  EXPECT_EQ(rig.s.InputText, "abc");
}

// A chat from 23:58:30 to 00:02:10 gives back four minutes, not a day's
// worth taken away.
TEST(Chat, CreditIsCountedAcrossMidnight) {
  DoorRig rig;
  rig.clock.Set(23, 58, 30);
  rig.Restart();
  rig.keys.PressAt(rig.In(1), ExtendedKey(platform::kF10));
  rig.keys.PressAt(rig.In(220), "\x1b");
  rig.line.TypeAt(rig.In(225), "k");  // the pause after the chat
  rig.line.TypeAt(rig.In(230), "\r");
  EXPECT_EQ(rig.Input({.maxLength = 20}), -1);
  EXPECT_TRUE(rig.SentHas("Sysop CHAT ended at 00:02"));
  EXPECT_EQ(rig.s.TimeAdjust, minutes(-4));
  EXPECT_EQ(rig.s.MinutesLeft, minutes(60));
}

// A chat opened at a pause prompt: every chat line ends as typed, and the
// prompt, once answered, still adds no line end of its own.
TEST(Chat, AtAPausePromptLinesEndAsTyped) {
  DoorRig rig;
  rig.s.AnsiMode = 0;  // the plain prompt shows every line end the caller gets
  rig.keys.PressAt(rig.In(1), ExtendedKey(platform::kF10));
  rig.line.TypeAt(rig.In(2), "one\r");
  rig.line.TypeAt(rig.In(3), "two\r");
  rig.keys.PressAt(rig.In(4), "\x1b");
  rig.line.TypeAt(rig.In(5), "k");   // the pause after the chat
  rig.line.TypeAt(rig.In(6), "\r");  // the interrupted prompt
  EXPECT_EQ(rig.Run([&] { lintel::PressEnter(rig.s); }), -1);
  EXPECT_TRUE(rig.SentHas("one\r\ntwo\r\n"));
  EXPECT_FALSE(rig.line.sent.ends_with("\r\n"));
  EXPECT_EQ(rig.s.SkipInputNewline, 0);
}

// Modes on top of modes: the shell opened in a chat line, whose pause
// prompt the sysop's ESC ends (not the chat); the chat line goes on where
// the shell found it, the next ESC ends the chat, and after its pause the
// caller's answer goes on.
TEST(Chat, AShellInAChatGivesBackTheChatLine) {
  DoorRig rig;
  rig.s.Settings.sysopShell = true;
  rig.line.Type("ab");
  rig.keys.PressAt(rig.In(1), ExtendedKey(platform::kF10));
  rig.line.TypeAt(rig.In(2), "hel");
  rig.keys.PressAt(rig.In(3), ExtendedKey(platform::kF5));
  rig.keys.PressAt(rig.In(4), "\x1b");  // ends the pause after the shell
  rig.line.TypeAt(rig.In(5), "lo\r");
  rig.keys.PressAt(rig.In(6), "\x1b");  // ends the chat
  rig.line.TypeAt(rig.In(7), "k");      // the pause after the chat
  rig.line.TypeAt(rig.In(8), "c\r");
  std::string chatScreen;  // the local screen as the chat ends
  rig.line.onSend = [&](std::string_view bytes) {
    if (bytes.find("CHAT ended") != std::string_view::npos) chatScreen = rig.screen.Dump();
  };
  EXPECT_EQ(rig.Input({.maxLength = 20, .prompt = "Line:", .row = Row(9), .col = Col(1)}), -1);
  EXPECT_EQ(rig.s.InputText, "abc");
  EXPECT_EQ(rig.shell.runs, 1);
  EXPECT_TRUE(rig.SentHas("I'm back. Thanks for waiting!"));
  EXPECT_NE(chatScreen.find("hello"), std::string::npos) << chatScreen;
  EXPECT_EQ(Count(rig.line.sent, "Sysop CHAT ended at"), 1);
  EXPECT_EQ(rig.s.ChatActive, 0);
  EXPECT_EQ(rig.Row(9), "Line:abc");
}

TEST(Chat, ShowsOnTheLocalScreenEvenWithTheDisplayOff) {
  DoorRig rig;
  rig.s.DisplayOn = 0;
  rig.keys.PressAt(rig.In(1), ExtendedKey(platform::kF10));
  rig.keys.PressAt(rig.In(2), "\x1b");
  bool shown = false;
  rig.line.onSend = [&](std::string_view) { shown = shown || rig.ScreenHas("Sysop CHAT active"); };
  rig.line.TypeAt(rig.In(3), "k");
  rig.line.TypeAt(rig.In(4), "\r");
  EXPECT_EQ(rig.Input({.maxLength = 10}), -1);
  EXPECT_TRUE(shown);
  EXPECT_EQ(rig.s.DisplayOn, 0);
  EXPECT_FALSE(rig.ScreenHas("Sysop CHAT"));
}

// What the screen showed comes back as it was: colour-code characters
// on it are text, not codes, for the caller and on the local screen.
TEST(ReplayScreen, ShowsColourCodesAsTheyStood) {
  DoorRig rig;
  const std::string shown = "@cyan@ ^red^ |x| {y{ }z} ~b~ `g` *% @";
  terminal::SavedScreen saved;
  saved.fill(0x0720);
  for (size_t i = 0; i < shown.size(); ++i)
    saved[i] = static_cast<uint16_t>(0x0700 | static_cast<uint8_t>(shown[i]));
  lintel::ReplayScreen(rig.s, saved);
  EXPECT_NE(Visible(rig.line.sent).find(shown), std::string::npos);
  EXPECT_EQ(rig.Row(1), shown);
}

// Rows 1 to 23 go to the caller row by row in runs of one colour; a
// blinking character 0 goes out as itself in blinking colours. The local
// screen shows them as they were, status lines kept.
TEST(ReplayScreen, SendsRowsOneToTwentyThreeInTheirColours) {
  DoorRig rig;
  terminal::SavedScreen saved{};
  const uint8_t attrs[] = {0x07, 0x1E, 0x4F, 0x8C, 0x0A, 0xF1};
  std::string rows;
  for (int i = 0; i < 2000; ++i) {
    uint8_t ch = static_cast<uint8_t>('A' + (i * 7) % 26);
    uint8_t attr = attrs[(i / 13) % 6];
    if (i == 5 * 80) {  // character 0, bright red, blinking
      ch = 0;
      attr = 0x8C;
    }
    saved[static_cast<size_t>(i)] = static_cast<uint16_t>(attr << 8 | ch);
    if (i < 23 * 80)
      rows += (i % 80 == 0 && i > 0 ? "\r\n" : "") + std::string(1, static_cast<char>(ch));
  }
  lintel::ReplayScreen(rig.s, saved);
  std::string sent = rig.line.sent;
  size_t clear = sent.find("\x1b[2J");
  ASSERT_NE(clear, std::string::npos);
  EXPECT_EQ(Visible(sent.substr(clear + 4)), rows);
  EXPECT_TRUE(rig.SentHas("\x1b[1;14f\x1b[1;33;44mN"));  // attribute 0x1E from column 14
  EXPECT_TRUE(rig.SentHas(std::string("\x1b[6;1f\x1b[1;31;40m\x1b[5;31;40m") + '\0'));
  for (int row = 1; row <= 23; ++row)
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(rig.screen.Cell(Row(row), Col(col)),
                saved[static_cast<size_t>((row - 1) * 80 + col - 1)])
          << row << "," << col;
  EXPECT_NE(rig.Row(24).find("PAT CALLER"), std::string::npos);
}

}  // namespace
