// Choosing the kind by the end of the path, the existence check, the
// configuration error, and the completion rules.
#include "dropfiles/drop_dir.h"

namespace {

using dropfiles::CompleteDropFile;

// With no file present, each kind's reader records its code and the
// existence check reports error 53 at the kind's location.
TEST_F(DropDir, MissingFileReportsKindAndLocation) {
  struct Case {
    const char* path;
    int16_t type;
    int location;
  } cases[] = {
      {"PCBOARD.SYS", 1, 50},  {"DOOR.SYS", 3, 30},
      {"MYDOOR.SYS", 3, 30},   {"CALLINFO.BBS", 4, 20},
      {"CHAIN.TXT", 5, 130},   {"DORINFO1.DEF", 6, 40},
      {"DORINFO.DEF", 6, 40},  {"C:\\BBS\\DORINFO3.DEF", 6, 40},
      {"SFDOORS.DAT", 7, 120}, {"USERINFO.DAT", 3, 30},  // its DOOR.SYS first
      {"GTUSER.BBS", 9, 45},   {"TRIBBS.SYS", 10, 73},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("LINTEL.ERR");
    s.DropFileType = 0;
    EXPECT_EQ(ReadDrop(c.path), 1) << c.path;
    EXPECT_EQ(s.DropFileType, c.type) << c.path;
    std::string log = Read("LINTEL.ERR");
    EXPECT_NE(log.find("#  53  in Line " + std::to_string(c.location) + " "), std::string::npos)
        << c.path << ": " << log;
  }
}

TEST_F(DropDir, UserinfoMissingBesideItsDoorSys) {
  Write("DOOR.SYS", Fixture("door.sys"));
  EXPECT_EQ(ReadDrop("USERINFO.DAT"), 1);
  EXPECT_EQ(s.DropFileType, 8);
  EXPECT_NE(Read("LINTEL.ERR").find("in Line 75 "), std::string::npos);
}

// Any name ending in USERS.SYS is a USERS.SYS; without its PCBOARD.SYS the
// reader says so and ends, creating nothing.
TEST_F(DropDir, UsersSysSuffixWithoutPcboardSys) {
  EXPECT_EQ(ReadDrop("XUSERS.SYS"), 1);
  EXPECT_EQ(s.DropFileType, 2);
  EXPECT_NE(rig.screen.Dump().find("Error reading PCBOARD.SYS"), std::string::npos);
  EXPECT_FALSE(Exists("XPCBOARD.SYS"));
  EXPECT_FALSE(Exists("LINTEL.ERR"));
}

TEST_F(DropDir, UnknownNamesAreAConfigurationError) {
  for (const char* path : {"DORINFO12.DEF", "DOOR.TXT", "SYS", ""}) {
    rig.screen.ClearAll();
    int64_t before = rig.clock.Millis();
    EXPECT_EQ(ReadDrop(path), 1) << path;
    EXPECT_EQ(s.DropFileType, 0) << path;
    std::string screen = rig.screen.Dump();
    EXPECT_NE(
        screen.find("Configuration error!  You must specify the path to one of the following:"),
        std::string::npos)
        << path;
    EXPECT_NE(screen.find("DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS"),
              std::string::npos);
    EXPECT_GE(rig.clock.Millis() - before, 2900);
  }
  EXPECT_FALSE(Exists("LINTEL.ERR"));
}

TEST_F(DropDir, CompletionRules) {
  struct Case {
    const char* user;
    const char* first;
    const char* baud;
    const char* wantFirst;
    int16_t local;
  } cases[] = {
      {"PAT CALLER", "", "2400", "PAT", 0},
      {"PAT", "", "LOCAL", "", 1},
      {"PAT CALLER", "PATRICIA", "Local", "PATRICIA", 0},
      {" PAT", "", "", "", 0},
  };
  for (const Case& c : cases) {
    s.UserName = c.user;
    s.FirstName = c.first;
    s.BaudRate = c.baud;
    s.LocalMode = 1;
    CompleteDropFile(s);
    EXPECT_EQ(s.FirstName, c.wantFirst) << c.user;
    EXPECT_EQ(s.LocalMode, c.local) << c.baud;
  }
}

TEST_F(DropDir, UnknownTypeWritesNothing) {
  s.DropFileType = 0;
  s.DropFilePath = "DOOR.SYS";
  bool known = true;
  EXPECT_EQ(WriteBack(&known), -1);
  EXPECT_FALSE(known);
  EXPECT_FALSE(Exists("DOOR.SYS"));
}

}  // namespace
