// DOOR32.SYS: read with the common rules, the line it names kept for the
// line factory, never written back, and a file too short for its minutes
// left the drop-file error.
#include <stdlib.h>

#include <filesystem>

#include "dropfiles/drop_dir.h"

using std::chrono::minutes;

namespace {

TEST_F(DropDir, Door32IsReadAndLeftAlone) {
  Write("mydoor32.sys", Fixture("door32.sys"));
  ASSERT_EQ(ReadDrop("MYDOOR32.SYS"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kDoor32);
  EXPECT_EQ(s.CommType, 2);
  EXPECT_EQ(s.CommHandle, 7);
  EXPECT_EQ(s.BaudRate, "115200");
  EXPECT_EQ(s.LocalMode, 0);
  EXPECT_EQ(s.HostSoftware, "Some BBS 1.0");
  EXPECT_EQ(s.UserRecord, 42);
  EXPECT_EQ(s.UserName, "Pat Caller");
  EXPECT_EQ(s.FirstName, "Pat");
  EXPECT_EQ(s.Alias, "Patty");
  EXPECT_EQ(s.SecurityLevel, 120);
  EXPECT_EQ(s.TimeLeft, minutes(45));
  EXPECT_EQ(s.Emulation, 1);
  EXPECT_EQ(s.AnsiMode, -1);
  EXPECT_EQ(s.NodeNumber, 3);
  Visit();
  ASSERT_EQ(WriteBack(), -1);  // a known kind, not written back
  EXPECT_EQ(Read("mydoor32.sys"), Fixture("door32.sys"));
}

TEST_F(DropDir, Door32FormsOfTheLines) {
  struct Case {
    const char* text;
    int commType, handle;
    bool local;
    int emulation, ansi, node, comPort;
    const char* com1 = nullptr;  // LINTEL_COM1, unset when null
  } cases[] = {
      // LF line ends, blanks around the values, lines 10 and 11 missing:
      // the terminal is asked, node 1.
      {"2\n -1 \n0\nHost\n1\nPat\nPat\n10\n30\n", 2, -1, false, -1, 0, 1, 0},
      {"0\n0\n0\nHost\n1\nPat\nPat\n10\n30\n0\n2\n", 0, 0, false, 0, 0, 2, 1},
      {"1\r2\r38400\rHost\r1\rPat\rPat\r10\r30\r1\r1\r", 1, 2, false, 1, -1, 1, 2},
      // Type 0, as hosts write it while they run the door on the caller's
      // pty: a caller, whatever LINTEL_COM1 says.
      {"0\n4\n38400\nHost\n1\nPat\nPat\n10\n30\n1\n1\n", 0, 4, false, 1, -1, 1, 1, "stdio"},
      {"0\n4\n38400\nHost\n1\nPat\nPat\n10\n30\n1\n1\n", 0, 4, false, 1, -1, 1, 1, "/dev/ttyS0"},
  };
  for (const Case& c : cases) {
    Reset();
    if (c.com1) {
      setenv("LINTEL_COM1", c.com1, 1);
    } else {
      unsetenv("LINTEL_COM1");
    }
    Write("DOOR32.SYS", c.text);
    ASSERT_EQ(ReadDrop("DOOR32.SYS"), -1) << c.text;
    EXPECT_EQ(s.CommType, c.commType) << c.text;
    EXPECT_EQ(s.CommHandle, c.handle) << c.text;
    EXPECT_EQ(s.LocalMode, c.local ? 1 : 0) << c.text;
    EXPECT_EQ(s.Emulation, c.emulation) << c.text;
    EXPECT_EQ(s.AnsiMode, c.ansi) << c.text;
    EXPECT_EQ(s.NodeNumber, c.node) << c.text;
    EXPECT_EQ(s.ComPort, c.comPort) << c.text;
    EXPECT_EQ(s.TimeLeft, minutes(30)) << c.text;
    EXPECT_EQ(s.BaudRate, c.local ? std::string("LOCAL") : s.PortSpeed) << c.text;
  }
  unsetenv("LINTEL_COM1");
}

TEST_F(DropDir, Door32WithoutItsMinutesLeftIsTheDropFileError) {
  for (const char* text : {"", "2\r\n7\r\n115200\r\nHost\r\n1\r\nPat\r\nPat\r\n10\r\n"}) {
    Reset();
    Write("DOOR32.SYS", text);
    EXPECT_EQ(ReadDrop("DOOR32.SYS"), 1);
    EXPECT_TRUE(FailedWith(platform::ErrorCode::kInputPastEnd, 140));
    EXPECT_EQ(Read("DOOR32.SYS"), text);
  }
}

}  // namespace
