// The store's one commit path: changes applied to the state, changes
// handed over while another node holds the lock and written by the holder
// in arrival order, what a killed holder or sender leaves, a failed commit,
// and files of the table that are not regular files.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "ibol/ftn.h"
#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "platform/files/ini.h"
#include "platform/files/parcels.h"
#include "platform/loop/clock.h"
#include "platform/loop/display.h"
#include "platform/loop/pc_keys.h"
#include "session/drop_kind.h"
#include "support/device_node.h"
#include "support/held_lock.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "wall/store/bulletins.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

using screen::Col;
using screen::Row;

namespace {

namespace fs = std::filesystem;
using wall::Change;
using wall::NewLine;

NewLine Local(const std::string& text) { return {text, wall::kLocalSource, {}, std::nullopt}; }

std::string Newest(int n) {
  wall::WallLines w = wall::ReadWall();
  std::string out;
  for (int i = 10 - n; i < 10; ++i) out += w[i] + (i < 9 ? "|" : "");
  return out;
}

std::vector<std::string> Hidden() {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename().string()[0] == '.') out.push_back(e.path().filename());
  return out;
}

TEST(ApplyChange, EachKindOfChange) {
  wall::WallState base;
  for (int i = 0; i < 10; ++i) {
    base.lines[i] = "L" + std::to_string(i + 1);
    base.sources[i] = wall::kLocalSource;
  }
  base.sources[9] = "21:1/101";
  base.net.ids = {"seen 1"};
  base.net.serial = 0x70000000;

  struct Case {
    const char* name;
    Change change;
    const char* first;   // the oldest line after it
    const char* last;    // the newest
    const char* source;  // the newest line's source
    size_t spooled;
  } cases[] = {
      {"an add drops the oldest", Change::Add(Local("new")), "L2", "new", "local", 0},
      {"an import keeps its source", Change::Import({{"far", "21:1/102", "id 2", std::nullopt}}),
       "L2", "far", "21:1/102", 0},
      {"an import seen before adds nothing",
       Change::Import({{"again", "21:1/102", "seen 1", std::nullopt}}), "L1", "L10", "21:1/101", 0},
      {"a removed line goes, an empty one comes in first", Change::Remove(5, "L5"), "", "L10",
       "21:1/101", 0},
      {"a removed line that moved is found by its text", Change::Remove(4, "L5"), "", "L10",
       "21:1/101", 0},
      {"a removed line no longer there removes nothing", Change::Remove(5, "gone"), "L1", "L10",
       "21:1/101", 0},
      {"a local line for other boards is spooled",
       Change::Add({"posted", "local", {}, wall::PostOf{5, "21:1/100", "Sam", "Board", "posted"}}),
       "L2", "posted", "local", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    wall::WallState st = base;
    wall::ApplyChange(st, c.change);
    EXPECT_EQ(st.lines[0], c.first);
    EXPECT_EQ(st.lines[9], c.last);
    EXPECT_EQ(st.sources[9], c.source);
    ASSERT_EQ(st.spool.size(), c.spooled);
    if (c.spooled) {
      EXPECT_EQ(st.spool[0].serial, 0x70000001u);  // after the last serial
      EXPECT_EQ(st.net.serial, 0x70000001u);
      EXPECT_EQ(st.spool[0].Msgid(), "21:1/100 70000001");
      Change posted;
      posted.posted = {st.spool[0].Msgid()};
      EXPECT_TRUE(wall::ApplyChange(st, posted).spool);
      EXPECT_TRUE(st.spool.empty());
    }
  }
  wall::WallState st = base;
  wall::ApplyChange(st, Change::Remove(5, "L5"));
  EXPECT_EQ(st.lines[4], "L4");
  EXPECT_EQ(st.lines[5], "L6");
}

// A post's MSGID serial is the time it was written, or one past the last
// serial when that is later: a serial only ever grows.
TEST(ApplyChange, TheSerialIsTheTimeAsWritten) {
  for (uint32_t last : {0x10000000u, 0x90000000u}) {
    SCOPED_TRACE(last);
    wall::WallState st;
    st.net.serial = last;
    wall::ApplyChange(
        st, Change::Add({"p", "local", {}, wall::PostOf{0x80000000u, "21:1/100", "A", "B", "p"}}));
    uint32_t expected = std::max(0x80000000u, last + 1);
    EXPECT_EQ(st.net.serial, expected);
    ASSERT_EQ(st.spool.size(), 1u);
    EXPECT_EQ(st.spool[0].serial, expected);
  }
}

TEST(ChangeText, RoundTripsEveryField) {
  Change c = Change::Add(
      {"tab\there \\ and\r\nends", "local", {}, wall::PostOf{7, "21:1/100", "A\tB", "Bd", "t"}});
  c.add.push_back({"far", "21:1/101", "id 9", std::nullopt});
  c.remove = 3;
  c.removeText = "old";
  c.posted = {"21:1/100 00000001"};
  std::optional<Change> back = wall::ParseChange(wall::ChangeText(c));
  ASSERT_TRUE(back);
  EXPECT_EQ(wall::ChangeText(*back), wall::ChangeText(c));
  EXPECT_EQ(back->add[0].text, c.add[0].text);
  EXPECT_EQ(back->add[0].post->author, "A\tB");
  std::string cut = wall::ChangeText(c);
  EXPECT_FALSE(wall::ParseChange(cut.substr(0, cut.size() - 4)));  // no end line
}

class CommitTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  fakes::Rig rig;
  void SetUp() override { ScratchDir::Put("SCRAWL.DTA", WallFile("L")); }
  static platform::Parcel HandOver(const std::string& line) {
    return platform::PutParcel(wall::StoreDir(), wall::kHandOverBox,
                               wall::ChangeText(Change::Add(Local(line))));
  }
};

// Changes handed over while another node held the lock (their senders gone
// since, or still waiting) are written by the next holder before its own,
// in the order they arrived, in one rewrite.
TEST_F(CommitTest, TheHolderWritesTheHandedOverChangesFirstInArrivalOrder) {
  {
    HeldLock other("SCRAWL.LCK");
    ASSERT_TRUE(other.held);
    HandOver("A");
    HandOver("B");
    // A holder killed after it took C: C is taken, not yet stored.
    HandOver("C");
  }
  platform::TakeParcels(wall::StoreDir(), wall::kHandOverBox);
  HandOver("D");
  wall::Commit(rig.s, Change::Add(Local("E")));
  EXPECT_EQ(Newest(5), "A|B|C|D|E");
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
  wall::Bulletins b = wall::BuildBulletins(wall::ReadWall());
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), b.plain);
  EXPECT_EQ(ScratchDir::Get("BULLR.BLT"), b.rip);
  // The sources follow the lines: all local, one line each.
  EXPECT_EQ(wall::ReadSources(wall::ReadWall())[9], "local");
}

// A node that finds the lock held hands its line over and waits; the
// holder stores it with its own, and the waiter learns its line is on the
// wall without ever taking the lock. A line the holder sets aside as unfit
// (longer than a caller can type) is told to its waiter as not stored.
TEST_F(CommitTest, AWaiterIsStoredByTheHolder) {
  const std::string tooLong(100, 'x');
  for (const std::string& line : {std::string("waiter"), tooLong}) {
    SCOPED_TRACE(line);
    wall::LockFile held;
    ASSERT_TRUE(held.TryLock());
    LockWaitNotice clock;
    pid_t pid = fork();
    if (pid == 0) {
      fakes::Rig child;
      child.s.dev.clock = &clock;
      try {
        wall::Commit(child.s, Change::Add(Local(line)));
      } catch (const wall::StoreFailure& e) {
        _exit(e.where.find(".SCRAWL.CHG.BAD.") != std::string::npos ? 4 : 2);
      }
      _exit(wall::ReadWall()[8] == line ? 0 : 3);
    }
    ASSERT_TRUE(clock.Waiters(1));
    ASSERT_TRUE(platform::AnyParcels(wall::StoreDir(), wall::kHandOverBox));
    wall::Commit(rig.s, Change::Add(Local("holder")));  // this process holds the lock
    held.Unlock();
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (line == tooLong ? 4 : 0)) << status;
  }
  EXPECT_EQ(Newest(3), "waiter|holder|holder");
}

// The holder wakes a waiter by signal only where the hand-over's stamp
// says it runs here: a process with the number a node in another
// container (or a door that says nothing of its place) handed over under
// is a stranger, and gets no signal. Its line is stored all the same.
TEST_F(CommitTest, AHolderSignalsNoStranger) {
  int go[2], ready[2];
  ASSERT_EQ(pipe(go), 0);
  ASSERT_EQ(pipe(ready), 0);
  pid_t stranger = fork();
  if (stranger == 0) {
    sigset_t urg;
    sigemptyset(&urg);
    sigaddset(&urg, SIGURG);
    sigprocmask(SIG_BLOCK, &urg, nullptr);
    char c = 1;
    if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(2);
    sigset_t pending;
    sigpending(&pending);
    _exit(sigismember(&pending, SIGURG) ? 1 : 0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  std::string stamp = platform::ParcelStamp(HandOver("theirs"));
  std::string time = stamp.substr(0, stamp.find('.'));
  std::string change = wall::ChangeText(Change::Add(Local("stranger's")));
  for (const std::string& place : {std::string(), std::string(".0123456789abcdef")})
    ScratchDir::Put(".SCRAWL.CHG.WAIT." + time + std::to_string(place.size()) + "." +
                        std::to_string(stranger) + place,
                    change);
  wall::Commit(rig.s, Change::Add(Local("mine")));
  ASSERT_EQ(write(go[1], &c, 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(stranger, &status, 0), stranger);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the stranger was signalled";
  EXPECT_EQ(Newest(4), "theirs|stranger's|stranger's|mine");
  for (int fd : {go[0], go[1], ready[0], ready[1]}) close(fd);
}

// A commit that cannot write leaves every file as it was, gives the others'
// changes back for the next holder and takes its own back.
TEST_F(CommitTest, AFailedCommitChangesNothingAndGivesTheOthersBack) {
  HandOver("theirs");
  fs::create_directory("BULL@.BLT");  // not a file
  try {
    wall::Commit(rig.s, Change::Add(Local("mine")));
    ADD_FAILURE() << "no failure";
  } catch (const wall::StoreFailure& e) {
    EXPECT_EQ(e.code, platform::kNotAFile);
    EXPECT_NE(e.where.find("BULL@.BLT: is a directory"), std::string::npos) << e.where;
  }
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), WallFile("L"));
  EXPECT_FALSE(ScratchDir::Has("BULL.BLT"));
  fs::remove("BULL@.BLT");
  wall::Commit(rig.s, Change::Add(Local("next")));
  EXPECT_EQ(Newest(2), "theirs|next");
}

// What a node killed after its journal leaves: the journal, the new files
// under their temporary names, as old as after a reboot.
struct HalfDone {
  wall::WallState st;
  std::vector<platform::StagedFile> staged;
  std::string journal;  // the journal's text
};

void Age(const std::string& path) {
  fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::minutes(5));
}

// names: the table's entries, or "entry=name" for a file whose name is
// not its entry (a web file).
HalfDone KilledAfterTheJournal(const std::string& line, const std::vector<std::string>& names) {
  HalfDone h{wall::ReadState(), {}, {}};
  wall::ApplyChange(h.st, Change::Add(Local(line)));
  wall::Bulletins b = wall::BuildBulletins(h.st.lines);
  for (const std::string& named : names) {
    std::string entry = named.substr(0, named.find('=')), name = named.substr(entry.size());
    name = name.empty() ? entry : name.substr(1);
    std::string text = name == "SCRAWL.DTA"   ? wall::WallText(h.st.lines)
                       : name == "SCRAWL.SRC" ? wall::SourcesText(h.st)
                       : name == "BULL.BLT"   ? b.plain
                       : name == "BULLG.BLT"  ? b.ansi
                                              : "web " + line;
    h.staged.push_back(platform::StageFile(name, text));
    Age(h.staged.back().temp);
    h.journal += "R\t" + entry + "\t" + fs::path(h.staged.back().temp).filename().string() + "\n";
  }
  h.journal += "end\n";
  ScratchDir::Put("SCRAWL.JNL", h.journal);
  ScratchDir::Put("SCRAWL.LCK", "");
  return h;
}

// A commit killed after its journal, its temporary files aged past the
// sweep, is completed by the next visit's start: the journal is finished
// before anything is swept, and a rename done before the kill counts as
// done.
// BULLG.BLT is linked into the host's display folder, and the web file
// lies outside the installation: the journal finds both where the table
// says they are.
TEST_F(CommitTest, AHalfDoneCommitIsCompletedAtTheNextStart) {
  fs::create_directory("display");
  fs::create_directory("web");
  ScratchDir::Put("display/BULLG.BLT", "old");
  fs::create_symlink(fs::absolute("display/BULLG.BLT"), "BULLG.BLT");
  const std::string web = fs::absolute("web/wall.json").string();
  ScratchDir::Put("SCRAWL.INI", "web_json = " + web + "\n");
  rig.s.Ini = platform::LoadIni("SCRAWL.INI");
  HalfDone h =
      KilledAfterTheJournal("half", {"SCRAWL.DTA", "BULL.BLT", "BULLG.BLT", "web_json=" + web});
  platform::PutInPlace(h.staged[0]);  // SCRAWL.DTA was renamed before the kill
  wall::HealStore(rig.s);
  EXPECT_EQ(wall::ReadWall()[9], "half");
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), wall::BuildBulletins(h.st.lines).plain);
  EXPECT_TRUE(fs::is_symlink("BULLG.BLT"));
  EXPECT_EQ(ScratchDir::Get("display/BULLG.BLT"), wall::BuildBulletins(h.st.lines).ansi);
  EXPECT_EQ(ScratchDir::Get(web), "web half");
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
  for (const char* folder : {"display", "web"})
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  EXPECT_FALSE(ScratchDir::Has("SCRAWL.JNL"));
}

// Nodes that reach one wall from folders of their own (SCRAWL.DTA a link
// to the wall's) each keep bulletins of their own: a visit's start finds
// them agreeing with the wall, after another node's commit or after a
// commit killed in another folder.
TEST_F(CommitTest, NodesInOtherFoldersKeepTheirBulletinsAgreeing) {
  fs::create_directory("node");
  fs::create_symlink(fs::absolute("SCRAWL.DTA"), "node/SCRAWL.DTA");
  ScratchDir::Put("node/BULL.BLT", "a wall of before");
  wall::Commit(rig.s, Change::Add(Local("one")));  // in the wall's folder
  ScratchDir::Enter("node");
  wall::HealStore(rig.s);
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), wall::BuildBulletins(wall::ReadWall()).plain);
  ScratchDir::Enter("..");

  // A node with no bulletins yet finishes a journal of the wall's folder:
  // the bulletins' renames were the other folder's.
  HalfDone h = KilledAfterTheJournal("two", {"SCRAWL.DTA", "BULL.BLT"});
  fs::create_directory("fresh");
  fs::create_symlink(fs::absolute("SCRAWL.DTA"), "fresh/SCRAWL.DTA");
  ScratchDir::Enter("fresh");
  wall::HealStore(rig.s);
  EXPECT_EQ(wall::ReadWall()[9], "two");
  EXPECT_FALSE(ScratchDir::Has("BULL.BLT"));
  ScratchDir::Enter("../node");
  wall::HealStore(rig.s);  // its bulletins show "one"
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), wall::BuildBulletins(h.st.lines).plain);
  ScratchDir::Enter("..");
  EXPECT_FALSE(ScratchDir::Has("SCRAWL.JNL"));
  wall::HealStore(rig.s);
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), wall::BuildBulletins(h.st.lines).plain);
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
}

// A journal read back is obeyed only as a whole, and only for the files of
// the store's table: one that names anything else is refused with its
// path, changes nothing, stays for the sysop, and keeps the caller's line
// off the wall (the line is told as not stored).
TEST_F(CommitTest, AJournalNamingAnythingElseIsRefused) {
  fs::create_directory("outside");
  ScratchDir::Put("outside/victim", "keep");
  ScratchDir::Put("outside/.victim.AAAAAA", "planted");
  const std::string abs = fs::absolute("outside").string();
  struct Case {
    const char* name;
    std::string journal;
  } cases[] = {
      {"a path for an entry", "R\t" + abs + "/victim\t.victim.AAAAAA\nend\n"},
      {"a removal of a path", "D\t" + abs + "/victim\nend\n"},
      {"a temporary file elsewhere", "R\tBULL.BLT\t../outside/.victim.AAAAAA\nend\n"},
      {"a temporary file of another file", "R\tBULL.BLT\t.SCRAWL.DTA.AAAAAA\nend\n"},
      {"a hand-over outside the box", "D\thand-over ../../outside/victim\nend\n"},
      {"no end line", "D\tSCRAWL.OUT\n"},
      {"an unknown step", "X\tSCRAWL.DTA\nend\n"},
  };
  ScratchDir::Put("SCRAWL.OUT", "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir::Put("SCRAWL.JNL", c.journal);
    try {
      wall::Commit(rig.s, Change::Add(Local("mine")));
      ADD_FAILURE() << "no failure";
    } catch (const wall::StoreFailure& e) {
      EXPECT_NE(e.where.find(fs::absolute("SCRAWL.JNL").string()), std::string::npos) << e.where;
    }
    EXPECT_EQ(ScratchDir::Get("SCRAWL.JNL"), c.journal);
    EXPECT_EQ(ScratchDir::Get("outside/victim"), "keep");
    EXPECT_TRUE(ScratchDir::Has("outside/.victim.AAAAAA"));
    EXPECT_TRUE(ScratchDir::Has("SCRAWL.OUT"));
    EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), WallFile("L"));
  }
  // The next visit's start says so in the log, and removing the journal
  // (what the guide tells the sysop) lets the wall move again.
  wall::HealStore(rig.s);
  EXPECT_NE(ScratchDir::Get("LINTEL.ERR").find("SCRAWL.JNL"), std::string::npos);
  fs::remove("SCRAWL.JNL");
  wall::Commit(rig.s, Change::Add(Local("after")));
  EXPECT_EQ(wall::ReadWall()[9], "after");
}

// A rename that fails while the journal is finished stops the commit with
// the file and the reason; the journal stays until it can be finished.
TEST_F(CommitTest, ARollForwardThatFailsKeepsTheJournal) {
  HalfDone h = KilledAfterTheJournal("half", {"SCRAWL.DTA", "SCRAWL.SRC"});
  fs::remove(h.staged[1].temp);  // its temporary file gone, no SCRAWL.SRC in place
  try {
    wall::Commit(rig.s, Change::Add(Local("mine")));
    ADD_FAILURE() << "no failure";
  } catch (const wall::StoreFailure& e) {
    std::string temp = fs::path(h.staged[1].temp).filename();
    EXPECT_NE(e.where.find(temp + ": No such file"), std::string::npos) << e.where;
  }
  EXPECT_EQ(ScratchDir::Get("SCRAWL.JNL"), h.journal);
  EXPECT_NE(wall::ReadWall()[9], "mine");
}

// A hand-over is checked as a caller's line before it is stored; one that
// is not fit is set aside (kept, never taken again) and logged, and the
// others are stored.
TEST_F(CommitTest, AnUnfitHandOverIsSetAside) {
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"a line longer than a caller's",
       wall::ChangeText(Change::Add(Local(std::string(200000, 'x'))))},
      {"a control byte", wall::ChangeText(Change::Add(Local("bell\x07")))},
      {"a source that is no address",
       wall::ChangeText(Change::Import({{"far", "../../etc", "id", std::nullopt}}))},
      {"a post from no address",
       wall::ChangeText(
           Change::Add({"p", "local", {}, wall::PostOf{1, "nowhere", "A", "B", "p"}}))},
      {"a line number out of range", wall::ChangeText(Change::Remove(11, ""))},
      {"not a change", "hello\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::PutParcel(wall::StoreDir(), wall::kHandOverBox, c.text);
    HandOver("fit");
    wall::Commit(rig.s, Change::Add(Local("mine")));
    EXPECT_EQ(Newest(3), "L10|fit|mine");
    std::vector<std::string> hidden = Hidden();
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0].rfind(".SCRAWL.CHG.BAD.", 0), 0u) << hidden[0];
    EXPECT_NE(ScratchDir::Get("LINTEL.ERR").find(hidden[0]), std::string::npos);
    fs::remove(hidden[0]);
    fs::remove("LINTEL.ERR");
    ScratchDir::Put("SCRAWL.DTA", WallFile("L"));
  }
}

std::string SourceLine(const std::string& line, const std::string& source) {
  return wall::Hex8(ibol::JamCrc(line)) + " " + source + "\r\n";
}

// SCRAWL.SRC as a wall with line n from source n (the first local).
std::string SourcesOf(const wall::WallLines& w) {
  std::string out;
  for (int i = 0; i < 10; ++i) out += SourceLine(w[i], i ? "21:1/" + std::to_string(i) : "local");
  return out;
}

// A removed line takes its source with it: in SCRAWL.SRC each line's
// source stays beside that line, in the wall's order, and the line that
// comes in as the oldest is local.
TEST_F(CommitTest, TheSourcesMoveWithTheirLines) {
  wall::WallLines before = wall::ReadWall();
  ScratchDir::Put("SCRAWL.SRC", SourcesOf(before));
  wall::Commit(rig.s, Change::Remove(5, "L5"));
  std::string expected = SourceLine("", "local");
  for (int i = 0; i < 10; ++i)
    if (i != 4) expected += SourceLine(before[i], i ? "21:1/" + std::to_string(i) : "local");
  EXPECT_EQ(ScratchDir::Get("SCRAWL.SRC"), expected);
}

// A source is found again by its line when the lines moved since it was
// written (a wall edited by hand, SCRAWL.SRC of an older wall); a line it
// does not know is local.
TEST_F(CommitTest, AMovedLineFindsItsSourceAgain) {
  ScratchDir::Put("SCRAWL.SRC", SourcesOf(wall::ReadWall()));
  ScratchDir::Put("SCRAWL.DTA", "new\r\n" + WallFile("L", 1, 9));
  wall::Sources got = wall::ReadSources(wall::ReadWall());
  EXPECT_EQ(got[0], "local");
  EXPECT_EQ(got[1], "local");   // L1
  EXPECT_EQ(got[2], "21:1/1");  // L2
  EXPECT_EQ(got[9], "21:1/8");  // L9
}

// An entry of SCRAWL.SRC or SCRAWL.OUT read back that the door would not
// write is left out and logged; the file as it was is kept aside, and the
// commit writes it without the entry.
TEST_F(CommitTest, EntriesReadBackThatAreNotTheDoorsAreLeftOut) {
  wall::SpooledPost good{1, 2, "21:1/100", "Sam", "Board", "good"};
  wall::SpooledPost far = good;
  far.address = "../../etc";
  wall::SpooledPost huge = good;
  huge.text = std::string(5000, 'x');
  wall::WallState st;
  st.spool = {good, far, huge};
  const std::string spool = wall::SpoolText(st) + "short\tline\r\n";
  struct Case {
    const char* file;
    std::string text, kept;  // the file read back, and as rewritten
  } cases[] = {
      {"SCRAWL.OUT", spool,
       [&] {
         wall::WallState one;
         one.spool = {good};
         return wall::SpoolText(one);
       }()},
      {"SCRAWL.SRC", SourceLine("L1", "/etc/passwd") + SourceLine("L2", "21:1/2"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ScratchDir::Put(c.file, c.text);
    wall::Commit(rig.s, Change::Add(Local("next")));
    if (std::string(c.file) == "SCRAWL.OUT") {
      EXPECT_EQ(ScratchDir::Get(c.file), c.kept);
    } else {
      wall::Sources got = wall::ReadSources(wall::ReadWall());
      EXPECT_EQ(got[0], "21:1/2");  // L2, now the oldest
      EXPECT_EQ(std::count(got.begin(), got.end(), "local"), 9);
    }
    std::vector<std::string> hidden = Hidden();
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(ScratchDir::Get(hidden[0]), c.text);
    EXPECT_NE(ScratchDir::Get("LINTEL.ERR").find(hidden[0]), std::string::npos);
    fs::remove(hidden[0]);
    fs::remove("LINTEL.ERR");
    ScratchDir::Put("SCRAWL.DTA", WallFile("L"));
  }
}

// Every file the store writes may be a link to a regular file elsewhere
// (its target replaced as a file); a dangling link, a FIFO, a device or a
// directory in its place is an error naming the file, nothing is made or
// replaced through it, and nothing blocks.
TEST_F(CommitTest, OnlyRegularFilesAreWritten) {
  ScratchDir::Put("SCRAWL.INI",
                  "ibol_jam = msgs/fsx_dat\nibol_address = 21:1/100\nibol_source = Test\n");
  rig.s.Ini = platform::LoadIni("SCRAWL.INI");
  fs::create_directory("elsewhere");
  const char* files[] = {"BULLG.BLT",  "BULL.BLT",   "BULL@.BLT", "BULLR.BLT",
                         "SCRAWL.SRC", "SCRAWL.IDS", "SCRAWL.OUT"};
  enum Kind { kLinkToFile, kDangling, kFifo, kDevice, kDirectory };
  for (const char* name : files) {
    for (Kind kind : {kLinkToFile, kDangling, kFifo, kDevice, kDirectory}) {
      SCOPED_TRACE(std::string(name) + " kind " + std::to_string(kind));
      std::string target = std::string("elsewhere/") + name;
      fs::remove(target);
      fs::remove_all(name);
      switch (kind) {
        case kLinkToFile:
          ScratchDir::Put(target, "old");
          fs::create_symlink(fs::absolute(target), name);
          break;
        case kDangling:
          fs::create_symlink(fs::absolute(target), name);
          break;
        case kFifo:
          ASSERT_EQ(mkfifo(name, 0666), 0);
          break;
        case kDevice:
          if (!MakeDevice(name)) continue;  // only root makes a device
          break;
        case kDirectory:
          fs::create_directory(name);
          break;
      }
      std::string before = ScratchDir::Get("SCRAWL.DTA");
      Change c =
          Change::Add({"line", "local", {}, wall::PostOf{1, "21:1/100", "Sam", "Test", "line"}});
      try {
        wall::Commit(rig.s, c);
        EXPECT_EQ(kind, kLinkToFile);
        EXPECT_TRUE(fs::is_symlink(name));
        EXPECT_NE(ScratchDir::Get(target), "old");  // the target replaced, as a file
      } catch (const wall::StoreFailure& e) {
        EXPECT_NE(kind, kLinkToFile) << e.where;
        EXPECT_EQ(e.code, platform::kNotAFile);
        EXPECT_NE(e.where.find(name), std::string::npos) << e.where;
        EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), before);
        EXPECT_FALSE(fs::exists(target) && kind == kDangling);
      }
      fs::remove_all(name);
      EXPECT_EQ(Hidden(), std::vector<std::string>{});
    }
  }
}

// Row 25 of every screen the sysop is shown, with the moment it was drawn.
struct RecordingDisplay : platform::Display {
  fakes::FakeClock& clock;
  std::vector<std::pair<int64_t, std::string>> shown;
  explicit RecordingDisplay(fakes::FakeClock& c) : clock(c) {}
  void Present(const screen::Screen& scr) override {
    std::string row;
    for (int col = 1; col <= screen::Screen::kCols; ++col)
      row += static_cast<char>(scr.Cell(Row(25), Col(col)) & 0xFF);
    shown.emplace_back(clock.Millis(), row);
  }
};

// While another node holds the lock, each slice of the wait is a turn of
// the loop: over a long wait the status lines are redrawn at the half
// minute and the sysop sees them then, not once the commit is done; a key
// the sysop presses meanwhile is read in and left for the next question,
// never acted on under the wait.
TEST_F(CommitTest, TheLockWaitServesTheSysop) {
  RecordingDisplay display(rig.clock);
  rig.s.dev.display = &display;
  rig.clock.Set(10, 0, 25);
  rig.screen.PutCell(Row(25), Col(1), 'Z', 7);
  const int64_t start = rig.clock.Millis();
  rig.keys.PressAt(start + 1000, platform::ExtendedKey(platform::kF10));  // the chat
  HeldLock other("SCRAWL.LCK");
  ASSERT_TRUE(other.held);
  rig.clock.trace = [&](const char* what) {
    if (std::string(what) == "wait" && rig.clock.Millis() >= start + 8000) other.Release();
  };
  wall::Commit(rig.s, Change::Add(Local("mine")));
  rig.clock.trace = nullptr;
  EXPECT_EQ(Newest(1), "mine");
  const int64_t refreshAt = start + 5000;  // 10:00:30
  bool drawnInTime = false;
  for (const auto& [at, row] : display.shown) {
    if (at < refreshAt) {
      EXPECT_EQ(row[0], 'Z') << "refreshed before the half minute, at " << at;
    }
    if (at >= refreshAt && at < refreshAt + 1000 && row[0] != 'Z') drawnInTime = true;
  }
  EXPECT_TRUE(drawnInTime) << "the refreshed status was not shown during the wait";
  EXPECT_EQ(rig.keys.ReadKey(), platform::ExtendedKey(platform::kF10));
  EXPECT_EQ(rig.keys.ReadKey(), "");
  rig.s.dev.display = nullptr;
}

// A caller who hangs up while another node holds the lock: the visit ends
// within the second, the drop file written back, and the line handed over
// stays for the holder to store.
TEST_F(CommitTest, AHangUpEndsTheLockWait) {
  rig.s.DropFileType = session::DropKind::kDoorSys;
  rig.s.DropFilePath = "DOOR.SYS";
  rig.s.ComPortText = "COM1:";
  HeldLock other("SCRAWL.LCK");
  ASSERT_TRUE(other.held);
  const int64_t gone = rig.clock.Millis() + 3000;
  rig.line.HangUpAt(gone);
  EXPECT_EQ(rig.Run([&] { wall::Commit(rig.s, Change::Add(Local("mine"))); }), 0);
  EXPECT_GE(rig.clock.Millis(), gone);
  EXPECT_LT(rig.clock.Millis(), gone + 1000);
  EXPECT_TRUE(ScratchDir::Has("DOOR.SYS"));
  EXPECT_TRUE(platform::AnyParcels(wall::StoreDir(), wall::kHandOverBox));
}
}  // namespace
