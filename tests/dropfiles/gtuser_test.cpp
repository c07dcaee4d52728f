// GTUSER.BBS: one line of words, the port and node from the configuration
// file, never written back.
#include "dropfiles/drop_dir.h"

using std::chrono::minutes;

namespace {

TEST_F(DropDir, GtuserWordsAndConfigurationLines) {
  Write("gtuser.bbs", Fixture("gtuser.bbs"));
  s.Config = platform::TextReader("3\r\n4\r\n");
  s.ConfigOpen = true;
  rig.clock.Set(14, 25, 0);
  ASSERT_EQ(ReadDrop("GTUSER.BBS"), -1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kGtuser);
  EXPECT_EQ(s.ComPortText, "3");
  EXPECT_EQ(s.ComPort, 3);
  EXPECT_EQ(s.NodeNumber, 4);
  EXPECT_EQ(s.SecurityLevel, 52);
  EXPECT_EQ(s.UserName, "PAT CALLER");
  EXPECT_EQ(s.PortSpeed, "19200");
  EXPECT_EQ(s.BaudRate, "2400");
  EXPECT_EQ(s.GraphicsMode, -1);
  EXPECT_EQ(s.LastDate, "03-17-95");
  EXPECT_EQ(s.LogonTime, "14:05");
  EXPECT_EQ(s.TimeLeft, minutes(25));  // the smaller limit, 45, less 20 minutes
  EXPECT_EQ(s.DisplayOn, -1);
  ASSERT_EQ(WriteBack(), -1);
  EXPECT_EQ(Read("gtuser.bbs"), Fixture("gtuser.bbs"));
}

TEST_F(DropDir, GtuserVariants) {
  struct Case {
    const char* line;
    int32_t level;
    const char* user;
    const char* baud;
    int16_t timeLeft;  // read at 00:10
  } cases[] = {
      {"z PAT ; 1 2400 ANSI D 30 60 X 23:50", 1, "PAT  ", "2400", 10},
      {"# PAT CALLER 1 LOCAL,X NG D 60 30 X 00:05", 63, "PAT CALLER", "LOCAL", 25},
      {"5 PAT CALLER 1 MYLOCAL ANSI D 60 60 X 00:10", 57, "PAT CALLER", "LOCAL", 60},
  };
  for (const Case& c : cases) {
    Reset();
    Write("GTUSER.BBS", std::string(c.line) + "\r\n");
    rig.clock.Set(0, 10, 0);
    ASSERT_EQ(ReadDrop("GTUSER.BBS"), -1) << c.line;
    EXPECT_EQ(s.SecurityLevel, c.level) << c.line;
    EXPECT_EQ(s.UserName, c.user) << c.line;
    EXPECT_EQ(s.BaudRate, c.baud) << c.line;
    EXPECT_EQ(s.TimeLeft, minutes(c.timeLeft)) << c.line;
    EXPECT_EQ(s.ComPort, 1);
    EXPECT_EQ(s.NodeNumber, 1);
  }
}

// A line with too few words leaves a word without an end.
TEST_F(DropDir, GtuserTooFewWordsIsReported) {
  for (const char* line : {"A PAT CALLER 1 2400 ANSI D 60 60", "", "A"}) {
    Write("GTUSER.BBS", std::string(line) + "\r\n");
    EXPECT_EQ(ReadDrop("GTUSER.BBS"), 1) << line;
    EXPECT_EQ(failed->what, dropfiles::Failure::What::kTrapped) << line;
    EXPECT_TRUE(FailedWith(platform::ErrorCode::kIllegalFunctionCall, 47)) << line;
  }
  Write("GTUSER.BBS", "");
  EXPECT_EQ(ReadDrop("GTUSER.BBS"), 1);
  EXPECT_TRUE(FailedWith(platform::ErrorCode::kInputPastEnd, 45));  // the kind's own
}

}  // namespace
