// The sysop's commands: the listing's form on UTF-8 and other terminals,
// which line numbers --remove takes, and --list and --remove on a wall of
// local and imported lines.
#include "wall/commands/commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "platform/files/ownership.h"
#include "platform/loop/clock.h"
#include "support/held_lock.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "wall/base/listing.h"
#include "wall/store/bulletins.h"
#include "wall/store/store.h"
#include "wall/store/store_files.h"

namespace {

// An empty source and "local" both print no board. For a UTF-8 terminal the byte 0x84 becomes its
// two-byte letter and the escape becomes an arrow, so text on the wall cannot start a terminal
// command from the listing.
TEST(ListText, NumbersTheLinesAndNamesTheBoardsOfImportedOnes) {
  std::array<std::string, 10> lines, sources;
  for (size_t i = 0; i < lines.size(); ++i) lines[i] = "line " + std::to_string(i + 1);
  lines[0] = "";
  lines[4] = "@Hi@ \x84 \x1b[2J";  // colour codes, CP437 and an escape
  sources[2] = "local";
  sources[4] = "21:1/101";
  sources[9] = "21:3/7.2";
  EXPECT_EQ(wall::ListText(lines, sources, true),
            "  1  \n"
            "  2  line 2\n"
            "  3  line 3\n"
            "  4  line 4\n"
            "  5  @Hi@ \xC3\xA4 \xE2\x86\x90[2J  [21:1/101]\n"
            "  6  line 6\n"
            "  7  line 7\n"
            "  8  line 8\n"
            "  9  line 9\n"
            " 10  line 10  [21:3/7.2]\n");
  // For other terminals the CP437 byte goes out as it is and the escape turns into a question
  // mark.
  std::string plain = wall::ListText(lines, sources, false);
  EXPECT_NE(plain.find("  5  @Hi@ \x84 ?[2J  [21:1/101]\n"), std::string::npos);
}

TEST(LineNumber, OneToTenOnly) {
  for (int n = 1; n <= 10; ++n) EXPECT_EQ(wall::LineNumber(std::to_string(n)), n);
  // A leading zero is accepted, but signs, blanks and trailing letters are not.
  EXPECT_EQ(wall::LineNumber("07"), 7);
  for (const char* bad : {"", "0", "11", "-1", "+1", "1x", " 1", "100", "ten"})
    EXPECT_FALSE(wall::LineNumber(bad)) << bad;
}

// LC_ALL is looked at first, then LC_CTYPE, then LANG. An empty value counts as not set, while "C"
// in LC_ALL decides against UTF-8 even when LANG names it.
TEST(LocaleIsUtf8, TheFirstVariableSetDecides) {
  struct Case {
    const char *all, *ctype, *lang;
    bool utf8;
  } cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", true},  {nullptr, nullptr, "de_DE.utf8", true},
      {nullptr, nullptr, "C", false},           {nullptr, nullptr, nullptr, false},
      {"C", nullptr, "en_US.UTF-8", false},     {"", "C.UTF-8", "C", true},
      {nullptr, "POSIX", "en_US.UTF-8", false},
  };
  for (const Case& c : cases) {
    // A null removes the variable, since a value from the case before or from the surrounding
    // environment would otherwise decide.
    auto set = [](const char* name, const char* value) {
      if (value) {
        setenv(name, value, 1);
      } else {
        unsetenv(name);
      }
    };
    set("LC_ALL", c.all);
    set("LC_CTYPE", c.ctype);
    set("LANG", c.lang);
    EXPECT_EQ(wall::LocaleIsUtf8(), c.utf8) << (c.lang ? c.lang : "-");
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using wall::Change;

// What one run of a command left: its exit status and the text of both streams.
struct Ran {
  int status;
  std::string out, err;
};

// An installation whose wall holds local lines, two lines from other
// boards and a local line whose post still waits in the spool.
class SysopCommand : public ::testing::Test {
 protected:
  // Declared first, so the directory is there before the other members are built and outlives
  // them.
  ScratchDir dir;
  fakes::Rig rig;
  LockWaitNotice clock;  // the real clock, telling when a node waits for the lock
  void SetUp() override {
    rig.s.dev.clock = &clock;
    // The listing's form depends on these variables, and the first two would override LANG.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "C.UTF-8", 1);
    ScratchDir::Put("SCRAWL.CFG", "DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n");
    ScratchDir::Put("SCRAWL.DTA", WallFile("L"));
    wall::Commit(rig.s, Change::Import({{"far one", "21:1/101", "id 1", std::nullopt},
                                        {"far \x84two", "21:3/7", "id 2", std::nullopt}}));
    // The PostOf entry is what puts a post for this line into the spool.
    wall::Commit(rig.s, Change::Add({"{mine{",
                                     wall::kLocalSource,
                                     {},
                                     wall::PostOf{100, "21:1/100", "Sam", "Test BBS", "mine"}}));
  }
  Ran Run(const std::string& option, const std::vector<std::string>& args) {
    std::ostringstream out, err;
    // Each run gets a session of its own, as a separate process would, so it knows the wall only
    // from the files.
    fakes::Rig fresh;
    fresh.s.dev.clock = &clock;
    int status = option == "--list" ? wall::ListCommand(fresh.s, args, out, err)
                                    : wall::RemoveCommand(fresh.s, args, out, err);
    return {status, out.str(), err.str()};
  }
  // Every file of the installation, by name.
  static std::map<std::string, std::string> Files() {
    // Sorted by name, so two snapshots compare equal whatever order the directory is read in.
    std::map<std::string, std::string> all;
    for (const auto& e : fs::directory_iterator("."))
      all[e.path().filename()] = ScratchDir::Get(e.path());
    return all;
  }
};

TEST_F(SysopCommand, ListShowsTheLinesAndWhereTheyCameFrom) {
  Ran r = Run("--list", {"SCRAWL.CFG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "  1  L4\n  2  L5\n  3  L6\n  4  L7\n  5  L8\n  6  L9\n  7  L10\n"
            "  8  far one  [21:1/101]\n  9  far \xC3\xA4two  [21:3/7]\n 10  {mine{\n");
}

TEST_F(SysopCommand, RemoveTakesTheLineOffEveryFileInOneCommit) {
  // Written after the setup's commits, so the removal's own commit is the one that makes
  // wall.json.
  ScratchDir::Put("SCRAWL.INI", "web_json = wall.json\n");
  Ran r = Run("--remove", {"8", "SCRAWL.CFG", "far one"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "scrawl: removed line 8: \"far one\" [21:1/101]\n");
  wall::WallLines w = wall::ReadWall();
  // The wall stays at ten lines: those older than the removed one move up a number, L4 from 1 to
  // 2, and an empty line fills place 1. The newer lines keep their numbers.
  EXPECT_EQ(
      w, (wall::WallLines{"", "L4", "L5", "L6", "L7", "L8", "L9", "L10", "far \x84two", "{mine{"}));
  wall::Bulletins b = wall::BuildBulletins(w);
  EXPECT_EQ(ScratchDir::Get("BULLG.BLT"), b.ansi);
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), b.plain);
  EXPECT_EQ(ScratchDir::Get("BULL@.BLT"), b.atCodes);
  EXPECT_EQ(ScratchDir::Get("BULLR.BLT"), b.rip);
  std::string json = ScratchDir::Get("wall.json");
  EXPECT_NE(json.find("\"L10\""), std::string::npos);
  EXPECT_EQ(json.find("far one"), std::string::npos);
  // The sources shift together with their lines, and the empty line counts as local.
  EXPECT_EQ(wall::ReadSources(w)[8], "21:3/7");
  EXPECT_EQ(wall::ReadSources(w)[0], "local");
  EXPECT_EQ(wall::ReadSpool().size(), 1u);  // the local line's post still goes
  // The text as the UTF-8 listing shows it names the line too.
  r = Run("--remove", {"9", "SCRAWL.CFG", "far \xC3\xA4two"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(wall::ReadWall()[9], "{mine{");
}

// Removing the local line also takes its post out of the spool, and the message says so. The
// imported line before it moves from 9 to 10.
TEST_F(SysopCommand, ARemovedLineWaitingToBePostedIsNotPosted) {
  ASSERT_EQ(wall::ReadSpool().size(), 1u);
  Ran r = Run("--remove", {"10", "SCRAWL.CFG"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "scrawl: removed line 10: \"{mine{\" (its post to other boards is not sent)\n");
  EXPECT_TRUE(wall::ReadSpool().empty());
  EXPECT_EQ(wall::ReadWall()[9], "far \x84two");
}

TEST_F(SysopCommand, BadArgumentsChangeNothing) {
  std::map<std::string, std::string> before = Files();
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* says;
  } cases[] = {
      {{"0", "SCRAWL.CFG"}, 2, "\"0\" is no line of the wall; N is 1 (the oldest) to 10"},
      {{"11", "SCRAWL.CFG"}, 2, "\"11\" is no line"},
      {{"x", "SCRAWL.CFG"}, 2, "\"x\" is no line"},
      {{"3"}, 2, "--remove takes N CONFIG [TEXT]"},
      {{"3", "SCRAWL.CFG", "L6", "more"}, 2, "--remove takes N CONFIG [TEXT]"},
      {{"3", "NOSUCH.CFG"}, 1, "NOSUCH.CFG"},
      {{"3", "SCRAWL.CFG", "L7"}, 1, "line 3 reads \"L6\", not that text: the wall moved"},
  };
  for (const Case& c : cases) {
    Ran r = Run("--remove", c.args);
    EXPECT_EQ(r.status, c.status) << c.args[0];
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
  // Compared once after all the cases, by name and content of every file.
  EXPECT_EQ(Files(), before);
  EXPECT_EQ(Run("--list", {}).status, 2);
}

// A commit made as the door makes it (SCRAWL.DTA the model of new files)
// in an installation of another user, under a host's umask 077: the files
// made now are SCRAWL.DTA's owner's, the private ones with its mode, the
// bulletins and the web file readable by all; a replaced file keeps its own.
TEST_F(SysopCommand, FilesMadeTakeTheWallsOwnerAndModeWhateverTheUmask) {
  // Only root can give files to another user. Otherwise the test uses its own ids, so that chown
  // succeeds and the modes are still checked.
  const bool root = geteuid() == 0;
  const unsigned owner = root ? 65534 : geteuid(), group = root ? 65534 : getegid();
  // Removed so that the commit has to make them anew; wall.json does not exist yet either.
  for (const char* made : {"SCRAWL.SRC", "SCRAWL.LCK", "BULL.BLT", "BULLR.BLT"}) fs::remove(made);
  ScratchDir::Put("SCRAWL.INI", "web_json = wall.json\n");
  for (const auto& e : fs::directory_iterator(".")) {
    ASSERT_EQ(chown(e.path().c_str(), owner, group), 0);
    ASSERT_EQ(chmod(e.path().c_str(), 0664), 0);
  }
  // The model's mode differs from the 0664 of the other files, so a new file that takes it can be
  // told from one that kept its own.
  ASSERT_EQ(chmod("SCRAWL.DTA", 0660), 0);
  platform::SetNewFileModel("SCRAWL.DTA");
  // Left to this mask, a file made with 0660 would end up as 0600.
  mode_t mask = umask(077);
  Ran r = Run("--remove", {"1", "SCRAWL.CFG"});
  // The mask and the model hold for the whole process, so both are put back before any check can
  // fail.
  umask(mask);
  platform::SetNewFileModel("");
  EXPECT_EQ(r.status, 0) << r.err;
  // The files made by this commit, and SCRAWL.DTA with the mode it had. Any name not listed must
  // still have 0664.
  const std::map<std::string, unsigned> made = {{"SCRAWL.SRC", 0660}, {"SCRAWL.LCK", 0660},
                                                {"BULL.BLT", 0644},   {"BULLR.BLT", 0644},
                                                {"wall.json", 0644},  {"SCRAWL.DTA", 0660}};
  for (const auto& e : fs::directory_iterator(".")) {
    struct stat st;
    ASSERT_EQ(stat(e.path().c_str(), &st), 0);
    std::string name = e.path().filename();
    EXPECT_EQ(st.st_uid, owner) << name;
    EXPECT_EQ(st.st_gid, group) << name;
    auto it = made.find(name);
    // The mask drops the file type, which stat returns in the same number.
    EXPECT_EQ(st.st_mode & 07777, it == made.end() ? 0664u : it->second) << name;
  }
}

// A node adds its line while the sysop removes one: both changes reach
// the wall.
TEST_F(SysopCommand, ANodeAddingMeanwhileLosesNothing) {
  wall::LockFile held;  // a third node holds the wall while both arrive
  ASSERT_TRUE(held.TryLock());
  // The child leaves through _exit, so it runs neither the fixture's destructors nor the rest of
  // the test program; the directory stays the parent's to clean up.
  auto child = [&](const std::function<int()>& fn) {
    pid_t pid = fork();
    if (pid == 0) _exit(fn());
    return pid;
  };
  pid_t remover = child([&] { return Run("--remove", {"8", "SCRAWL.CFG", "far one"}).status; });
  pid_t adder = child([&] {
    fakes::Rig node;
    node.s.dev.clock = &clock;
    wall::Commit(node.s, Change::Add({"the node's line", wall::kLocalSource, {}, std::nullopt}));
    return 0;
  });
  // Counts the changes handed over, each a hidden file whose name starts with the box's name.
  auto waiting = [] {
    int n = 0;
    for (const auto& e : fs::directory_iterator("."))
      n += e.path().filename().string().starts_with(std::string(".") + wall::kHandOverBox);
    return n;
  };
  // Unlocking earlier could let one child finish before the other arrives, and the two changes
  // would never meet.
  ASSERT_TRUE(clock.Waiters(2));
  EXPECT_EQ(waiting(), 2);  // both handed over, waiting for the holder
  held.Unlock();
  for (pid_t pid : {remover, adder}) {
    int status = -1;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  wall::WallLines w = wall::ReadWall();
  EXPECT_EQ(std::count(w.begin(), w.end(), "far one"), 0);
  EXPECT_EQ(w[9], "the node's line");
  EXPECT_EQ(std::count(w.begin(), w.end(), "{mine{"), 1);
  // The bulletin must match the wall with both changes in it, not the state between them.
  EXPECT_EQ(ScratchDir::Get("BULL.BLT"), wall::BuildBulletins(w).plain);
}

}  // namespace
