// CALLINFO.BBS, CHAIN.TXT, DORINFOx.DEF, SFDOORS.DAT and TRIBBS.SYS: read,
// a visit, and the write-back compared byte for byte.
#include <algorithm>

#include "dropfiles/drop_dir.h"

using std::chrono::minutes;

namespace {

// Lines 1..n of a file where the given lines hold values and the others
// are empty.
std::vector<std::string> Lines(size_t n,
                               std::initializer_list<std::pair<size_t, std::string>> set) {
  std::vector<std::string> l(n);
  for (const auto& [line, value] : set) l[line - 1] = value;
  return l;
}

TEST_F(DropDir, CallinfoRoundTrip) {
  Write("CALLINFO.BBS", Fixture("callinfo.bbs"));
  ASSERT_EQ(ReadDrop("CALLINFO.BBS"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kCallinfo);
  EXPECT_EQ(s.BaudRate, "19200");
  EXPECT_EQ(s.LocalMode, 0);
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.LogonTime, "14:05");
  EXPECT_EQ(s.LogonMinute, 845);
  EXPECT_EQ(s.LastDate, "03-17-95");
  EXPECT_TRUE(s.ErrorCorrected);
  EXPECT_EQ(s.NodeNumber, 3);
  EXPECT_EQ(s.PortSpeed, "38400");
  EXPECT_EQ(s.DisplayOn, -1);
  Visit();
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("CALLINFO.BBS"), Fixture("callinfo.bbs.expected"));
}

TEST_F(DropDir, CallinfoSpeedPortAndNode) {
  struct Case {
    const char* code;
    const char* line28;
    const char* port;
    const char* node;
    const char* baud;
    int16_t nodeNumber;
    const char* codeBack;
  } cases[] = {
      {"5", "", "COM1", "", "LOCAL", 1, "5"},       {"7", "", "COM1:", "0", "7", 1, "7"},
      {"0", "local", "COM1", "2", "LOCAL", 2, "5"}, {"3", "", "COM5", "-3", "LOCAL", 1, "5"},
      {"1", "", "COM4", "4", "300", 4, "1"},
  };
  for (const Case& c : cases) {
    Reset();
    Write("CALLINFO.BBS", Text(Lines(30, {{2, c.code}, {28, c.line28}, {29, c.port}})) +
                              (c.node[0] ? Text({"", "", "", "", c.node}) : ""));
    ASSERT_EQ(ReadDrop("CALLINFO.BBS"), -1);
    EXPECT_EQ(s.BaudRate, c.baud) << c.code;
    EXPECT_EQ(s.NodeNumber, c.nodeNumber) << c.node;
    ASSERT_EQ(WriteBack(), -1);
    std::string back = Read("CALLINFO.BBS");
    EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), c.node[0] ? 35 : 30);
    EXPECT_TRUE(back.starts_with("\r\n" + std::string(c.codeBack) + "\r\n")) << c.code;
    if (c.node[0]) {
      EXPECT_TRUE(back.ends_with("\r\n" + std::to_string(c.nodeNumber) + "\r\n"));
    }
  }
}

TEST_F(DropDir, ChainTxtIsReadAndLeftAlone) {
  Write("chain.txt", Fixture("chain.txt"));
  ASSERT_EQ(ReadDrop("CHAIN.TXT"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kChainTxt);
  EXPECT_EQ(s.UserRecord, 1234);
  EXPECT_EQ(s.Alias, "PATTY");
  EXPECT_EQ(s.FirstName, "PAT");
  EXPECT_EQ(s.LastDate, "03/17/95");
  EXPECT_EQ(s.SecurityLevel, 40000);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.TimeLeft, minutes(29));
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.MinutesUsed, minutes(23));
  EXPECT_EQ(s.Uploads, 70000);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.DisplayOn, -1);
  // The logon time comes from the seconds of line 24 (50700 = 14:05).
  EXPECT_EQ(s.LogonTime, "14:05");
  EXPECT_EQ(s.LogonMinute, 845);
  Visit();
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("chain.txt"), Fixture("chain.txt"));
}

TEST_F(DropDir, ChainTxtLocalAndOutOfDayLogon) {
  Write("CHAIN.TXT", Text(Lines(29, {{14, "0"}, {20, "14.4 KB"}, {24, "90000"}})));
  ASSERT_EQ(ReadDrop("CHAIN.TXT"), -1);
  EXPECT_EQ(s.GraphicsMode, 0);
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.LocalMode, 1);
  EXPECT_EQ(s.LogonTime, "10:00");
  EXPECT_EQ(s.LogonMinute, 600);
}

TEST_F(DropDir, DorinfoRoundTrip) {
  Write("DORINFO1.DEF", Fixture("dorinfo1.def"));
  ASSERT_EQ(ReadDrop("DORINFO1.DEF"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kDorinfo);
  EXPECT_EQ(s.UserName, "PAT CALLER");
  EXPECT_EQ(s.BaudRate, "19200");
  EXPECT_EQ(s.PortSpeed, "19200");
  EXPECT_EQ(s.ComPort, 2);
  EXPECT_EQ(s.NodeNumber, 1);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.TimesOn, 1);
  EXPECT_EQ(s.LastDate, "01-01-80");
  EXPECT_EQ(s.LogonTime, "10:00");
  Visit();
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("DORINFO1.DEF"), Fixture("dorinfo1.def.expected"));
}

// COM0 is local whatever line 5 says and goes back as COM0; a bare rate is
// the rate; the node is the digit in the name; a file of 12 lines goes
// back with 12; negative minutes keep their sign.
TEST_F(DropDir, DorinfoCom0) {
  Write("DORINFO7.DEF", Text(Lines(12, {{4, "COM0"}, {5, "2400"}, {10, "0"}, {11, "10"}})));
  ASSERT_EQ(ReadDrop("DORINFO7.DEF"), -1);
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.LocalMode, 1);
  EXPECT_EQ(s.ComPort, 1);
  EXPECT_EQ(s.NodeNumber, 7);
  EXPECT_EQ(s.GraphicsMode, 0);
  Visit(-5);
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("DORINFO7.DEF"),
            Text({"", "", "", "COM0", "2400", "", "", "", "", "0", " 10", "-5"}));

  Reset();
  Write("DORINFO7.DEF", Text(Lines(13, {{4, "COM9"}, {5, "2400"}})));
  ASSERT_EQ(ReadDrop("DORINFO7.DEF"), -1);
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(s.ComPort, 1);
}

// The node is the 8th of the path's last 12 characters; a letter counts
// only in a name of the form DORINFO<letter>.DEF, in any case.
TEST_F(DropDir, DorinfoNodeFromTheName) {
  struct Case {
    const char* path;
    int16_t node;
  } cases[] = {
      {"DORINFO1.DEF", 1},  {"NODE1/DORINFO.DEF", 1},  {"DORINFOA.DEF", 10},
      {"DORINFOa.DEF", 10}, {"DORINFOZ.DEF", 35},      {"DORINFO.DEF", 1},
      {"DORINFO0.DEF", 1},  {"NODE7/DORINFO9.DEF", 9}, {"NODES\\DORINFO3.DEF", 3},
  };
  for (const Case& c : cases) {
    Reset();
    std::string onDisk = c.path;
    std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
    std::filesystem::path folder = std::filesystem::path(onDisk).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder);
    Write(onDisk, Text(Lines(13, {{4, "COM1"}, {5, "2400"}})));
    ASSERT_EQ(ReadDrop(c.path), -1) << c.path;
    EXPECT_EQ(s.NodeNumber, c.node) << c.path;
  }
}

TEST_F(DropDir, SfdoorsRoundTrip) {
  Write("SFDOORS.DAT", Fixture("sfdoors.dat"));
  ASSERT_EQ(ReadDrop("SFDOORS.DAT"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kSfdoors);
  EXPECT_EQ(s.BaudRate, "19200");
  EXPECT_EQ(s.AnsiMode, -1);
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_TRUE(s.ErrorCorrected);
  EXPECT_EQ(s.LogonSeconds, 50700);
  EXPECT_EQ(s.LogonTime, "14:5");
  EXPECT_EQ(s.LogonMinute, 600);  // the start time
  EXPECT_EQ(s.LastDate, "12-20-26");
  EXPECT_EQ(s.TimesOn, 1);
  Visit();
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("SFDOORS.DAT"), Fixture("sfdoors.dat.expected"));
}

TEST_F(DropDir, SfdoorsLocalAndShort) {
  Write("SFDOORS.DAT", Text(Lines(32, {{5, "0"}, {10, "FALSE"}})));
  ASSERT_EQ(ReadDrop("SFDOORS.DAT"), -1);
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.AnsiMode, 0);
  EXPECT_EQ(s.LogonTime, "0:0");
  Visit(0, 0);
  ASSERT_EQ(WriteBack(), -1);
  std::string back = Read("SFDOORS.DAT");
  EXPECT_EQ(std::count(back.begin(), back.end(), '\n'), 32);
  EXPECT_EQ(back.substr(0, 18), "0\r\n\r\n\r\n\r\n0\r\n0\r\n0\r\n");
}

TEST_F(DropDir, TribbsRoundTrip) {
  Write("TRIBBS.SYS", Fixture("tribbs.sys"));
  ASSERT_EQ(ReadDrop("TRIBBS.SYS"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kTribbs);
  EXPECT_EQ(s.UserName, "PAT CALLER ");
  EXPECT_EQ(s.FirstName, "PAT");
  EXPECT_EQ(s.ExpertMode, "N");
  EXPECT_EQ(s.AnsiMode, -1);
  EXPECT_EQ(s.SysopFirstName, "SAM");
  EXPECT_EQ(s.SysopLastName, "SYSOP");
  EXPECT_EQ(s.LocalMode, 0);
  Visit();
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("TRIBBS.SYS"), Fixture("tribbs.sys.expected"));
}

TEST_F(DropDir, TribbsLocalSpeedsGoBackAsZero) {
  Write("TRIBBS.SYS", Text(Lines(18, {{13, "0"}, {14, "0"}})));
  ASSERT_EQ(ReadDrop("TRIBBS.SYS"), -1);
  EXPECT_EQ(s.BaudRate, "LOCAL");
  EXPECT_EQ(s.PortSpeed, "LOCAL");
  EXPECT_EQ(s.LocalMode, 1);
  ASSERT_EQ(WriteBack(), -1);
  // A local visit runs in ANSI, but the caller's empty flag goes back.
  EXPECT_EQ(Read("TRIBBS.SYS"),
            Text({"0", "", "", "0", "", "", "0", "", "", "", "0", "0", "0", "0", "", "N", "", ""}));
}

}  // namespace
