// DOOR.SYS and USERINFO.DAT, and the reading rules all line files share.
#include "dropfiles/drop_dir.h"

namespace {

TEST_F(DropDir, DoorSysRoundTrip) {
  Write("DOOR.SYS", Fixture("door.sys"));
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  EXPECT_EQ(s.DropFileType, 3);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.BaudRate, "19200");
  EXPECT_EQ(s.LocalMode, 0);
  EXPECT_EQ(s.NodeNumber, 3);
  EXPECT_EQ(s.DisplayOn, -1);
  EXPECT_EQ(s.PrinterOn, 0);
  EXPECT_EQ(s.FirstName, "PAT");
  EXPECT_EQ(s.SecurityLevel, 40000);
  EXPECT_EQ(s.LastDate, "03-17-95");
  EXPECT_EQ(s.TimeLeft, 45);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.Uploads, 70000);
  EXPECT_EQ(s.ErrorCorrected, 1);
  EXPECT_EQ(s.LogonTime, "14:05");
  EXPECT_EQ(s.LogonMinute, 845);
  Visit();
  s.PrinterOn = -1;  // the sysop's printer key
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("DOOR.SYS"), Fixture("door.sys.expected"));
}

TEST_F(DropDir, DoorSysLineVariants) {
  struct Case {
    const char* port;
    const char* date;
    const char* graphics;
    int16_t comPort;
    const char* baud;
    const char* lastDate;
    int16_t graphicsMode;
  } cases[] = {
      {"COM1:", "03-17-1995", "GR", 1, "2400", "03-17-95", -1},
      {"COM0:", "03/17/95", "gr", 0, "LOCAL", "03-17-95", 0},
      {"COM1", "03-17-95", "NG", 0, "LOCAL", "03-17-95", 0},
      {"", "", "", 0, "LOCAL", "--", 0},
  };
  for (const Case& c : cases) {
    std::vector<std::string> l(31, "");
    l[0] = c.port;
    l[1] = "2400";
    l[16] = c.date;
    l[19] = c.graphics;
    Write("DOOR.SYS", Text(l));
    Reset();
    ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
    EXPECT_EQ(s.ComPort, c.comPort) << c.port;
    EXPECT_EQ(s.BaudRate, c.baud) << c.port;
    EXPECT_EQ(s.LocalMode, std::string(c.baud) == "LOCAL" ? 1 : 0);
    EXPECT_EQ(s.LastDate, c.lastDate) << c.date;
    EXPECT_EQ(s.GraphicsMode, c.graphicsMode) << c.graphics;
    // Line 1 and line 2 go back as read, even in a local session.
    ASSERT_EQ(WriteBack(), -1);
    std::string back = Read("DOOR.SYS");
    EXPECT_EQ(back.substr(0, back.find("\r\n2400\r\n")), c.port);
  }
}

// A short file: missing lines are empty, numbers 0, flags off; the start
// time stands in for the logon time; 32 lines go back.
TEST_F(DropDir, DoorSysShortFile) {
  Write("DOOR.SYS", Text({"COM1:", "2400", "8"}));
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  EXPECT_EQ(s.NodeNumber, 0);
  EXPECT_EQ(s.DisplayOn, 0);
  EXPECT_EQ(s.TimeLeft, 0);
  EXPECT_EQ(s.LogonTime, "10:00");
  EXPECT_EQ(s.LogonMinute, 600);
  Visit(5);
  ASSERT_EQ(WriteBack(), -1);
  std::string expected =
      Text({"COM1:", "2400", "8", "0", "",  "N", "N", "N", "N", "",  "", "",  "",  "",  "0", "0",
            "--",    "",     "5", "",  "0", "",  "",  "",  "",  "0", "", "0", "0", "0", "0", ""});
  EXPECT_EQ(Read("DOOR.SYS"), expected);
}

// The extended part goes back up to its first empty line; an empty line
// 44 gets the start time.
TEST_F(DropDir, DoorSysExtendedPartStopsAtFirstEmptyLine) {
  std::string door = Fixture("door.sys");
  std::vector<std::string> l;
  for (size_t a = 0, b; (b = door.find("\r\n", a)) != std::string::npos; a = b + 2) {
    l.push_back(door.substr(a, b - a));
  }
  l[43] = "";
  Write("DOOR.SYS", Text(l));
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  EXPECT_EQ(s.LogonTime, "10:00");
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_NE(Read("DOOR.SYS").find("\r\n03/16/95\r\n10:00\r\n09:30\r\n"), std::string::npos);

  l[34] = "";
  Write("DOOR.SYS", Text(l));
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  ASSERT_EQ(WriteBack(), -1);
  std::string back = Read("DOOR.SYS");
  EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 34);
  EXPECT_TRUE(back.ends_with("\r\nC:\\PCB\\GEN\\\r\n"));
}

// Reading rules shared by the line files: spaces (not tabs) trimmed, any
// line end, lines past the capacity ignored, names matched in any case.
TEST_F(DropDir, LineReadingRules) {
  std::filesystem::create_directory("bbs");
  Write("bbs/door.sys", "COM1:\n  2400  \r  8\t\r\n3\n\n\n\n\n\n PAT CALLER \t\n");
  ASSERT_EQ(ReadDrop("BBS/DOOR.SYS"), -1);
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(s.DataBits, 8);
  EXPECT_EQ(s.NodeNumber, 3);
  EXPECT_EQ(s.UserName, "PAT CALLER \t");
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_TRUE(Read("bbs/door.sys").starts_with("COM1:\r\n2400\r\n8\r\n3\r\n"));
  EXPECT_FALSE(Exists("BBS"));
  EXPECT_FALSE(Exists("bbs/DOOR.SYS"));

  std::vector<std::string> l(60, "9");
  l[0] = "COM1:";
  Write("DOOR.SYS", Text(l) + "1\r\n");
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  EXPECT_EQ(s.MessagesLeft, 9);
  ASSERT_EQ(WriteBack(), -1);
  std::string back = Read("DOOR.SYS");
  EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 52);
}

TEST_F(DropDir, ReplacingKeepsTheFileMode) {
  Write("DOOR.SYS", Fixture("door.sys"));
  ASSERT_EQ(chmod("DOOR.SYS", 0640), 0);
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  ASSERT_EQ(WriteBack(), -1);
  struct stat st;
  ASSERT_EQ(stat("DOOR.SYS", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 1);
}

TEST_F(DropDir, WriteFailureIsReportedAtTheWritersLocation) {
  s.DropFileType = 3;
  s.DropFilePath = "NODIR/DOOR.SYS";
  EXPECT_EQ(WriteBack(), 1);
  EXPECT_NE(Read("LINTEL.ERR").find("#  53  in Line 203 "), std::string::npos);
}

// USERINFO.DAT's values replace DOOR.SYS's; the DOOR.SYS beside it goes
// back with them and USERINFO.DAT stays untouched.
TEST_F(DropDir, UserinfoRoundTrip) {
  Write("DOOR.SYS", Fixture("door.sys"));
  Write("userinfo.dat", Fixture("userinfo.dat"));
  ASSERT_EQ(ReadDrop("USERINFO.DAT"), -1);
  EXPECT_EQ(s.DropFileType, 8);
  EXPECT_EQ(s.DropFilePath, "USERINFO.DAT");
  EXPECT_EQ(s.UserName, "PATRICIA CALLER");
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.LocalMode, 1);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.ErrorCorrected, 0);
  EXPECT_EQ(s.LogonTime, "15:30");
  EXPECT_EQ(s.LogonMinute, 930);
  EXPECT_EQ(s.TimeLeft, 30);
  Visit();
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("DOOR.SYS"), Fixture("door.sys.userinfo.expected"));
  EXPECT_EQ(Read("userinfo.dat"), Fixture("userinfo.dat"));
  EXPECT_EQ(s.DropFilePath, "USERINFO.DAT");
}

}  // namespace
