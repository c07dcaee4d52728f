// DOOR.SYS and USERINFO.DAT, and the reading rules all line files share.
#include "dropfiles/drop_dir.h"

using std::chrono::minutes;

namespace {

TEST_F(DropDir, DoorSysRoundTrip) {
  Write("DOOR.SYS", Fixture("door.sys"));
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kDoorSys);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.BaudRate, "19200");
  EXPECT_EQ(s.LocalMode, 0);
  EXPECT_EQ(s.NodeNumber, 3);
  EXPECT_EQ(s.DisplayOn, -1);
  EXPECT_EQ(s.PrinterOn, 0);
  EXPECT_EQ(s.FirstName, "PAT");
  EXPECT_EQ(s.SecurityLevel, 40000);
  EXPECT_EQ(s.LastDate, "03-17-95");
  EXPECT_EQ(s.TimeLeft, minutes(45));
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.Uploads, 70000);
  EXPECT_TRUE(s.ErrorCorrected);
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
      {"COM1", "03-17-95", "NG", 1, "2400", "03-17-95", 0},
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

// The shortest file that still says who the caller is: missing lines are
// empty, numbers 0, flags off; the start time stands in for the logon
// time; the 19 lines go back as 19.
TEST_F(DropDir, DoorSysShortFile) {
  std::vector<std::string> l(19, "");
  l[0] = "COM1:";
  l[1] = "2400";
  l[2] = "8";
  Write("DOOR.SYS", Text(l));
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  EXPECT_EQ(s.NodeNumber, 0);
  EXPECT_EQ(s.DisplayOn, 0);
  EXPECT_EQ(s.TimeLeft, minutes(0));
  EXPECT_EQ(s.LogonTime, "10:00");
  EXPECT_EQ(s.LogonMinute, 600);
  Visit(5);
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("DOOR.SYS"), Text({"COM1:", "2400", "8", "0", "", "N", "N", "N", "N", "", "", "",
                                    "", "", "0", "0", "--", "", "5"}));
}

// Empty lines of the extended part go back empty, and the file keeps the
// 52 lines the host wrote; an empty line 44 gets the start time.
TEST_F(DropDir, DoorSysExtendedPartKeepsItsLines) {
  std::string door = Fixture("door.sys");
  std::vector<std::string> l;
  for (size_t a = 0, b; (b = door.find("\r\n", a)) != std::string::npos; a = b + 2) {
    l.push_back(door.substr(a, b - a));
  }
  l[34] = "";
  l[43] = "";
  Write("DOOR.SYS", Text(l));
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  EXPECT_EQ(s.LogonTime, "10:00");
  ASSERT_EQ(WriteBack(), -1);
  std::string back = Read("DOOR.SYS");
  EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 52);
  EXPECT_NE(back.find("\r\nC:\\PCB\\GEN\\\r\n\r\n" + l[35] + "\r\n"), std::string::npos);
  EXPECT_NE(back.find("\r\n03/16/95\r\n10:00\r\n09:30\r\n"), std::string::npos);
}

// Reading rules shared by the line files: blanks (spaces and tabs) trimmed,
// any line end (the first one the host wrote goes back), lines past the
// capacity ignored and written back as they were, names matched in any
// case.
TEST_F(DropDir, LineReadingRules) {
  std::filesystem::create_directory("bbs");
  Write("bbs/door.sys",
        "COM1:\n  2400  \r  8\t\r\n3\n\n\n\n\n\n PAT CALLER \t\n" + std::string(9, '\n'));
  ASSERT_EQ(ReadDrop("BBS/DOOR.SYS"), -1);
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(s.DataBits, 8);
  EXPECT_EQ(s.NodeNumber, 3);
  EXPECT_EQ(s.UserName, "PAT CALLER");
  ASSERT_EQ(WriteBack(), -1);
  std::string back = Read("bbs/door.sys");
  EXPECT_TRUE(back.starts_with("COM1:\n2400\n8\n3\n"));
  EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 19);
  EXPECT_EQ(back.find('\r'), std::string::npos);
  EXPECT_FALSE(Exists("BBS"));
  EXPECT_FALSE(Exists("bbs/DOOR.SYS"));

  std::vector<std::string> l(60, "9");
  l[0] = "COM1:";
  l[59] = " extra ";
  Write("DOOR.SYS", Text(l) + "1\r\n");
  ASSERT_EQ(ReadDrop("DOOR.SYS"), -1);
  EXPECT_EQ(s.MessagesLeft, 9);
  ASSERT_EQ(WriteBack(), -1);
  back = Read("DOOR.SYS");
  EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 61);
  EXPECT_TRUE(back.ends_with("\r\n extra \r\n1\r\n"));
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
  s.DropFileType = session::DropKind::kDoorSys;
  s.DropFilePath = "NODIR/DOOR.SYS";
  EXPECT_EQ(WriteBack(), 1);
  EXPECT_EQ(failed->what, dropfiles::Failure::What::kTrapped);
  EXPECT_TRUE(FailedWith(platform::ErrorCode::kFileNotFound, 203));
}

// USERINFO.DAT's values replace DOOR.SYS's; the DOOR.SYS beside it goes
// back with them and USERINFO.DAT stays untouched.
TEST_F(DropDir, UserinfoRoundTrip) {
  Write("DOOR.SYS", Fixture("door.sys"));
  Write("userinfo.dat", Fixture("userinfo.dat"));
  ASSERT_EQ(ReadDrop("USERINFO.DAT"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kUserinfo);
  EXPECT_EQ(s.DropFilePath, "USERINFO.DAT");
  EXPECT_EQ(s.UserName, "PATRICIA CALLER");
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.LocalMode, 1);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_FALSE(s.ErrorCorrected);
  EXPECT_EQ(s.LogonTime, "15:30");
  EXPECT_EQ(s.LogonMinute, 930);
  EXPECT_EQ(s.TimeLeft, minutes(30));
  Visit();
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("DOOR.SYS"), Fixture("door.sys.userinfo.expected"));
  EXPECT_EQ(Read("userinfo.dat"), Fixture("userinfo.dat"));
  EXPECT_EQ(s.DropFilePath, "USERINFO.DAT");
}

}  // namespace
