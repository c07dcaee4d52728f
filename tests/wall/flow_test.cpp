// Whole visits through RunDoor: the two tracks, the questions, adding a
// line, the wall's error handler, and another node adding at the same time.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "platform/loop/signals.h"
#include "visit_support.h"
#include "wall/store/store_files.h"

namespace {

const std::string kAdd = "Would you like to add to the wall [Y/n]?";
const std::string kView = "Would you like to view the wall [Y/n]?";
const std::string kRuler =
    ">--------1---------2---------3---------4---------5---------6---------7-------<";

// The four bulletins written, byte for byte against the golden files of
// a wall (written from the bulletin layouts, not by the code under test).
void ExpectGoldenBulletins(const std::string& wallCase) {
  const std::filesystem::path golden =
      std::filesystem::path(SCRAWL_SOURCE_DIR) / "tests/wall/golden" / wallCase;
  for (const char* f : {"BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT"})
    EXPECT_EQ(ScratchDir::Get(f), ScratchDir::Get(golden / f)) << f;
}

TEST_F(VisitTest, NoAndNoLeavesTheWallAndBulletinsAlone) {
  AnswerProbe();
  Keys({"\r", "n", "n", "\r"});
  EXPECT_EQ(Visit(), 0);
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), sampleWall);
  for (const char* f : {"BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT", "SCRAWL.LCK"})
    EXPECT_FALSE(ScratchDir::Has(f)) << f;
  const std::string& sent = rig.line.sent;
  // The questions at their places in blue on grey, once each.
  EXPECT_EQ(Count(sent, "\x1b[4;19f\x1b[0;34;47m" + kAdd), 1u);
  EXPECT_EQ(Count(sent, "\x1b[10;21f\x1b[0;34;47m" + kView), 1u);
  EXPECT_NE(sent.find("Thank you for using"), std::string::npos);
  EXPECT_EQ(ScratchDir::Get("DOOR.SYS").substr(0, 7), "COM1:\r\n");  // written back
}

TEST_F(VisitTest, YesAndALineRotatesTheWallAndRewritesTheBulletins) {
  ScratchDir::Put("SCRAWL.DTA", WallFile("A"));
  AnswerProbe();
  Keys({"\r", "y", "B\r", "y", "\r", "\r"});
  EXPECT_EQ(Visit(), 0);
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), WallFile("A", 2, 9) + "B\r\n");
  ExpectGoldenBulletins("sample");
  const std::string& sent = rig.line.sent;
  EXPECT_NE(sent.find("\x1b[8;2f\x1b[0;34;47m" + kRuler), std::string::npos);
  EXPECT_NE(sent.find("\x1b[9;2f\x1b[1;33;47m:"), std::string::npos);
  // The wall was shown after the add: its newest line in colour 13.
  EXPECT_NE(sent.find("\x1b[1;35;40mB\x1b"), std::string::npos);
  EXPECT_TRUE(LockFreeForOthers());  // released once the writes are done
}

TEST_F(VisitTest, EntryLengthIsSeventyFiveOnTheAnsiTrackAndSeventyNineOnPlain) {
  struct Case {
    bool ansi;
    size_t kept;
  } cases[] = {{true, 75}, {false, 79}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi ? "ansi" : "plain");
    ScratchDir fresh;
    fresh.CopySample();
    fakes::Rig r;
    r.clock.Set(21, 31, 0);
    r.s.CommandLine = "SCRAWL.CFG";
    r.s.AnsiMode = 0;
    if (c.ansi)
      r.line.onSend = [&r](std::string_view b) {
        if (b.find("\x1b[6n") != std::string_view::npos) r.line.Type("\x1b[1;1R");
      };
    int64_t t = r.clock.Millis() + 5000;
    for (const char* k : {"\r", "y"}) r.line.TypeAt(t += 1000, k);
    r.line.TypeAt(t += 1000, std::string(82, 'w') + "\r");
    for (const char* k : {"n", "\r"}) r.line.TypeAt(t += 1000, k);
    EXPECT_EQ(r.Run([&r] { wall::RunDoor(r.s); }), 0);
    EXPECT_EQ(wall::ReadWall()[9], std::string(c.kept, 'w'));
  }
}

// A terminal that answers the probe a second after its wait: the report
// reaches the pause and the questions, and none of it counts as a key.
TEST_F(VisitTest, ALateProbeAnswerAnswersNothing) {
  rig.line.TypeAt(rig.clock.Millis() + 3000, "\x1b[24;80R");
  Keys({"\r", "y", "Hello\r", "n", "\r"});
  EXPECT_EQ(Visit(), 0);
  EXPECT_EQ(wall::ReadWall()[9], "Hello");
  EXPECT_EQ(Count(rig.line.sent, kAdd), 1u);
}

TEST_F(VisitTest, AnyOtherAnswerAsksAgainWithoutClearing) {
  AnswerProbe();
  Keys({"\r", "x", "n", "q", "N", "\r"});
  EXPECT_EQ(Visit(), 0);
  const std::string& sent = rig.line.sent;
  EXPECT_EQ(Count(sent, kAdd), 2u);
  EXPECT_EQ(Count(sent, kView), 2u);
  size_t first = sent.find(kAdd), second = sent.find(kAdd, first + 1);
  EXPECT_EQ(sent.substr(first, second - first).find("[2J"), std::string::npos);
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), sampleWall);
}

TEST_F(VisitTest, UnansweredQuestionIsAskedAgainAfterItsTimeLimit) {
  AnswerProbe();
  Keys({"\r"});
  Keys({"n"}, 5000 + 200000);  // after one 180-second time-out
  Keys({"n", "\r"}, 5000 + 201000);
  EXPECT_EQ(Visit(), 0);
  EXPECT_EQ(Count(rig.line.sent, kAdd), 2u);
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), sampleWall);
}

// An entry left to its 240-second limit adds nothing, half-typed or not;
// a caller who types "-1" has that stored like any other line.
TEST_F(VisitTest, TimedOutEntryLeavesTheWallAsItWas) {
  for (const char* typed : {"", "half a li", "-1\r"}) {
    SCOPED_TRACE(typed);
    ScratchDir fresh;
    fresh.CopySample();
    fakes::Rig r;
    r.clock.Set(21, 31, 0);
    r.s.CommandLine = "SCRAWL.CFG";
    int64_t t = r.clock.Millis() + 5000;
    for (const char* k : {"\r", "y", typed}) r.line.TypeAt(t += 1000, k);
    t += 245000;  // past the entry's limit
    for (const char* k : {"n", "\r"}) r.line.TypeAt(t += 1000, k);
    EXPECT_EQ(r.Run([&r] { wall::RunDoor(r.s); }), 0);
    EXPECT_NE(r.line.sent.find(kView), std::string::npos);
    if (std::string(typed) == "-1\r") {
      EXPECT_EQ(wall::ReadWall(), RotatedSample(sampleWall, "-1"));
      continue;
    }
    EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), sampleWall);
    for (const char* f : {"BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT"})
      EXPECT_FALSE(ScratchDir::Has(f)) << f;
  }
}

// Plain track: .ASC screens, no ANSI after the probe, nine line ends after
// the opening screen, ENTER alone as yes, a clear before the farewell.
TEST_F(VisitTest, PlainTrack) {
  Keys({"\r", "Y", "plain caller here\r", "\r", "\r", "\r"});
  EXPECT_EQ(Visit(), 0);
  const std::string& sent = rig.line.sent;
  std::string afterProbe = sent.substr(sent.find("\x1b[6n") + 4);
  EXPECT_EQ(afterProbe.find('\x1b'), std::string::npos);
  EXPECT_EQ(wall::ReadWall()[9], "plain caller here");
  EXPECT_NE(afterProbe.find("plain caller here\r\n\xDA"), std::string::npos);  // the wall, shown
  // MAIN.ASC's last line, nine line ends, the pause prompt.
  std::string mainLast = ScratchDir::Get("MAIN.ASC");
  mainLast = mainLast.substr(0, mainLast.size() - 2);
  mainLast = mainLast.substr(mainLast.rfind("\r\n") + 2);
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "\r\n";
  EXPECT_NE(afterProbe.find(mainLast + '\0' + "\r\n" + nine + std::string(27, ' ') +
                            " Press <ENTER> to Continue "),
            std::string::npos);
  // The farewell screen as ShowFile sends it, right after a form feed.
  platform::TextReader bye(ScratchDir::Get("GOODBYE.ASC"));
  std::string shown = "\f";
  while (!bye.AtEnd()) shown += bye.ReadLine() + '\0' + "\r\n";
  EXPECT_NE(afterProbe.find(shown), std::string::npos);
}

// A wall that cannot be read: the message on the local screen only, a
// local key, then the normal exit with the drop file written back, and
// status 1. LINTEL.ERR and standard error name the file and what is wrong;
// at the add the caller is told the line was not added, at the view told
// nothing. The file stays as it was.
TEST_F(VisitTest, AWallThatCannotBeReadIsReportedWithStatusOne) {
  struct Case {
    const char* name;
    const char* wall;  // SCRAWL.DTA's bytes, or "missing", "FIFO", "directory"
    bool add;          // yes to the add question, else no and yes to the view
    const char* why;
  } cases[] = {
      {"nine lines, add", "nine", true, "has 9 of its ten lines"},
      {"nine lines, view", "nine", false, "has 9 of its ten lines"},
      {"empty, add", "", true, "is empty"},
      {"empty, view", "", false, "is empty"},
      {"FIFO, add", "FIFO", true, "is a FIFO"},
      {"FIFO, view", "FIFO", false, "is a FIFO"},
      {"directory, add", "directory", true, "is a directory"},
      {"directory, view", "directory", false, "is a directory"},
      {"missing, add", "missing", true, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir fresh;
    fresh.CopySample();
    const std::string kind = c.wall;
    const std::string nine = WallFile("old ", 1, 9);
    std::filesystem::remove("SCRAWL.DTA");
    if (kind == "FIFO") {
      ASSERT_EQ(mkfifo("SCRAWL.DTA", 0666), 0);
    } else if (kind == "directory") {
      ASSERT_TRUE(std::filesystem::create_directory("SCRAWL.DTA"));
    } else if (kind != "missing") {
      ScratchDir::Put("SCRAWL.DTA", kind == "nine" ? nine : kind);
    }
    struct stat dropBefore {};
    ASSERT_EQ(stat("DOOR.SYS", &dropBefore), 0);
    fakes::Rig r;
    SnoopClock clock(r.clock, r.screen);
    r.s.dev.clock = &clock;
    r.clock.Set(21, 31, 0);
    r.s.CommandLine = "SCRAWL.CFG";
    int64_t start = r.clock.Millis(), t = start + 5000;
    for (const char* k :
         c.add ? std::vector<const char*>{"\r", "y"} : std::vector<const char*>{"\r", "n", "y"})
      r.line.TypeAt(t += 1000, k);
    r.keys.PressAt(start + 60000, "x");  // the sysop's key, long after the error
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(r.Run([&r] { wall::RunDoor(r.s); }), 1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_GE(r.clock.Millis(), start + 60000);  // it did wait for the key
    EXPECT_NE(clock.errorScreen.find("Press any key to exit"), std::string::npos);
    bool short62 = kind == "nine" || kind.empty();
    EXPECT_EQ(clock.errorScreen.find("Error 62 :Input past end of file") != std::string::npos,
              short62);
    EXPECT_EQ(r.line.sent.find("Press any key to exit"), std::string::npos);
    EXPECT_EQ(r.line.sent.find("Error 62"), std::string::npos);
    EXPECT_EQ(r.line.sent.find("Your line could not be added to the wall.") != std::string::npos,
              c.add);
    EXPECT_NE(r.line.sent.find("Thank you for using"), std::string::npos);
    struct stat dropAfter {};
    ASSERT_EQ(stat("DOOR.SYS", &dropAfter), 0);
    EXPECT_NE(dropAfter.st_ino, dropBefore.st_ino);  // written back
    if (short62) {
      EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), kind == "nine" ? nine : "");
    }
    EXPECT_FALSE(ScratchDir::Has("BULL.BLT"));
    // Not the framework's banner, but one line in the log, with the
    // file's full path and the reason, as on standard error.
    std::string log = ScratchDir::Get("LINTEL.ERR");
    EXPECT_EQ(log.find(short62 ? "Lintel: ERROR #  62 " : "Lintel: ERROR #  53 "), 0u) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1);
    const std::string path = (fresh.Path() / "SCRAWL.DTA").string();
    for (const std::string& trace : {log, err}) {
      EXPECT_NE(trace.find(path), std::string::npos) << trace;
      EXPECT_NE(trace.find(c.why), std::string::npos) << trace;
    }
  }
}

// A caller who hangs up, or a SIGTERM, while the error handler waits for
// the sysop's key: the visit ends within a second, through the carrier
// loss or the signal's exit, with the drop file written back; the line
// the caller asked to add was not stored, so the status is still 1.
TEST_F(VisitTest, TheErrorHandlersKeyWaitEndsOnAHangUpOrASignal) {
  platform::InstallSignalHandlers();
  for (bool signal : {false, true}) {
    SCOPED_TRACE(signal ? "SIGTERM" : "hang-up");
    platform::ResetSignalFlags();
    ScratchDir fresh;
    fresh.CopySample();
    std::filesystem::remove("SCRAWL.DTA");
    struct stat dropBefore {};
    ASSERT_EQ(stat("DOOR.SYS", &dropBefore), 0);
    fakes::Rig r;
    r.clock.Set(21, 31, 0);
    r.s.CommandLine = "SCRAWL.CFG";
    int64_t t = r.clock.Millis() + 5000;
    for (const char* k : {"\r", "y"}) r.line.TypeAt(t += 1000, k);
    const int64_t gone = t + 20000;
    if (!signal) r.line.HangUpAt(gone);
    if (signal) r.clock.RaiseAt(gone, SIGTERM);
    SnoopClock clock(r.clock, r.screen);
    r.s.dev.clock = &clock;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(r.Run([&r] { wall::RunDoor(r.s); }), 1);
    ::testing::internal::GetCapturedStderr();
    EXPECT_GE(r.clock.Millis(), gone);
    EXPECT_LT(r.clock.Millis(), gone + 1000);
    EXPECT_NE(clock.errorScreen.find("Press any key to exit"), std::string::npos);
    EXPECT_EQ(r.line.sent.find("Thank you for using"), std::string::npos);
    struct stat dropAfter {};
    ASSERT_EQ(stat("DOOR.SYS", &dropAfter), 0);
    EXPECT_NE(dropAfter.st_ino, dropBefore.st_ino);  // replaced: written back
  }
  platform::ResetSignalFlags();
}

// Another node adds its line while this caller is still typing: the wall
// is read again under the lock, so both lines are on it.
TEST_F(VisitTest, ALineAddedMeanwhileByAnotherNodeIsKept) {
  sampleWall = WallFile("A");
  ScratchDir::Put("SCRAWL.DTA", sampleWall);
  AnswerProbe();
  bool lockFreeWhileTyping = false;
  rig.line.onSend = [this, &lockFreeWhileTyping](std::string_view bytes) {
    if (bytes.find("\x1b[6n") != std::string_view::npos) rig.line.Type("\x1b[1;1R");
    if (bytes.find(kRuler) != std::string_view::npos) {
      ScratchDir::Put("SCRAWL.DTA", wall::WallText(RotatedSample(sampleWall, "from node 2")));
      lockFreeWhileTyping = LockFreeForOthers();
    }
  };
  Keys({"\r", "y", "from node 1\r", "n", "\r"});
  EXPECT_EQ(Visit(), 0);
  wall::WallLines w = wall::ReadWall();
  wall::WallLines node2 = RotatedSample(sampleWall, "from node 2");
  wall::WallLines expected;
  for (int i = 0; i < 9; ++i) expected[i] = node2[i + 1];
  expected[9] = "from node 1";
  EXPECT_EQ(w, expected);
  ExpectGoldenBulletins("meanwhile");
  EXPECT_TRUE(lockFreeWhileTyping);  // the lock is taken only after ENTER
}

// A node stuck while holding the lock: after ten seconds without progress
// this one takes its line back, tells the caller and the sysop (a time-out,
// error 24), and ends with status 1; nothing is written.
TEST_F(VisitTest, AStuckLockEndsInTheWallErrorAfterTenSecondsWithoutProgress) {
  OtherNodeLock other;
  ASSERT_TRUE(other.held);
  AnswerProbe();
  Keys({"\r", "y", "blocked line\r"});
  rig.keys.PressAt(rig.clock.Millis() + 120000, "x");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(Visit(), 1);
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), sampleWall);
  EXPECT_FALSE(ScratchDir::Has("BULL.BLT"));
  EXPECT_NE(snoop.errorScreen.find("Press any key to exit"), std::string::npos);
  EXPECT_EQ(snoop.errorScreen.find("Error 62"), std::string::npos);
  size_t told = rig.line.sent.find("Your line could not be added to the wall.");
  ASSERT_NE(told, std::string::npos);
  EXPECT_LT(told, rig.line.sent.find("Thank you for using"));
  EXPECT_NE(err.find("SCRAWL.LCK: time-out"), std::string::npos) << err;
  EXPECT_NE(ScratchDir::Get("LINTEL.ERR").find("Lintel: ERROR #  24  in Line 0 "),
            std::string::npos);
  for (const auto& e : std::filesystem::directory_iterator("."))  // the line taken back
    EXPECT_EQ(e.path().filename().string().find(".SCRAWL.CHG"), std::string::npos) << e.path();
}

}  // namespace

namespace {

// A node whose SCRAWL.DTA is a link to a shared wall locks beside the
// shared file, where the other nodes lock too.
TEST(LockFile, SitsBesideTheRealWallFile) {
  ScratchDir shared;
  ScratchDir::Put("SCRAWL.DTA", WallFile("L"));
  std::filesystem::path wallFile = shared.Path() / "SCRAWL.DTA";
  ScratchDir node;
  std::filesystem::create_symlink(wallFile, "SCRAWL.DTA");
  fakes::Rig rig;
  {
    wall::LockFile lock;
    EXPECT_TRUE(std::filesystem::exists(shared.Path() / "SCRAWL.LCK"));
    EXPECT_FALSE(ScratchDir::Has("SCRAWL.LCK"));
  }
}

// A symbolic link at SCRAWL.LCK is never a way to create a file: a dangling
// one is refused and its target stays missing; a link to an existing lock
// file is only opened.
TEST(LockFile, NeverCreatesAFileThroughALink) {
  ScratchDir dir;
  ScratchDir::Put("SCRAWL.DTA", WallFile("L"));
  std::filesystem::path target = dir.Path() / "elsewhere" / "created";
  std::filesystem::create_directory(dir.Path() / "elsewhere");
  std::filesystem::create_symlink(target, "SCRAWL.LCK");
  fakes::Rig rig;
  int code = 0;
  try {
    wall::LockFile lock;
  } catch (const platform::RunError& e) {
    code = platform::CodeNumber(e.code);
  }
  EXPECT_EQ(code, platform::CodeNumber(platform::kNotAFile));
  EXPECT_FALSE(std::filesystem::exists(target));

  ScratchDir::Put(target.string(), "");
  { wall::LockFile lock; }
  EXPECT_TRUE(std::filesystem::is_symlink("SCRAWL.LCK"));
}

}  // namespace
