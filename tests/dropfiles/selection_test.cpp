// Choosing the kind by the end of the path, the existence check, the
// configuration error, and the completion rules.
#include "dropfiles/drop_dir.h"
#include "dropfiles/formats.h"

namespace {

using dropfiles::CompleteDropFile;

// With no file present, each kind's reader records its code and the
// existence check finds the drop file unreadable: error 53 at the kind's
// location.
TEST_F(DropDir, MissingFileReportsKindAndLocation) {
  using K = session::DropKind;
  struct Case {
    const char* path;
    session::DropKind type;
    int location;
  } cases[] = {
      {"PCBOARD.SYS", K::kPcboardSys, 50}, {"DOOR.SYS", K::kDoorSys, 30},
      {"MYDOOR.SYS", K::kDoorSys, 30},     {"CALLINFO.BBS", K::kCallinfo, 20},
      {"CHAIN.TXT", K::kChainTxt, 130},    {"DORINFO1.DEF", K::kDorinfo, 40},
      {"DORINFO.DEF", K::kDorinfo, 40},    {"C:\\BBS\\DORINFO3.DEF", K::kDorinfo, 40},
      {"SFDOORS.DAT", K::kSfdoors, 120},   {"USERINFO.DAT", K::kDoorSys, 30},  // its DOOR.SYS first
      {"GTUSER.BBS", K::kGtuser, 45},      {"TRIBBS.SYS", K::kTribbs, 73},
  };
  for (const Case& c : cases) {
    s.DropFileType = session::DropKind::kNone;
    EXPECT_EQ(ReadDrop(c.path), 1) << c.path;
    EXPECT_EQ(s.DropFileType, c.type) << c.path;
    EXPECT_EQ(failed->what, dropfiles::Failure::What::kUnreadable) << c.path;
    EXPECT_EQ(failed->message, "Error reading System File!!");
    EXPECT_TRUE(FailedWith(platform::ErrorCode::kFileNotFound, c.location)) << c.path;
  }
}

TEST_F(DropDir, UserinfoMissingBesideItsDoorSys) {
  Write("DOOR.SYS", Fixture("door.sys"));
  EXPECT_EQ(ReadDrop("USERINFO.DAT"), 1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kUserinfo);
  EXPECT_TRUE(FailedWith(platform::ErrorCode::kFileNotFound, 75));
}

// Any name ending in USERS.SYS is a USERS.SYS; without its PCBOARD.SYS the
// reader says so, creating nothing.
TEST_F(DropDir, UsersSysSuffixWithoutPcboardSys) {
  EXPECT_EQ(ReadDrop("XUSERS.SYS"), 1);
  EXPECT_EQ(s.DropFileType, session::DropKind::kUsersSys);
  EXPECT_EQ(failed->what, dropfiles::Failure::What::kBesideMissing);
  EXPECT_EQ(failed->message, "Error reading PCBOARD.SYS");
  EXPECT_EQ(failed->error.path, "XPCBOARD.SYS");
  EXPECT_FALSE(Exists("XPCBOARD.SYS"));
}

TEST_F(DropDir, UnknownNamesAreAConfigurationError) {
  s.DropFileNamedBy = "the drop file named on line 1 of SCRAWL.CFG";
  for (const char* path : {"DORINFO12.DEF", "DOOR.TXT", "SYS", ""}) {
    EXPECT_EQ(ReadDrop(path), 1) << path;
    EXPECT_EQ(s.DropFileType, session::DropKind::kNone) << path;
    EXPECT_EQ(failed->what, dropfiles::Failure::What::kUnknownKind);
    EXPECT_NE(failed->message.find(
                  "\nConfiguration error!  You must specify the path to one of the following:\n"),
              std::string::npos)
        << path;
    EXPECT_NE(
        failed->message.find("DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS"),
        std::string::npos);
    EXPECT_EQ(failed->note, std::string(path) +
                                ": the drop file named on line 1 of SCRAWL.CFG, of no kind the "
                                "door reads");
  }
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
  s.DropFileType = session::DropKind::kNone;
  s.DropFilePath = "DOOR.SYS";
  EXPECT_EQ(WriteBack(), 1);
  EXPECT_EQ(failed->what, dropfiles::Failure::What::kNothingRead);
  EXPECT_FALSE(Exists("DOOR.SYS"));
}

// The table of kinds: every code from 1 up has a row, and the row's own
// name selects it, not an earlier row's (a new row placed after a more
// general one would be shadowed).
TEST(Kinds, EachNameSelectsItsOwnRow) {
  using dropfiles::Kind;
  EXPECT_EQ(dropfiles::KindOf(session::DropKind::kNone), nullptr);
  int code = 1;
  for (; const Kind* row = dropfiles::KindOf(static_cast<session::DropKind>(code)); ++code) {
    std::string name(row->name);
    if (row->match == Kind::Match::kInLast12) name += "1.DEF";
    EXPECT_EQ(dropfiles::KindByPath("C:\\BBS\\" + name), row) << name;
  }
  EXPECT_GT(code, 10);
}

// CHAIN.TXT and GTUSER.BBS are known kinds that are not written back.
TEST_F(DropDir, KindsWithoutAWriterLeaveTheirFile) {
  for (auto [kind, name] : {std::pair{session::DropKind::kChainTxt, "CHAIN.TXT"},
                            std::pair{session::DropKind::kGtuser, "GTUSER.BBS"}}) {
    Write(name, "as the host wrote it\r\n");
    s.DropFileType = kind;
    s.DropFilePath = name;
    EXPECT_EQ(WriteBack(), -1) << name;
    EXPECT_EQ(Read(name), "as the host wrote it\r\n");
  }
}

}  // namespace
