// The exit sequence: farewell texts in both modes, the write-back and the
// port release, the local test's own ending, and the unknown drop file.
#include <gtest/gtest.h>

#include <string>

#include "door_rig.h"

namespace {

int Exit(DoorRig& rig, lintel::Farewell how) {
  return rig.Run([&] { lintel::ExitDoor(rig.s, how); });
}

// A DOOR.SYS session, so that the write-back has somewhere to go.
void DoorSys(DoorRig& rig) {
  rig.s.DropFileType = session::DropKind::kDoorSys;
  rig.s.DropFilePath = "DOOR.SYS";
  rig.s.ComPortText = "COM1:";
  rig.s.BBSName = "  Test BBS ";
}

TEST(ExitDoor, FarewellThenWriteBackThenPortRelease) {
  DoorRig rig;
  DoorSys(rig);
  rig.s.ConfigOpen = true;
  bool writtenBeforeFarewell = false;
  rig.line.onSend = [&](std::string_view) {
    writtenBeforeFarewell = writtenBeforeFarewell || ScratchDir::Has("DOOR.SYS");
  };
  EXPECT_EQ(Exit(rig, lintel::Farewell::kShow), 0);
  std::string seen = Visible(rig.line.sent);
  EXPECT_NE(seen.find("Thank you for using Wall Scrawls"), std::string::npos);
  EXPECT_NE(seen.find("Please wait while Test BBS reloads."), std::string::npos);
  EXPECT_TRUE(rig.SentHas("\x1b[1;33;40mThank you for using "));
  EXPECT_FALSE(writtenBeforeFarewell);
  EXPECT_TRUE(ScratchDir::Has("DOOR.SYS"));
  EXPECT_FALSE(rig.line.IsOpen());
  EXPECT_FALSE(rig.s.ConfigOpen);
}

// "Wall Scrawls" makes a 32-character measure text: 24 blanks of indent.
TEST(ExitDoor, PlainFarewellIsIndented) {
  DoorRig rig;
  DoorSys(rig);
  rig.s.AnsiMode = 0;
  EXPECT_EQ(Exit(rig, lintel::Farewell::kShow), 0);
  EXPECT_EQ(rig.line.sent, "\r\n" + std::string(24, ' ') + "Thank you for using Wall Scrawls\r\n" +
                               "\r\n" + std::string(22, ' ') +
                               "Please wait while Test BBS reloads. \r\n");
}

TEST(ExitDoor, NoFarewellWhenSkipped) {
  DoorRig rig;
  DoorSys(rig);
  EXPECT_EQ(Exit(rig, lintel::Farewell::kSkip), 0);
  EXPECT_TRUE(rig.line.sent.empty());
  EXPECT_TRUE(ScratchDir::Has("DOOR.SYS"));
  EXPECT_FALSE(rig.line.IsOpen());
}

// The hang-up during the farewell hands the ending to CarrierLost, whose
// own ExitDoor must not be entered again through the event, even by a
// handler that re-arms it and a line that keeps raising it.
TEST(ExitDoor, CarrierLossDuringTheFarewellEndsTheDoorOnce) {
  DoorRig rig;
  DoorSys(rig);
  int handled = 0;
  rig.s.CarrierLoss.Install([&](session::Session& x) {
    ++handled;
    x.CarrierLoss.Arm();
    lintel::CarrierLost(x);
  });
  rig.line.onSend = [&](std::string_view bytes) {
    if (bytes.find("Thank you") != std::string_view::npos) rig.line.HangUpAt(rig.clock.Millis());
  };
  EXPECT_EQ(Exit(rig, lintel::Farewell::kShow), 0);
  EXPECT_EQ(handled, 1);
  EXPECT_FALSE(rig.s.CarrierLoss.Armed());
  EXPECT_FALSE(rig.SentHas("Please wait"));
  EXPECT_TRUE(rig.ScreenHas("Carrier lost ... Loading"));
  EXPECT_TRUE(ScratchDir::Has("DOOR.SYS"));
  EXPECT_EQ(rig.line.closes, 1);
  EXPECT_EQ(rig.s.LocalMode, 0);  // the host's mode stays for the write-back
}

TEST(ExitDoor, LocalCommandLineOnlyReturnsToDos) {
  DoorRig rig;
  DoorSys(rig);
  rig.s.CommandLine = "scrawl.cfg local";
  EXPECT_EQ(Exit(rig, lintel::Farewell::kShow), 0);
  EXPECT_TRUE(rig.ScreenHas("Returning you to DOS"));
  EXPECT_TRUE(rig.line.sent.empty());
  EXPECT_FALSE(ScratchDir::Has("DOOR.SYS"));
}

TEST(ExitDoor, UnknownDropFileShowsTheWriteError) {
  DoorRig rig;
  EXPECT_EQ(Exit(rig, lintel::Farewell::kSkip), 0);
  EXPECT_EQ(rig.Row(20).substr(19), "Error writing System File!!");
  EXPECT_NE(rig.Row(8).find('#'), std::string::npos);
  EXPECT_GE(rig.clock.Millis(), 4000);
  EXPECT_TRUE(rig.line.sent.empty());
}

}  // namespace
