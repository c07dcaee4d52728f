// Files for DOS-style names: lookup ignoring case, atomic replacement,
// record writes, appends and reading text with any line end.
#include "platform/files/files.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/errors.h"
#include "support/device_node.h"

namespace {

using platform::RunError;

// A scratch directory, removed afterwards.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/scrawl-files-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::string cmd = "chmod -R u+w '" + root_ + "' && rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string P(const std::string& rel) const { return root_ + "/" + rel; }
  // Creates a file under exactly this name.
  void Make(const std::string& rel, const std::string& text = "x") const {
    FILE* f = fopen(P(rel).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
  }
  void Dir(const std::string& rel) const { ASSERT_EQ(mkdir(P(rel).c_str(), 0755), 0); }
  int Entries() const {  // entries of the scratch directory, hidden ones too
    int n = 0;
    DIR* d = opendir(root_.c_str());
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      n += name != "." && name != "..";
    }
    closedir(d);
    return n;
  }
  // The error code a call throws, or 0.
  template <class F>
  static int CodeOf(F fn) {
    try {
      fn();
    } catch (const RunError& e) {
      return platform::CodeNumber(e.code);
    }
    return 0;
  }
  std::string root_;
};

TEST_F(FilesTest, ResolvesEachComponentIgnoringCase) {
  Dir("Doors");
  Make("Doors/scrawl.dta");
  Make("Doors/BULL.BLT");
  Make("Doors/bull.blt");
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"Doors/scrawl.dta", "Doors/scrawl.dta"},   // exact
      {"DOORS/SCRAWL.DTA", "Doors/scrawl.dta"},   // upper-case request
      {"doors/Scrawl.Dta", "Doors/scrawl.dta"},   // mixed
      {"DOORS\\SCRAWL.DTA", "Doors/scrawl.dta"},  // backslashes
      {"DOORS/NEW.TXT", "Doors/NEW.TXT"},         // new file keeps its name
      {"NODIR/SCRAWL.DTA", "NODIR/SCRAWL.DTA"},   // missing directory kept
      {"Doors/bull.blt", "Doors/bull.blt"},       // exact wins over the others
      {"Doors/Bull.Blt", "Doors/BULL.BLT"},       // else first in name order
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ResolvePath(P(c.asked)), P(c.found)) << c.asked;
  }
}

// The sysop's own spelling is tried first, component by component, where
// it is the same name in another case; it needs no listing of a folder.
TEST_F(FilesTest, TheNameAsWrittenComesFirst) {
  Dir("Node1");
  Dir("NODE1");
  Make("Node1/door.sys");
  Make("NODE1/DOOR.SYS");
  Make("NODE1/PCBOARD.DAT");
  struct Case {
    const char* asked;
    const char* written;
    const char* found;
  } cases[] = {
      {"NODE1/DOOR.SYS", "Node1/door.sys", "Node1/door.sys"},
      {"NODE1/PCBOARD.DAT", "Node1/pcboard.sys", "Node1/PCBOARD.DAT"},  // beside it
      {"NODE1/DOOR.SYS", "", "NODE1/DOOR.SYS"},
      {"NODE1/DOOR.SYS", "Other/door.sys", "NODE1/DOOR.SYS"},  // not the same name
  };
  for (const Case& c : cases) {
    std::string written = *c.written ? P(c.written) : "";
    EXPECT_EQ(platform::ResolvePath(P(c.asked), written), P(c.found)) << c.written;
  }
  // A folder that may be entered but not listed: only the spelling as
  // written finds what is in it.
  if (geteuid() == 0) GTEST_SKIP() << "root lists every folder";
  ASSERT_EQ(chmod(P("Node1").c_str(), 0311), 0);
  platform::ForgetResolvedPaths();  // the folder changed behind the door's back
  EXPECT_EQ(platform::ResolvePath(P("NODE1/DOOR.SYS"), P("node1/door.sys")), P("NODE1/DOOR.SYS"));
  Make("Node1/Door.Sys");
  EXPECT_EQ(platform::ResolvePath(P("Node1/DOOR.SYS"), P("Node1/Door.Sys")), P("Node1/Door.Sys"));
  EXPECT_EQ(platform::ResolvePath(P("Node1/DOOR.SYS"), ""), P("Node1/DOOR.SYS"));
  chmod(P("Node1").c_str(), 0755);
}

// Why a file cannot be read, as the sysop needs to hear it: the path as
// the caller named it and the system's reason.
TEST_F(FilesTest, ReadFailuresSayWhichFileAndWhy) {
  Dir("sub");
  Make("plain");
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0644), 0);
  EXPECT_FALSE(platform::ReadFailure(P("plain")));
  struct Case {
    std::string name;
    int code;
    const char* said;
  } cases[] = {
      {P("missing"), 53, "No such file or directory"},
      {P("sub"), 53, "Is a directory"},
      {P("fifo"), 53, "not a regular file"},
      {P("plain/x"), 76, "Not a directory"},
  };
  for (const Case& c : cases) {
    std::optional<RunError> failed = platform::ReadFailure(c.name);
    ASSERT_TRUE(failed) << c.name;
    EXPECT_EQ(platform::CodeNumber(failed->code), c.code) << c.name;
    std::string described = platform::Describe(*failed);
    EXPECT_EQ(described.rfind(c.name + ": ", 0), 0u) << described;
    EXPECT_NE(described.find(c.said), std::string::npos) << described;
    try {
      platform::ReadWholeFile(c.name);
      ADD_FAILURE() << c.name;
    } catch (const RunError& e) {
      EXPECT_EQ(platform::Describe(e), described);
    }
  }
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  ASSERT_EQ(chmod(P("plain").c_str(), 0), 0);
  EXPECT_NE(platform::Describe(*platform::ReadFailure(P("plain"))).find("Permission denied"),
            std::string::npos);
}

// A name resolves once a process; one that was missing follows the file
// the door then makes under another case of it, so no second file is made.
TEST_F(FilesTest, AMissingNameFollowsTheFileTheDoorMakes) {
  EXPECT_EQ(platform::ResolvePath(P("notes.txt")), P("notes.txt"));
  platform::ReplaceFile(P("NOTES.TXT"), "made");
  EXPECT_EQ(platform::ResolvePath(P("notes.txt")), P("NOTES.TXT"));
  platform::AppendFile(P("notes.txt"), " and more");
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(platform::ReadWholeFile(P("NOTES.TXT")), "made and more");
}

TEST_F(FilesTest, ResolvesRelativeToCurrentDirectory) {
  Dir("Doors");
  Make("Doors/scrawl.dta");
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(chdir(root_.c_str()), 0);
  std::string got = platform::ResolvePath("DOORS\\SCRAWL.DTA");
  bool exists = platform::FileExists("doors\\scrawl.DTA");
  ASSERT_EQ(chdir(old), 0);
  EXPECT_EQ(got, "Doors/scrawl.dta");
  EXPECT_TRUE(exists);
  EXPECT_EQ(platform::ResolvePath(""), "");
}

TEST_F(FilesTest, FileExistsOnlyForReadableRegularFiles) {
  Dir("sub");
  Make("main.ans");
  EXPECT_TRUE(platform::FileExists(P("MAIN.ANS")));
  EXPECT_FALSE(platform::FileExists(P("sub")));
  EXPECT_FALSE(platform::FileExists(P("missing.ans")));
  EXPECT_FALSE(platform::FileExists(""));
}

TEST_F(FilesTest, ReadErrorsCarryTheirCodes) {
  Dir("sub");
  Make("plain");
  EXPECT_EQ(CodeOf([&] { platform::ReadWholeFile(P("missing")); }), 53);
  // Only regular files are read; anything else is missing, at once.
  ASSERT_EQ(mkfifo(P("fifo").c_str(), 0644), 0);
  for (std::string other : {P("sub"), P("fifo"), std::string("/dev/zero")})
    EXPECT_EQ(CodeOf([&] { platform::ReadWholeFile(other); }), 53) << other;
  EXPECT_EQ(CodeOf([&] { platform::ReadWholeFile(P("plain/x")); }), 76);
  EXPECT_EQ(CodeOf([&] { platform::TextReader::Open(P("missing")); }), 53);
}

// The read is sized from the file's length, but a file longer than that
// (one that grew, or a kernel file whose size reads 0) still comes whole.
TEST_F(FilesTest, AFileLongerThanItsSizeIsReadWhole) {
  std::string big(200000, 'x');
  Make("big.ans", big);
  EXPECT_EQ(platform::ReadWholeFile(P("big.ans")), big);
  std::string status = platform::ReadWholeFile("/proc/self/status");
  EXPECT_EQ(status.rfind("Name:", 0), 0u);
  EXPECT_NE(status.find("VmHWM:"), std::string::npos);
  EXPECT_EQ(status.back(), '\n');
}

TEST_F(FilesTest, ReplaceFileKeepsModeAndLeavesNoTemporary) {
  Make("scrawl.dta", "old");
  ASSERT_EQ(chmod(P("scrawl.dta").c_str(), 0640), 0);
  platform::ReplaceFile(P("SCRAWL.DTA"), "new\r\n");
  EXPECT_EQ(platform::ReadWholeFile(P("scrawl.dta")), "new\r\n");
  struct stat st;
  ASSERT_EQ(stat(P("scrawl.dta").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(), 1);  // the rename took the temporary file's place
}

TEST_F(FilesTest, ReplaceFileCreatesUnderTheUmask) {
  mode_t mask = umask(022);
  platform::ReplaceFile(P("BULL.BLT"), "text");
  umask(mask);
  struct stat st;
  ASSERT_EQ(stat(P("BULL.BLT").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_F(FilesTest, ReplaceFileWritesThroughASymbolicLink) {
  Dir("host");
  Make("host/bull.blt", "old");
  ASSERT_EQ(symlink(P("host/bull.blt").c_str(), P("BULL.BLT").c_str()), 0);
  platform::ReplaceFile(P("BULL.BLT"), "new");
  struct stat st;
  ASSERT_EQ(lstat(P("BULL.BLT").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(platform::ReadWholeFile(P("host/bull.blt")), "new");
}

TEST_F(FilesTest, FailedReplaceLeavesTheOldFile) {
  Make("plain");
  EXPECT_EQ(CodeOf([&] { platform::ReplaceFile(P("plain/x"), "new"); }), 76);
  EXPECT_EQ(CodeOf([&] { platform::ReplaceFile(P("nodir/x"), "new"); }), 53);
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  Dir("ro");
  Make("ro/scrawl.dta", "old");
  ASSERT_EQ(chmod(P("ro").c_str(), 0555), 0);
  EXPECT_EQ(CodeOf([&] { platform::ReplaceFile(P("ro/scrawl.dta"), "new"); }), 70);
  EXPECT_EQ(platform::ReadWholeFile(P("ro/scrawl.dta")), "old");
  Make("locked.dta", "old");
  ASSERT_EQ(chmod(P("locked.dta").c_str(), 0444), 0);
  EXPECT_EQ(CodeOf([&] { platform::ReplaceFile(P("locked.dta"), "new"); }), 70);
  EXPECT_EQ(platform::ReadWholeFile(P("locked.dta")), "old");
}

// Temporary files of a killed replacement go once they are old enough;
// a young one may belong to a node writing right now, other names stay.
TEST_F(FilesTest, StaleTemporariesOfAFileAreRemoved) {
  Make("bull.blt", "wall");
  const char* names[] = {".bull.blt.a1B2c3", ".bull.blt.young1", ".bull.blt.toolong7",
                         ".scrawl.dta.q1w2e3", "bull.blt.x1y2z3"};
  for (const char* name : names) Make(name);
  for (const char* old :
       {".bull.blt.a1B2c3", ".bull.blt.toolong7", ".scrawl.dta.q1w2e3", "bull.blt.x1y2z3"}) {
    struct timeval times[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
    ASSERT_EQ(utimes(P(old).c_str(), times), 0);
  }
  platform::RemoveStaleTemps(P("BULL.BLT"), 300);
  for (const char* name : names)
    EXPECT_EQ(access(P(name).c_str(), F_OK) == 0, std::string(name) != ".bull.blt.a1B2c3") << name;
  EXPECT_EQ(platform::ReadWholeFile(P("bull.blt")), "wall");
  // Several names at once, in two directories, one of them not there yet;
  // the files made here are made behind the door's back.
  Make("scrawl.dta", "record");
  Dir("sub");
  Make("sub/.NEW.DTA.r4t5y6");
  struct timeval times[2] = {{time(nullptr) - 600, 0}, {time(nullptr) - 600, 0}};
  ASSERT_EQ(utimes(P("sub/.NEW.DTA.r4t5y6").c_str(), times), 0);
  platform::ForgetResolvedPaths();
  platform::RemoveStaleTemps({P("BULL.BLT"), P("SCRAWL.DTA"), P("sub/NEW.DTA")}, 300);
  for (const char* gone : {".scrawl.dta.q1w2e3", "sub/.NEW.DTA.r4t5y6"})
    EXPECT_NE(access(P(gone).c_str(), F_OK), 0) << gone;
  EXPECT_EQ(access(P("bull.blt.x1y2z3").c_str(), F_OK), 0);
}

// A replaced file keeps its owner and group where the door may give them.
TEST_F(FilesTest, ReplaceFileKeepsOwnerAndGroup) {
  if (geteuid() != 0) GTEST_SKIP() << "only root may give a file away";
  Make("door.sys", "old");
  ASSERT_EQ(chown(P("door.sys").c_str(), 1234, 5678), 0);
  platform::ReplaceFile(P("DOOR.SYS"), "new");
  platform::ReplaceOrRewriteFile(P("DOOR.SYS"), "newer");
  struct stat st;
  ASSERT_EQ(stat(P("door.sys").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 1234u);
  EXPECT_EQ(st.st_gid, 5678u);
}

// In a directory the door may not write into, a drop file is rewritten in
// place when the new contents fit in its blocks; one that does not fit is
// refused and left whole.
TEST_F(FilesTest, ADropFileInAReadOnlyDirectoryIsRewrittenInPlace) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into read-only directories";
  Dir("node");
  Make("node/door.sys", std::string(100, 'o'));
  ASSERT_EQ(chmod(P("node").c_str(), 0555), 0);
  platform::ReplaceOrRewriteFile(P("node/DOOR.SYS"), "new\r\n");
  EXPECT_EQ(platform::ReadWholeFile(P("node/door.sys")), "new\r\n");
  EXPECT_EQ(CodeOf([&] { platform::ReplaceFile(P("node/DOOR.SYS"), "x"); }), 70);
  std::string huge(1 << 20, 'h');
  EXPECT_EQ(CodeOf([&] { platform::ReplaceOrRewriteFile(P("node/DOOR.SYS"), huge); }), 70);
  EXPECT_EQ(platform::ReadWholeFile(P("node/door.sys")), "new\r\n");
}

TEST_F(FilesTest, WriteAtChangesBytesInPlace) {
  Make("users", "abcdefgh");
  platform::WriteAt(P("USERS"), 4, "XY");
  EXPECT_EQ(platform::ReadWholeFile(P("users")), "abcdXYgh");
  platform::WriteAt(P("new"), 2, "Z");
  EXPECT_EQ(platform::ReadWholeFile(P("new")), std::string("\0\0Z", 3));
  Dir("sub");
  EXPECT_EQ(CodeOf([&] { platform::WriteAt(P("sub"), 0, "x"); }), 75);
}

TEST_F(FilesTest, AppendFileAddsAtTheEnd) {
  platform::AppendFile(P("LINTEL.ERR"), "one\r\n");
  platform::AppendFile(P("lintel.err"), "two\r\n");
  EXPECT_EQ(platform::ReadWholeFile(P("LINTEL.ERR")), "one\r\ntwo\r\n");
  EXPECT_EQ(CodeOf([&] { platform::AppendFile(P("nodir/x"), "x"); }), 53);
}

// The log is appended to only as a regular file: a FIFO does not block the
// open, a dangling link does not create its target, and a device or a
// directory is refused, each with the file's code and path.
TEST_F(FilesTest, AppendFileWritesOnlyRegularFiles) {
  Make("real.log", "old\r\n");
  ASSERT_EQ(symlink(P("real.log").c_str(), P("linked.log").c_str()), 0);
  platform::AppendFile(P("linked.log"), "new\r\n");
  EXPECT_EQ(platform::ReadWholeFile(P("real.log")), "old\r\nnew\r\n");

  ASSERT_EQ(mkfifo(P("fifo.log").c_str(), 0666), 0);
  ASSERT_EQ(symlink(P("missing/target").c_str(), P("dangling.log").c_str()), 0);
  bool device = MakeDevice(P("device.log"));  // only root makes one
  Dir("dir.log");
  for (const char* name : {"fifo.log", "dangling.log", "device.log", "dir.log"}) {
    SCOPED_TRACE(name);
    if (!device && std::string(name) == "device.log") continue;
    try {
      platform::AppendFile(P(name), "x");
      ADD_FAILURE() << "appended";
    } catch (const platform::RunError& e) {
      EXPECT_EQ(e.code, platform::kNotAFile);
      EXPECT_EQ(e.path, P(name));
    }
  }
  EXPECT_NE(access(P("missing/target").c_str(), F_OK), 0);
}

TEST(TextReaderTest, EveryLineEndEndsALine) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\rb\n", {"a", "b"}},
      {"a\n\nb", {"a", "", "b"}},  // last line without an end
      {"a\n\r", {"a", ""}},        // LF CR is two ends
      {"a\r\r\n", {"a", ""}},
      {"\r\n", {""}},
      {"", {}},
  };
  for (const Case& c : cases) {
    platform::TextReader r(c.text);
    std::vector<std::string> got;
    while (!r.AtEnd()) got.push_back(r.ReadLine());
    EXPECT_EQ(got, c.lines) << testing::PrintToString(c.text);
    try {
      r.ReadLine();
      ADD_FAILURE() << "no error past the end";
    } catch (const RunError& e) {
      EXPECT_EQ(e.code, platform::ErrorCode::kInputPastEnd);
    }
  }
}

TEST(ErrorCodeTest, MapsErrnoToTheFrameworkCodes) {
  struct Case {
    int err;
    int code;
  } cases[] = {
      {ENOENT, 53},  {EACCES, 70}, {EPERM, 70}, {EROFS, 70}, {ENOSPC, 61}, {EDQUOT, 61},
      {ENOTDIR, 76}, {EISDIR, 75}, {EIO, 57},   {ENOMEM, 7}, {EBADF, 57},  {ETIMEDOUT, 24},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::CodeNumber(platform::ErrorCodeFromErrno(c.err)), c.code) << c.err;
  }
}

}  // namespace
