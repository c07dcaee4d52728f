// A drop file that cannot be read or written back, as the sysop and the
// logs see it: each kind of failure its own screen, log line, wait (ended
// by a key or not) and exit status.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "door_rig.h"

namespace {

// A start on a fresh session: the configuration's line 1 names the drop
// file, the clock at 10:00 on 20 December 2026.
struct FailRig : DoorRig {
  FailRig() {
    line.Close();
    s = session::Session();
    s.dev.clock = &clock;
    s.dev.line = &line;
    s.dev.keyboard = &keys;
    s.dev.screen = &screen;
  }
  int Start(const std::string& dropFile) {
    ScratchDir::Put("SCRAWL.CFG", dropFile + "\r\nBBS\r\nSam\r\nSysop\r\n");
    s.CommandLine = "SCRAWL.CFG";
    return Watched([&] { lintel::StartDoor(s); });
  }
  int Exit() {
    return Watched([&] { lintel::ExitDoor(s, lintel::Farewell::kSkip); });
  }
  // The status, with standard error and the time taken kept.
  int Watched(const std::function<void()>& fn) {
    int64_t from = clock.Millis();
    ::testing::internal::CaptureStderr();
    int status = Run(fn);
    err = ::testing::internal::GetCapturedStderr();
    took = clock.Millis() - from;
    return status;
  }
  std::string err;
  int64_t took = 0;
};

std::string Lines(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "1\r\n";
  return t;
}

// A PCBOARD.SYS record with the connect speed given, and the host's
// PCBOARD.DAT and USERS file beside it.
void PcboardSys(const std::string& speed) {
  std::string r(128, 'A');
  r.replace(13, 10, "38400" + speed);
  r[23] = 1;
  r[24] = 0;
  ScratchDir::Put("PCBOARD.SYS", r);
  ScratchDir::Put("PCBOARD.DAT", Lines(28) + "users\r\n" + Lines(90));
  ScratchDir::Put("users", std::string(400, 'U'));
}

constexpr const char* kNamedBy = "the drop file named on line 1 of SCRAWL.CFG";

TEST(DropFileFailure, EachKindIsShownLoggedAndWaitedOn) {
  const std::string banner = "                    ######  #####   #####    ####";
  struct Case {
    const char* what;
    const char* dropFile;
    void (*files)();
    int64_t keyAt;  // a local key pressed then; -1: none
    int64_t took;   // the wait, on the fake clock
    int row;
    std::string shown;  // that row
    std::string log;    // LINTEL.ERR, after "Lintel: "
    std::string err;    // standard error, after "scrawl: "
  } cases[] = {
      {"no kind, a key does not end the wait", "DOOR.TXT", [] {}, 1000, 3022, 2,
       "Configuration error!  You must specify the path to one of the following:",
       "Configuration error! Drop file not recognised ON 12-20-2026 AT 10:00:00: DOOR.TXT: " +
           std::string(kNamedBy) + ", of no kind the door reads",
       "DOOR.TXT: " + std::string(kNamedBy) + ", of no kind the door reads"},
      {"missing: the word, then the report", "DOOR.SYS", [] {}, -1, 6044, 20,
       "                   File not found  Aborting.......",
       "ERROR #  53  in Line 30  ON 12-20-2026 AT 10:00:06: DOOR.SYS: " + std::string(kNamedBy) +
           ": No such file or directory",
       "DOOR.SYS: " + std::string(kNamedBy) + ": No such file or directory (error 53)"},
      {"cut short, a key ends the word's wait", "DOOR.SYS",
       [] { ScratchDir::Put("DOOR.SYS", Lines(4)); }, 1000, 3022, 20,
       "                   Input Past End  Aborting.......",
       "ERROR #  62  in Line 30  ON 12-20-2026 AT 10:00:03: DOOR.SYS: " + std::string(kNamedBy) +
           ", cut short",
       "DOOR.SYS: " + std::string(kNamedBy) + ", cut short (error 62)"},
      {"a step's failure: the report alone", "GTUSER.BBS",
       [] { ScratchDir::Put("GTUSER.BBS", "A PAT\r\n"); }, -1, 2033, 20,
       "                   Illegal Function Call  Aborting.......",
       "ERROR #  5  in Line 47  ON 12-20-2026 AT 10:00:02", "Illegal Function Call (error 5)"},
      {"USERS.SYS's PCBOARD.SYS short", "USERS.SYS",
       [] { ScratchDir::Put("PCBOARD.SYS", "short"); }, -1, 4011, 1, "Error reading PCBOARD.SYS",
       "Error reading PCBOARD.SYS ON 12-20-2026 AT 10:00:00: PCBOARD.SYS: shorter than a "
       "PCBOARD.SYS record",
       "PCBOARD.SYS: shorter than a PCBOARD.SYS record"},
      {"USERS.SYS's PCBOARD.SYS missing, a key ends the wait", "USERS.SYS", [] {}, 1000, 1000, 1,
       "Error reading PCBOARD.SYS",
       "Error reading PCBOARD.SYS ON 12-20-2026 AT 10:00:00: PCBOARD.SYS: a file beside " +
           std::string(kNamedBy) + ": No such file or directory",
       "PCBOARD.SYS: a file beside " + std::string(kNamedBy) +
           ": No such file or directory (error 53)"},
      {"no connect speed: the log alone", "PCBOARD.SYS", [] { PcboardSys("     "); }, -1, 0, 1, "",
       "No connect speed in the drop file ON 12-20-2026 AT 10:00:00: PCBOARD.SYS: " +
           std::string(kNamedBy),
       "PCBOARD.SYS: " + std::string(kNamedBy) + ": no connect speed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FailRig rig;
    c.files();
    if (c.keyAt >= 0) rig.keys.PressAt(c.keyAt, " ");
    EXPECT_EQ(rig.Start(c.dropFile), 1);
    EXPECT_EQ(rig.took, c.took);
    EXPECT_EQ(rig.Row(c.row), c.shown);
    EXPECT_EQ(rig.Row(8).starts_with(banner), c.row == 20);
    EXPECT_EQ(ScratchDir::Get("LINTEL.ERR"), "Lintel: " + c.log + "\r\n");
    EXPECT_EQ(rig.err, "scrawl: " + c.err + "\n");
    EXPECT_TRUE(rig.line.sent.empty());
  }
}

// The write-back: a write that fails is the report and status 1; with no
// drop file read, the word, four seconds, and the exit goes on.
TEST(DropFileFailure, TheWriteBackReportsItsFailure) {
  struct Case {
    session::DropKind kind;
    const char* path;
    int status;
    int64_t took;
    std::string shown;  // row 20
    std::string log;
    std::string err;
  } cases[] = {
      {session::DropKind::kDoorSys, "NODIR/DOOR.SYS", 1, 2033,
       "                   File not found  Aborting.......",
       "ERROR #  53  in Line 203  ON 12-20-2026 AT 10:00:02: NODIR/DOOR.SYS: No such file or "
       "directory",
       "NODIR/DOOR.SYS: No such file or directory (error 53)"},
      {session::DropKind::kNone, "DOOR.SYS", 0, 4011,
       "                   Error writing System File!!",
       "Error writing System File!! ON 12-20-2026 AT 10:00:00: DOOR.SYS",
       "DOOR.SYS: the drop file, not written back"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    FailRig rig;
    rig.s.DropFileType = c.kind;
    rig.s.DropFilePath = c.path;
    EXPECT_EQ(rig.Exit(), c.status);
    EXPECT_EQ(rig.took, c.took);
    EXPECT_EQ(rig.Row(20), c.shown);
    EXPECT_EQ(ScratchDir::Get("LINTEL.ERR"), "Lintel: " + c.log + "\r\n");
    EXPECT_EQ(rig.err, "scrawl: " + c.err + "\n");
    EXPECT_FALSE(std::filesystem::exists("DOOR.SYS"));
  }
}

}  // namespace
