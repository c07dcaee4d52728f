// The watchdogs: keyboard time-out, time limit, the idle port re-open, the
// idle time across midnight, and carrier loss while waiting, while sending and at a
// failed re-open.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "door_rig.h"

using std::chrono::minutes;

namespace {

TEST(CheckTime, KeyboardTimeOutAfterFiveMinutes) {
  DoorRig rig;
  int64_t quietUntil = -1;
  rig.line.onSend = [&](std::string_view bytes) {
    if (quietUntil < 0 && std::string(bytes).find("Keyboard timeout") != std::string::npos)
      quietUntil = rig.clock.Millis();
  };
  EXPECT_EQ(rig.Run([&] { lintel::PressEnter(rig.s); }), 0);
  EXPECT_GE(quietUntil, 301000);
  EXPECT_LT(quietUntil, 302000);
  EXPECT_TRUE(rig.SentHas("Keyboard timeout after 5.0 minutes . . .\x1b[0m\a"));
  EXPECT_GT(rig.line.sent.find("Thank you for using "), rig.line.sent.find("Keyboard timeout"));
  EXPECT_GE(rig.clock.Millis(), quietUntil + 3000);  // three seconds to read it
  // The port was closed and opened again two or three times in each of the
  // windows at 50 to 55 and 110 to 115 seconds of idleness.
  int reopens = rig.line.opens - 1;
  EXPECT_GE(reopens, 4);
  EXPECT_LE(reopens, 6);
  EXPECT_EQ(rig.line.closes, reopens + 1);
}

TEST(CheckTime, ReopensAreInvisibleToTheCaller) {
  DoorRig rig;
  std::vector<int64_t> sendTimes;
  rig.line.onSend = [&](std::string_view) { sendTimes.push_back(rig.clock.Millis()); };
  rig.line.TypeAt(rig.In(120), "\r");
  EXPECT_EQ(rig.Input({.maxLength = 10}), -1);
  EXPECT_EQ(rig.line.opens - 1, rig.line.closes);
  EXPECT_GE(rig.line.closes, 4);
  for (int64_t t : sendTimes) EXPECT_TRUE(t == 0 || t == 120000) << t;
}

// The port is re-opened at a pass inside the windows of 50 to 55 and 110
// to 115 idle seconds, and at no other moment, unless the session is local
// and says so (a local mode with a caller's speed still re-opens). The
// caller's last key comes at 11 s, so the status refresh at 60 s makes a
// pass at 49 idle seconds. A window's first pass comes as it opens, a
// re-open takes two seconds and a pass, and the refresh brings one more.
TEST(CheckTime, ReopensFallOnTheWindowsOfIdleness) {
  struct Case {
    int16_t localMode;
    const char* baudRate;
    std::vector<int64_t> closedAt;  // seconds
  } cases[] = {{0, "38400", {61, 64, 66, 121, 124, 126}},
               {0, "LOCAL", {61, 64, 66, 121, 124, 126}},
               {1, "38400", {61, 64, 66, 121, 124, 126}},
               {1, "LOCAL", {}}};
  for (const Case& c : cases) {
    DoorRig rig;
    rig.s.LocalMode = c.localMode;
    rig.s.BaudRate = c.baudRate;
    std::vector<int64_t> closedAt;
    rig.line.trace = [&](const char* what) {
      if (std::string(what) == "close") closedAt.push_back(rig.clock.Millis() / 1000);
    };
    // A local session takes the sysop's keys alone.
    auto type = [&](double at, const char* key) {
      if (c.localMode == 1) {
        rig.keys.PressAt(rig.In(at), key);
      } else {
        rig.line.TypeAt(rig.In(at), key);
      }
    };
    type(11, "a");
    type(161, "\r");
    EXPECT_EQ(rig.Input({.maxLength = 10}), -1);
    EXPECT_EQ(closedAt, c.closedAt) << c.localMode << " " << c.baudRate;
  }
}

// The reopen planner at the windows' edges: inside a window (both ends
// included) each pass re-opens and the next comes a second later; before a
// window the next pass is its start; after the last one, and for a port
// that is never re-opened, the next is the keyboard time-out.
TEST(CheckTime, TheIdlePlanMeetsEachWindowAndThenTheTimeOut) {
  struct Case {
    int64_t idle;
    bool reopens;
    bool reopen;
    int64_t next;
  } cases[] = {{0, true, false, 50},    {49, true, false, 50},   {50, true, true, 51},
               {55, true, true, 56},    {56, true, false, 110},  {110, true, true, 111},
               {115, true, true, 116},  {116, true, false, 301}, {300, true, false, 301},
               {50, false, false, 301}, {0, false, false, 301}};
  for (const Case& c : cases) {
    const lintel::IdlePlan plan = lintel::PlanIdle(std::chrono::seconds{c.idle}, c.reopens);
    EXPECT_EQ(plan.reopen, c.reopen) << c.idle << " " << c.reopens;
    EXPECT_EQ(plan.next, std::chrono::seconds{c.next}) << c.idle << " " << c.reopens;
  }
}

// With no sysop keys the door ends at the first check after MinutesLeft has
// dropped to 1; each Up arrow gives five minutes more.
TEST(CheckTime, TimeLimitEndsTheDoor) {
  struct Case {
    int16_t timeLeft;
    int ups;
    int64_t endsAt;  // seconds
  } cases[] = {{10, 0, 540}, {10, 2, 1140}, {1, 0, 0}};
  for (const Case& c : cases) {
    DoorRig rig;
    rig.s.TimeLeft = minutes(c.timeLeft);
    rig.Restart();
    for (int i = 0; i < c.ups; ++i)
      rig.keys.PressAt(rig.In(1 + i), platform::ExtendedKey(platform::kUp));
    for (int minute = 1; minute < 30; ++minute) rig.line.TypeAt(rig.In(60.0 * minute), "a");
    int64_t endedAt = -1;
    rig.line.onSend = [&](std::string_view bytes) {
      if (endedAt < 0 &&
          std::string(bytes).find("Sorry, but your time has expired!") != std::string::npos)
        endedAt = rig.clock.Millis();
    };
    EXPECT_EQ(rig.Input({.maxLength = 100}), 0);
    EXPECT_GE(endedAt, c.endsAt * 1000) << c.timeLeft << " " << c.ups;
    EXPECT_LT(endedAt, c.endsAt * 1000 + 1000) << c.timeLeft << " " << c.ups;
    EXPECT_TRUE(rig.SentHas("Thank you for using "));
  }
}

// A keystroke at 23:59:59 and then silence: the idle time is counted
// across midnight, so the port is re-opened in its windows and the time-out
// comes five minutes later, while the door still counts on past midnight.
TEST(CheckTime, IdleTimeRunsOnAcrossMidnight) {
  DoorRig rig;
  rig.clock.Set(23, 59, 58);
  rig.Restart();
  const int64_t t0 = rig.clock.Millis();
  rig.line.TypeAt(rig.In(1), "a");
  int64_t timedOutAt = -1;
  rig.line.onSend = [&](std::string_view bytes) {
    if (timedOutAt < 0 && std::string(bytes).find("Keyboard timeout") != std::string::npos)
      timedOutAt = rig.clock.Millis();
  };
  EXPECT_EQ(rig.Input({.maxLength = 10}), 0);
  EXPECT_GE(timedOutAt - t0, 302000);
  EXPECT_LT(timedOutAt - t0, 303000);
  EXPECT_GE(rig.line.opens - 1, 4);           // both re-open windows came
  EXPECT_EQ(rig.s.MinutesLeft, minutes(55));  // the door counts on past midnight
}

// The answer's own time limit is counted across midnight too.
TEST(GetInput, TimeOutAcrossMidnight) {
  DoorRig rig;
  rig.clock.Set(23, 58, 30);
  rig.Restart();
  const int64_t t0 = rig.clock.Millis();
  EXPECT_EQ(rig.Input(kAddQuestion), -1);
  EXPECT_EQ(rig.s.InputText, "-1");
  EXPECT_GE(rig.clock.Millis() - t0, 181000);
  EXPECT_LT(rig.clock.Millis() - t0, 182500);
}

// Closing any line but a serial port would hang the caller up, so only a
// serial port is re-opened while the caller idles.
TEST(CheckTime, OnlyASerialPortIsReopened) {
  struct Case {
    platform::LineKind kind;
    bool reopens;
  } cases[] = {{platform::LineKind::kSerialDevice, true},
               {platform::LineKind::kPseudoTerminal, false},
               {platform::LineKind::kStdio, false}};
  for (const Case& c : cases) {
    DoorRig rig;
    rig.line.kind = c.kind;
    rig.line.TypeAt(rig.In(60), "\r");
    EXPECT_EQ(rig.Input({.maxLength = 10}), -1);
    int kind = static_cast<int>(c.kind);
    EXPECT_EQ(rig.line.closes, rig.line.opens - 1) << kind;
    if (c.reopens) {
      EXPECT_GE(rig.line.closes, 2) << kind;  // two or three in the window
      EXPECT_LE(rig.line.closes, 3) << kind;
    } else {
      EXPECT_EQ(rig.line.closes, 0) << kind;
    }
    EXPECT_TRUE(rig.line.IsOpen());
    EXPECT_TRUE(rig.SentHas("\x1b[")) << kind;  // the caller was not dropped
  }
}

TEST(CheckTime, LocalSessionNeverReopens) {
  DoorRig rig;
  rig.s.LocalMode = 1;
  rig.s.BaudRate = "LOCAL";
  rig.keys.PressAt(rig.In(120), "\r");
  EXPECT_EQ(rig.Input({.maxLength = 10}), -1);
  EXPECT_EQ(rig.line.opens, 1);
  EXPECT_EQ(rig.line.closes, 0);
}

// A DOOR.SYS session whose carrier handling is armed, as start-up leaves it.
void ArmCarrier(DoorRig& rig) {
  rig.s.DropFileType = session::DropKind::kDoorSys;
  rig.s.DropFilePath = "DOOR.SYS";
  rig.s.ComPortText = "COM1:";
  rig.s.CarrierLoss.Install([](session::Session& x) { lintel::CarrierLost(x); });
}

void ExpectCarrierLostExit(DoorRig& rig) {
  EXPECT_TRUE(rig.ScreenHas("Carrier lost ... Loading Test BBS"));
  EXPECT_TRUE(ScratchDir::Has("DOOR.SYS"));  // written back
  EXPECT_FALSE(rig.line.IsOpen());
  EXPECT_FALSE(rig.SentHas("Thank you"));
  // The port went back; the session keeps the host's mode, so the
  // write-back tells the host's port.
  EXPECT_EQ(rig.s.LocalMode, 0);
}

TEST(CarrierLost, HangUpWhileWaiting) {
  DoorRig rig;
  ArmCarrier(rig);
  rig.line.Type("ab");
  rig.line.HangUpAt(rig.In(5));
  EXPECT_EQ(rig.Input({.maxLength = 10}), 0);
  EXPECT_LT(rig.clock.Millis(), 6000);
  ExpectCarrierLostExit(rig);
}

// In the middle of a chat line, as the sysop's chat runs on top of the
// caller's answer: the visit ends as from any other wait.
TEST(CarrierLost, HangUpInAChat) {
  DoorRig rig;
  ArmCarrier(rig);
  rig.keys.PressAt(rig.In(1), platform::ExtendedKey(platform::kF10));
  rig.line.TypeAt(rig.In(2), "hel");
  rig.line.HangUpAt(rig.In(3));
  EXPECT_EQ(rig.Input({.maxLength = 10}), 0);
  EXPECT_LT(rig.clock.Millis(), 4000);
  ExpectCarrierLostExit(rig);
  EXPECT_FALSE(rig.SentHas("Sysop CHAT ended"));
}

TEST(CarrierLost, HangUpWhileAFileIsSent) {
  DoorRig rig;
  ArmCarrier(rig);
  std::string file;
  for (int i = 1; i <= 10; ++i) file += "line " + std::to_string(i) + "\r\n";
  ScratchDir::Put("MAIN.ASC", file);
  int lines = 0;
  rig.line.onSend = [&](std::string_view bytes) {
    if (std::string(bytes).starts_with("line ") && ++lines == 3)
      rig.line.HangUpAt(rig.clock.Millis());
  };
  std::string name = "MAIN.ASC";
  EXPECT_EQ(rig.Run([&] { lintel::ShowFile(rig.s, name); }), 0);
  EXPECT_TRUE(rig.SentHas("line 3"));
  EXPECT_FALSE(rig.SentHas("line 4"));
  ExpectCarrierLostExit(rig);
}

TEST(CarrierLost, FailedReopenIsACarrierLoss) {
  DoorRig rig;
  ArmCarrier(rig);
  rig.line.openFails = true;
  EXPECT_EQ(rig.Input({.maxLength = 10}), 0);
  EXPECT_GE(rig.clock.Millis(), 50000);
  EXPECT_LT(rig.clock.Millis(), 53000);
  ExpectCarrierLostExit(rig);
}

}  // namespace
