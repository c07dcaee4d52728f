// The inter-board wall in whole visits and in --sync: a line added here is
// posted to the echo area, other boards' posts join the wall at the start
// of a visit, made safe and never twice, and a door without the settings,
// or with broken ones, keeps its wall to itself.
#include "wall/network/network.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ibol/jam.h"
#include "ibol/jam_io.h"
#include "ibol/post.h"
#include "platform/files/ini.h"
#include "support/held_lock.h"
#include "visit_support.h"
#include "wall/flow/flow.h"
#include "wall/store/bulletins.h"
#include "wall/store/net_state.h"
#include "wall/store/store.h"

namespace {

const char* const kBase = "msgs/fsx_dat";

// A post as the tosser stores it after a toss.
ibol::JamMessage Remote(const std::string& line, const std::string& msgid,
                        const std::string& from = "21:1/101", const std::string& to = "IBBS1LINE",
                        const std::string& source = "Other BBS") {
  ibol::JamMessage m;
  m.attribute = ibol::kMsgTypeEcho | 0x10;  // sent: not to be exported again
  m.from = "Remote Guy";
  m.to = to;
  m.subject = "InterBBS Oneliner";
  m.origin = from;
  m.msgid = msgid;
  m.text = "Author: Remote Guy\rSource: " + source + "\rOneliner: " + line +
           "\r--- tosser\r * Origin: " + source + " (" + from + ")\r";
  return m;
}

class NetworkTest : public VisitTest {
 protected:
  void SetUp() override {
    VisitTest::SetUp();
    std::filesystem::create_directory("msgs");
  }
  static void Configure() {
    ScratchDir::Put("SCRAWL.INI",
                    "# the inter-board wall\nibol_jam = msgs/fsx_dat\n"
                    "ibol_address = 21:1/100\n");
  }
  static void Post(const ibol::JamMessage& m) { ibol::JamBase(kBase, nullptr).Append(m, 0); }
  static std::vector<ibol::JamMessage> Messages() {
    std::vector<ibol::JamMessage> all;
    ibol::JamBase(kBase, nullptr).ScanBackward(0, ~0u, [&](const ibol::JamMessage& m) {
      all.insert(all.begin(), m);
      return true;
    });
    return all;
  }
  // A FIFO in place of one of the base's files.
  static void Fifo(const char* ext) {
    std::string file = std::string(kBase) + ext;
    std::filesystem::remove(file);
    ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
  }
  // A visit that only says no, twice: the start alone.
  int QuietVisit() {
    AnswerProbe();
    Keys({"\r", "n", "n", "\r"});
    return Visit();
  }
  // A visit on a rig of its own, for a case in a folder of its own: the
  // caller adds line and leaves without viewing the wall.
  static int VisitAdding(fakes::Rig& r, const std::string& line) {
    r.clock.Set(21, 31, 0);
    r.s.CommandLine = "SCRAWL.CFG";
    int64_t t = r.clock.Millis() + 5000;
    for (const std::string& k :
         {std::string("\r"), std::string("y"), line + "\r", std::string("n"), std::string("\r")})
      r.line.TypeAt(t += 1000, k);
    return r.Run([&r] { wall::RunDoor(r.s); });
  }
  // The start's import alone, with the settings as start-up reads them.
  int Import() {
    rig.s.Ini = platform::LoadIni("SCRAWL.INI");
    return wall::ImportLines(rig.s);
  }
};

TEST_F(NetworkTest, WithoutTheSettingsNothingOfTheNetworkIsTouched) {
  AnswerProbe();
  Keys({"\r", "y", "just here\r", "n", "\r"});
  EXPECT_EQ(Visit(), 0);
  EXPECT_EQ(wall::ReadWall()[9], "just here");
  EXPECT_TRUE(std::filesystem::is_empty("msgs"));
  EXPECT_FALSE(ScratchDir::Has("SCRAWL.IDS"));
  EXPECT_FALSE(ScratchDir::Has("LINTEL.ERR"));
}

TEST_F(NetworkTest, AnAddedLineIsPostedWithoutItsColourCodes) {
  Configure();
  AnswerProbe();
  Keys({"\r", "y", "Hi {there{ @all@\r", "n", "\r"});
  EXPECT_EQ(Visit(), 0);
  EXPECT_EQ(wall::ReadWall()[9], "Hi {there{ @all@");  // the wall keeps them
  std::vector<ibol::JamMessage> all = Messages();
  ASSERT_EQ(all.size(), 1u);
  const ibol::JamMessage& m = all[0];
  EXPECT_EQ(m.from, "ROSIE");  // the alias of the drop file
  EXPECT_EQ(m.to, "IBBS1LINE");
  EXPECT_EQ(m.attribute, ibol::kMsgLocal | ibol::kMsgTypeEcho);
  EXPECT_EQ(m.text,
            "Author: ROSIE\rSource: The Brick House BBS\rOneliner: Hi there all\r"
            "--- Wall Scrawls 2.0\r * Origin: The Brick House BBS (21:1/100)\r");
  // The MSGID's serial is remembered, so the next post's differs.
  wall::NetState state = wall::ReadNetState();
  char serial[9];
  std::snprintf(serial, sizeof serial, "%08x", state.serial);
  EXPECT_EQ(m.msgid, "21:1/100 " + std::string(serial));
  // The start found no base yet, and said so; the post made it.
  std::string log = ScratchDir::Get("LINTEL.ERR");
  EXPECT_NE(log.find("msgs/fsx_dat.jhr: no such base"), std::string::npos) << log;
  EXPECT_EQ(VisitTest::Count(log, "\r\n"), 1u);
}

TEST_F(NetworkTest, OtherBoardsPostsJoinTheWallAtTheStartMadeSafeAndOnce) {
  Configure();
  Post(Remote("first remote", "21:1/101 00000001"));
  Post(Remote("our own, echoed back", "21:1/100 00000007", "21:1/100"));
  Post(Remote("not a oneliner", "21:1/101 00000002", "21:1/101", "All"));
  Post(Remote("\x1b[2J|12@HANGUP@ " + std::string(300, 'x'), "21:1/102 00000003", "21:1/102"));
  Post(Remote("first remote", "21:1/101 00000001"));  // the same post again
  EXPECT_EQ(QuietVisit(), 0);

  wall::WallLines w = wall::ReadWall();
  std::string hostile = "@HANGUP@ " + std::string(66, 'x');
  EXPECT_EQ(w[8], "first remote");
  EXPECT_EQ(w[9], hostile);
  platform::TextReader in(sampleWall);
  in.ReadLine();
  in.ReadLine();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(w[i], in.ReadLine());
  // The bulletins were written once, from the new wall; the host macro is
  // broken there as for a caller's line.
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), wall::BuildBulletins(w).plain);
  EXPECT_NE(ScratchDir::Get("BULL.BLT").find("@ HANGUP@"), std::string::npos);
  EXPECT_EQ(ibol::JamBase(kBase, nullptr).LastRead("Wall Scrawls"), 5u);
  EXPECT_EQ(wall::ReadNetState().ids,
            (std::vector<std::string>{"21:1/101 00000001", "21:1/102 00000003"}));

  // Nothing new: nothing changes. One new post: one more line.
  std::string before = ScratchDir::Get("SCRAWL.DTA");
  EXPECT_EQ(Import(), 0);
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), before);
  Post(Remote("second remote", "21:1/101 00000004"));
  EXPECT_EQ(Import(), 1);
  EXPECT_EQ(wall::ReadWall()[9], "second remote");
}

TEST_F(NetworkTest, OnlyTheNewestWallsWorthIsTakenInArrivalOrder) {
  Configure();
  for (int n = 1; n <= 15; ++n)
    Post(Remote("post " + std::to_string(n), "21:1/101 " + std::to_string(n)));
  EXPECT_EQ(Import(), 10);
  wall::WallLines w = wall::ReadWall();
  for (int i = 0; i < 10; ++i) EXPECT_EQ(w[i], "post " + std::to_string(i + 6));
  EXPECT_EQ(ibol::JamBase(kBase, nullptr).LastRead("Wall Scrawls"), 15u);
}

// The sysop's ignore list and filter keep posts off: an ignored board's
// posts are never taken, a post that holds a filtered word (colour codes
// and all) is logged (newest first, as the look reads them) and counted,
// and the look goes on past them.
TEST_F(NetworkTest, IgnoredBoardsAndFilteredPostsAreNotTaken) {
  ScratchDir::Put("SCRAWL.INI",
                  "ibol_jam = msgs/fsx_dat\nibol_address = 21:1/100\n"
                  "ibol_ignore = 21:3/* 21:1/102\nfilter = filter.txt\nfilter_log = f.log\n");
  ScratchDir::Put("filter.txt", "darn\n");
  Post(Remote("hello there", "21:1/101 1"));
  Post(Remote("from the flood", "21:3/7 2", "21:3/7"));
  Post(Remote("exactly ignored", "21:1/102 3", "21:1/102"));
  Post(Remote("well DARN it", "21:1/101 4"));
  Post(Remote("d{a{rn", "21:1/101 5"));
  Post(Remote("undarnable", "21:1/103 6", "21:1/103"));
  Post(Remote("from a point", "21:1/102.1 7", "21:1/102.1"));
  EXPECT_EQ(Import(), 3);
  wall::WallLines w = wall::ReadWall();
  EXPECT_EQ(w[7], "hello there");
  EXPECT_EQ(w[8], "undarnable");
  EXPECT_EQ(w[9], "from a point");
  EXPECT_EQ(ScratchDir::Get("f.log"),
            "2026-12-20 21:31:00 21:1/101 (Other BBS, Remote Guy): d{a{rn [darn]\r\n"
            "2026-12-20 21:31:00 21:1/101 (Other BBS, Remote Guy): well DARN it [darn]\r\n");
  EXPECT_NE(ScratchDir::Get("LINTEL.ERR")
                .find("Inter-board wall: not taken: 2 posts filtered, 2 posts from ignored boards"),
            std::string::npos);
}

TEST_F(NetworkTest, ABaseMadeAnewIsReadAgainWithoutDoubles) {
  Configure();
  Post(Remote("one", "21:1/101 1"));
  Post(Remote("two", "21:1/101 2"));
  Post(Remote("three", "21:1/101 3"));
  EXPECT_EQ(Import(), 3);
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
    std::filesystem::remove(std::string(kBase) + ext);
  Post(Remote("three", "21:1/101 3"));
  Post(Remote("four", "21:1/101 4"));
  // Our record was lost with the old base: all is read, "three" is known.
  EXPECT_EQ(Import(), 1);
  wall::WallLines w = wall::ReadWall();
  EXPECT_EQ(w[8], "three");
  EXPECT_EQ(w[9], "four");
}

// Whether a post is taken: by its words once cleaned and by its address
// (OADDRESS, else the MSGID's), never by the board's name.
TEST_F(NetworkTest, APostIsTakenByItsWordsAndItsAddress) {
  const char* const ours = "The Brick House BBS";  // line 2 of SCRAWL.CFG
  struct Case {
    const char* name;
    std::string line, msgid, origin, source;
    bool taken;
  } cases[] = {
      {"pipe codes alone", "|07|12|15", "21:1/101 1", "21:1/101", "Other BBS", false},
      {"escape codes alone", "\x1b[1;31m\x1b[0m \t", "21:1/101 2", "21:1/101", "Other BBS", false},
      {"our address", "echoed back", "21:1/100 3", "21:1/100", "Other BBS", false},
      {"our address in the MSGID", "echoed back", "21:1/100 4", "", "Other BBS", false},
      {"our name, another address", "namesake", "21:1/102 5", "21:1/102", ours, true},
      {"our point, another name", "from our point", "21:1/100.1 6", "", "Point BBS", true},
      {"no address at all, our name", "no address", "", "", ours, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir fresh;
    fresh.CopySample();
    std::filesystem::create_directory("msgs");
    Configure();
    Post(Remote(c.line, c.msgid, c.origin, "IBBS1LINE", c.source));
    std::string wall = ScratchDir::Get("SCRAWL.DTA");
    EXPECT_EQ(Import(), c.taken ? 1 : 0);
    if (c.taken) {
      EXPECT_EQ(wall::ReadWall()[9], c.line);
      EXPECT_EQ(wall::ReadNetState().ids.size(), 1u);
    } else {
      EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), wall);
      EXPECT_TRUE(wall::ReadNetState().ids.empty());
    }
  }
}

// A MSGID is kept only as a value: none a post carries adds a line of its
// own to SCRAWL.IDS, nor becomes the serial of this board's posts.
TEST_F(NetworkTest, NoMsgidAddsALineToTheIds) {
  Configure();
  wall::NetState state;
  state.serial = 0x10;
  ScratchDir::Put("SCRAWL.IDS", wall::NetStateText(state));
  Post(Remote("one", "21:1/101 1\r\nserial ffffffff\r\n"));
  Post(Remote("two", "serial ffffffff"));
  Post(Remote("three", "21:1/101 " + std::string(20000, '7')));
  EXPECT_EQ(Import(), 3);
  std::string ids = ScratchDir::Get("SCRAWL.IDS");
  EXPECT_EQ(VisitTest::Count(ids, "\r\n"), 4u) << ids;
  EXPECT_EQ(ids.rfind("serial 00000010\r\nno-msgid ", 0), 0u) << ids;
  EXPECT_LT(ids.size(), 100u);
  state = wall::ReadNetState();
  EXPECT_EQ(state.serial, 0x10u);
  EXPECT_EQ(state.ids[1], "serial ffffffff");
}

// A base broken in any of these ways ends the look at once, with a line
// that says what it was; the wall takes what could be read.
TEST_F(NetworkTest, BrokenBasesEndAtOnceAndSaySo) {
  struct Case {
    const char* name;
    std::function<void()> breakIt;
    int added;
    const char* says;
  } cases[] = {
      {"FIFO at .jhr", [] { Fifo(".jhr"); }, -1, "fsx_dat.jhr: is a FIFO, not a file"},
      {"FIFO at .jdt", [] { Fifo(".jdt"); }, -1, "fsx_dat.jdt: is a FIFO, not a file"},
      {"FIFO at .jdx", [] { Fifo(".jdx"); }, -1, "fsx_dat.jdx: is a FIFO, not a file"},
      {"FIFO at .jlr", [] { Fifo(".jlr"); }, -1, "fsx_dat.jlr: is a FIFO, not a file"},
      {"no base there (a mistyped ibol_jam)",
       [] {
         for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"})
           std::filesystem::remove(std::string(kBase) + ext);
       },
       -1, "msgs/fsx_dat.jhr: no such base (ibol_jam): No such file or directory"},
      {"a text run into the next post's",
       [] {
         // The first post's length takes in the second's text too.
         std::string jhr = ScratchDir::Get(std::string(kBase) + ".jhr");
         std::string jdx = ScratchDir::Get(std::string(kBase) + ".jdx");
         uint32_t first = ibol::io::Get32(jdx, 4), second = ibol::io::Get32(jdx, 12);
         std::string both;
         ibol::io::Put32(both,
                         ibol::io::Get32(jhr, first + 64) + ibol::io::Get32(jhr, second + 64));
         ScratchDir::Put(std::string(kBase) + ".jhr", jhr.replace(first + 64, 4, both));
       },
       1, "2 broken messages in msgs/fsx_dat skipped"},
      {"a corrupt header",
       [] {
         std::string jhr = ScratchDir::Get(std::string(kBase) + ".jhr");
         std::string jdx = ScratchDir::Get(std::string(kBase) + ".jdx");
         jhr[ibol::io::Get32(jdx, 12)] = 'X';
         ScratchDir::Put(std::string(kBase) + ".jhr", jhr);
       },
       2, "1 broken message in msgs/fsx_dat skipped"},
      {"ten million records behind",
       [] {
         // The three posts come last after a hole of empty index records.
         std::string jdx = ScratchDir::Get(std::string(kBase) + ".jdx");
         std::filesystem::resize_file(std::string(kBase) + ".jdx", 10'000'000ull * 8);
         std::FILE* f = std::fopen((std::string(kBase) + ".jdx").c_str(), "ab");
         std::fwrite(jdx.data(), 1, jdx.size(), f);
         std::fclose(f);
         ibol::JamBase(kBase, nullptr).SetLastRead("Wall Scrawls", 1);
       },
       3, "997 broken messages in msgs/fsx_dat skipped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir fresh;
    fresh.CopySample();
    std::filesystem::create_directory("msgs");
    Configure();
    for (const char* line : {"one", "two", "three"})
      Post(Remote(line, std::string("21:1/101 ") + line));
    c.breakIt();
    EXPECT_EQ(Import(), c.added);
    std::string log = ScratchDir::Get("LINTEL.ERR");
    EXPECT_EQ(log.find("Inter-board wall: "), 0u) << log;
    EXPECT_NE(log.find(c.says), std::string::npos) << log;
    if (c.added > 0) {
      EXPECT_EQ(wall::ReadWall()[9], "three");
    }
  }
}

// A dangling link at any of the base's files: the visit names it and goes
// on, its line on the wall and the post kept in the spool; --sync names it
// too, with status 1. Nothing is ever made through the link.
TEST_F(NetworkTest, ADanglingLinkInTheBaseIsNamedAndNothingIsMadeThroughIt) {
  for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) {
    SCOPED_TRACE(ext);
    ScratchDir fresh;
    fresh.CopySample();
    std::filesystem::create_directory("msgs");
    Configure();
    Post(Remote("one", "21:1/101 one"));
    std::string file = std::string(kBase) + ext, target = std::string("msgs/gone") + ext;
    std::filesystem::remove(file);
    std::filesystem::create_symlink(std::string("gone") + ext, file);
    fakes::Rig r;
    EXPECT_EQ(VisitAdding(r, "kept line"), 0);
    EXPECT_EQ(wall::ReadWall()[9], "kept line");
    EXPECT_NE(ScratchDir::Get("SCRAWL.OUT").find("kept line"), std::string::npos);
    std::string named = file + ": is a dangling symbolic link";
    std::string log = ScratchDir::Get("LINTEL.ERR");
    EXPECT_NE(log.find("no lines taken from other boards: " + named), std::string::npos) << log;
    EXPECT_NE(log.find("SCRAWL.OUT for the next chance: " + named), std::string::npos) << log;

    session::Session s;
    s.dev.clock = &r.clock;
    s.dev.screen = &r.screen;
    std::ostringstream out, err;
    EXPECT_EQ(wall::SyncWall(s, "SCRAWL.CFG", out, err), 1);
    EXPECT_EQ(VisitTest::Count(ScratchDir::Get("LINTEL.ERR"), named), 4u);
    EXPECT_FALSE(std::filesystem::exists(target));
  }
}

// A caller who hangs up while the tosser holds the base: the wait ends
// within a second, as every other wait of the visit does.
TEST_F(NetworkTest, AHangUpEndsTheWaitForALockedBase) {
  Configure();
  Post(Remote("one", "21:1/101 1"));
  HeldLock tosser(std::string(kBase) + ".jhr", 1);
  ASSERT_TRUE(tosser.held);
  const int64_t gone = rig.clock.Millis() + 3000;
  rig.line.HangUpAt(gone);
  EXPECT_EQ(Visit(), 0);
  EXPECT_GE(rig.clock.Millis(), gone);
  EXPECT_LT(rig.clock.Millis(), gone + 1000);
}

TEST_F(NetworkTest, BrokenSettingsAreReportedAndTheWallStaysLocal) {
  struct Case {
    const char* ini;
    const char* reason;
  } cases[] = {
      {"ibol_jam = msgs/fsx_dat\n", "no ibol_address"},
      {"ibol_address = 21:1/100\n", "no ibol_jam"},
      {"ibol_jam = msgs/fsx_dat\nibol_address = fsxnet 100\n", "\"fsxnet 100\" is not an FTN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ini);
    ScratchDir fresh;
    fresh.CopySample();
    std::filesystem::create_directory("msgs");
    ScratchDir::Put("SCRAWL.INI", c.ini);
    fakes::Rig r;
    EXPECT_EQ(VisitAdding(r, "still here"), 0);
    EXPECT_EQ(wall::ReadWall()[9], "still here");
    std::string log = ScratchDir::Get("LINTEL.ERR");
    EXPECT_EQ(log.find("Inter-board wall: "), 0u) << log;
    EXPECT_NE(log.find(c.reason), std::string::npos) << log;
    EXPECT_NE(log.find("the wall stays local ON 12-20-2026 AT 21:31:"), std::string::npos) << log;
    EXPECT_EQ(VisitTest::Count(log, "\r\n"), 1u);  // once a visit
    EXPECT_TRUE(std::filesystem::is_empty("msgs"));
  }
}

TEST_F(NetworkTest, ABaseLockedTooLongCostsNoLocalLine) {
  Configure();
  Post(Remote("ours", "21:1/100 1", "21:1/100"));
  std::string before =
      ScratchDir::Get(std::string(kBase) + ".jhr") + ScratchDir::Get(std::string(kBase) + ".jdt");
  HeldLock tosser(std::string(kBase) + ".jhr", 1);
  ASSERT_TRUE(tosser.held);
  AnswerProbe();
  Keys({"\r", "y", "kept anyway\r"}, 15000);  // after the import gave up
  Keys({"n", "\r"}, 15000 + 3000 + 12000);    // after the post gave up
  EXPECT_EQ(Visit(), 0);
  EXPECT_EQ(wall::ReadWall()[9], "kept anyway");
  EXPECT_EQ(
      ScratchDir::Get(std::string(kBase) + ".jhr") + ScratchDir::Get(std::string(kBase) + ".jdt"),
      before);
  std::string log = ScratchDir::Get("LINTEL.ERR");
  EXPECT_NE(log.find("no lines taken from other boards: msgs/fsx_dat.jhr: is locked"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("SCRAWL.OUT for the next chance: msgs/fsx_dat.jhr: is locked"),
            std::string::npos)
      << log;
  // Kept in the spool, the post reaches the base at the next chance once
  // the tosser lets go, and only once.
  tosser.Release();
  for (int run = 0; run < 2; ++run) {
    session::Session s;
    s.dev.clock = &rig.clock;
    s.dev.screen = &rig.screen;
    std::ostringstream out, err;
    EXPECT_EQ(wall::SyncWall(s, "SCRAWL.CFG", out, err), 0) << err.str();
  }
  EXPECT_EQ(VisitTest::Count(ScratchDir::Get(std::string(kBase) + ".jdt"), "kept anyway"), 1u);
  EXPECT_EQ(ScratchDir::Get("SCRAWL.OUT"), "");
}

TEST_F(NetworkTest, SyncTakesThePostsWithNoCaller) {
  struct Case {
    const char* config;
    bool ini;
    int status;
    const char* out;
    const char* err;
  } cases[] = {
      {"SCRAWL.CFG", true, 0, "scrawl: 2 lines from other boards\n", ""},
      {"scrawl.cfg", true, 0, "scrawl: 0 lines from other boards\n", ""},  // found in any case
      {"NONE.CFG", true, 1, "", "scrawl: NONE.CFG: No such file or directory (error 53)\n"},
      {"SCRAWL.CFG", false, 1, "", "sets up no inter-board wall"},
  };
  Post(Remote("one", "21:1/101 1"));
  Post(Remote("two", "21:1/101 2"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.config);
    if (c.ini) {
      Configure();
    } else {
      std::filesystem::remove("SCRAWL.INI");
    }
    session::Session s;
    s.dev.clock = &rig.clock;
    s.dev.screen = &rig.screen;
    std::ostringstream out, err;
    EXPECT_EQ(wall::SyncWall(s, c.config, out, err), c.status);
    EXPECT_EQ(out.str(), c.out);
    EXPECT_NE(err.str().find(c.err), std::string::npos) << err.str();
  }
  EXPECT_EQ(wall::ReadWall()[9], "two");
}

}  // namespace
