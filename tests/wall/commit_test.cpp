// The store's one commit path: changes applied to the state, changes
// handed over while another node holds the lock and written by the holder
// in arrival order, what a killed holder or sender leaves, a failed commit,
// and files of the table that are not regular files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/parcels.h"
#include "support/device_node.h"
#include "support/held_lock.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "wall/store.h"
#include "wall/store_files.h"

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
// wall without ever taking the lock.
TEST_F(CommitTest, AWaiterIsStoredByTheHolder) {
  wall::LockFile held;
  ASSERT_TRUE(held.TryLock());
  pid_t pid = fork();
  if (pid == 0) {
    platform::SystemClock clock;
    fakes::Rig child;
    child.s.dev.clock = &clock;
    try {
      wall::Commit(child.s, Change::Add(Local("waiter")));
    } catch (...) {
      _exit(2);
    }
    _exit(wall::ReadWall()[8] == "waiter" ? 0 : 3);
  }
  for (int i = 0; i < 500 && !platform::AnyParcels(wall::StoreDir(), wall::kHandOverBox); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(platform::AnyParcels(wall::StoreDir(), wall::kHandOverBox));
  wall::Commit(rig.s, Change::Add(Local("holder")));  // this process holds the lock
  held.Unlock();
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Newest(2), "waiter|holder");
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

// A commit killed after its journal is completed by the next visit's start.
TEST_F(CommitTest, AHalfDoneCommitIsCompletedAtTheNextStart) {
  wall::WallState st = wall::ReadState();
  wall::ApplyChange(st, Change::Add(Local("half")));
  // The new files staged and the journal in place, then the kill: no
  // rename yet.
  platform::StagedFile dta = platform::StageFile("SCRAWL.DTA", wall::WallText(st.lines));
  platform::StagedFile blt = platform::StageFile("BULL.BLT", wall::BuildBulletins(st.lines).plain);
  ScratchDir::Put(wall::JournalPath(), "R\t" + dta.temp + "\t" + dta.target + "\nR\t" + blt.temp +
                                           "\t" + blt.target + "\nend\n");
  EXPECT_EQ(ScratchDir::Get("SCRAWL.DTA"), WallFile("L"));
  wall::HealStore(rig.s);
  EXPECT_EQ(wall::ReadWall()[9], "half");
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), wall::BuildBulletins(st.lines).plain);
  EXPECT_EQ(Hidden(), std::vector<std::string>{});
  EXPECT_FALSE(ScratchDir::Has("SCRAWL.JNL"));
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

}  // namespace
