// The add step on a disk that refuses it: full, mounted read-only, or with
// one bulletin that may not be written. The installation sits on a small
// tmpfs of its own (mounting one needs root; the test is skipped without),
// its drop file outside it. A failed add ends through the wall's error
// handler with the caller told and status 1, and every file is left as it
// was: the commit writes all new files before it replaces any.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>

#include "visit_support.h"

namespace {

namespace fs = std::filesystem;

const char* const kLine = "a line for a troubled disk";
// In the order the add step replaces them.
const char* const kFiles[] = {"BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT", "SCRAWL.DTA"};

std::optional<std::string> Contents(const char* name) {
  if (!fs::exists(name)) return std::nullopt;
  return ScratchDir::Get(name);
}

// Fills the file system of the current directory but for some pages.
void FillLeaving(int pages) {
  int fd = open("FILLER", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  std::string block(4096, 'x');
  while (write(fd, block.data(), block.size()) > 0) {
  }
  ASSERT_EQ(errno, ENOSPC);
  ASSERT_EQ(ftruncate(fd, lseek(fd, 0, SEEK_END) - pages * 4096), 0);
  close(fd);
  struct statvfs st;
  ASSERT_EQ(statvfs(".", &st), 0);
  ASSERT_EQ(st.f_bavail * st.f_bsize, static_cast<unsigned long>(pages) * 4096);
}

void Full() { FillLeaving(0); }
void RoomForTwo() { FillLeaving(2); }
void OnePageSpare() { FillLeaving(1); }
void RoomForAll() { FillLeaving(16); }

void ReadOnlyDisk() {
  ASSERT_EQ(mount("scrawl", fs::current_path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr),
            0)
      << strerror(errno);
}

// The file's immutable flag, which even root cannot write through.
bool SetImmutable(const char* name, bool on) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}

void ReadOnlyBullAt() { ASSERT_TRUE(SetImmutable("BULL@.BLT", true)) << strerror(errno); }

struct Case {
  const char* name;
  bool oldBulletins;  // bulletins of the old wall are there before the add
  void (*spoil)();
  bool stored;  // the add goes through
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DiskTest : public VisitTest, public ::testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    VisitTest::SetUp();
    fs::create_directory("INSTALL");
    if (mount("scrawl", "INSTALL", "tmpfs", 0, "size=1m") != 0)
      GTEST_SKIP() << "cannot mount a tmpfs (needs root): " << strerror(errno);
    mounted_ = true;
    for (const auto& e : fs::directory_iterator(ScratchDir::SampleDir()))
      if (e.is_regular_file()) fs::copy_file(e.path(), "INSTALL" / e.path().filename());
    // The drop file stays outside, so the exit can write it back.
    ScratchDir::Put("INSTALL/SCRAWL.CFG", "..\\DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n");
    ScratchDir::Enter("INSTALL");
  }
  void TearDown() override {
    if (!mounted_) return;
    for (const char* f : kFiles) SetImmutable(f, false);
    ScratchDir::Enter(dir.Path());
    umount2("INSTALL", MNT_DETACH);
  }

 private:
  bool mounted_ = false;
};

TEST_P(DiskTest, TheStepStopsAtTheFailureAndEveryFileStaysWhole) {
  const Case& c = GetParam();
  if (c.oldBulletins) PutBulletins(wall::ReadWall());
  std::optional<std::string> before[5];
  for (int i = 0; i < 5; ++i) before[i] = Contents(kFiles[i]);
  c.spoil();
  if (HasFatalFailure()) return;

  AnswerProbe();
  Keys({"\r", "y", std::string(kLine) + "\r", "n", "\r"});
  rig.keys.PressAt(rig.clock.Millis() + 60000, "x");  // the sysop's key, after the error
  EXPECT_EQ(Visit(), c.stored ? 0 : 1);

  bool failed = !c.stored;
  EXPECT_EQ(rig.line.sent.find("Your line could not be added to the wall.") != std::string::npos,
            failed);
  EXPECT_EQ(snoop.errorScreen.find("Press any key to exit") != std::string::npos, failed);
  EXPECT_EQ(rig.line.sent.find("Press any key to exit"), std::string::npos);
  wall::WallLines next = RotatedSample(sampleWall, kLine);
  wall::Bulletins b = wall::BuildBulletins(next);
  std::string after[] = {b.ansi, b.plain, b.atCodes, b.rip, ""};
  for (const std::string& line : next) after[4] += line + "\r\n";
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(kFiles[i]);
    if (c.stored)
      EXPECT_EQ(Contents(kFiles[i]), after[i]);
    else
      EXPECT_EQ(Contents(kFiles[i]), before[i]);
  }
  for (const auto& e : fs::directory_iterator("."))  // no temporary file left
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
  // A failed step leaves its line in the log where the disk has room for
  // it (standard error has it in any case); a step that went through none.
  std::string log = Contents("LINTEL.ERR").value_or("");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), failed && !log.empty() ? 1 : 0);
  EXPECT_TRUE(log.empty() || log.starts_with("Lintel: ERROR # ")) << log;
  EXPECT_TRUE(failed || !fs::exists("LINTEL.ERR"));
  EXPECT_FALSE(fs::exists("../LINTEL.ERR"));
  EXPECT_EQ(ScratchDir::Get("../DOOR.SYS").substr(0, 7), "COM1:\r\n");  // written back
}

// A visit that answers no twice, with its drop file DOOR.SYS on the spoiled
// disk too, dated a day back so that a write-back shows.
struct DropRun {
  int status;
  std::string before, back, err;
  struct stat was, is;
};
DropRun VisitWithTheDropFileOn(void (*spoil)()) {
  DropRun run;
  run.before = ScratchDir::Get("../DOOR.SYS");
  ScratchDir::Put("DOOR.SYS", run.before);
  struct timeval dayBack[2] = {{time(nullptr) - 86400, 0}, {time(nullptr) - 86400, 0}};
  utimes("DOOR.SYS", dayBack);
  stat("DOOR.SYS", &run.was);
  ScratchDir::Put("SCRAWL.CFG", "DOOR.SYS\r\nTest BBS\r\nSam\r\nSysop\r\n");
  spoil();
  fakes::Rig r;
  r.clock.Set(21, 31, 0);
  r.s.CommandLine = "SCRAWL.CFG";
  int64_t at = r.clock.Millis() + 5000;
  for (const char* k : {"\r", "n", "n", "\r"}) r.line.TypeAt(at += 1000, k);
  ::testing::internal::CaptureStderr();
  run.status = r.Run([&r] { wall::RunDoor(r.s); });
  run.err = ::testing::internal::GetCapturedStderr();
  run.back = ScratchDir::Get("DOOR.SYS");
  stat("DOOR.SYS", &run.is);
  return run;
}

// No temporary copy can be written on a full disk, so DOOR.SYS is rewritten
// in place (the blocks it has hold it) and the call goes back to the host.
TEST_F(DiskTest, AFullDiskStillTakesTheDropFileBack) {
  DropRun run = VisitWithTheDropFileOn(Full);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.back, run.before);  // nothing changed in the visit; whole
  EXPECT_EQ(run.is.st_ino, run.was.st_ino);
  EXPECT_GT(run.is.st_mtime, run.was.st_mtime);  // but written back, in place
  EXPECT_EQ(run.err, "");
  EXPECT_FALSE(fs::exists("LINTEL.ERR"));
}

// Nothing can be written on a read-only disk: the error line that LINTEL.ERR
// cannot take goes to standard error.
TEST_F(DiskTest, AReadOnlyDiskReportsOnStandardError) {
  DropRun run = VisitWithTheDropFileOn(ReadOnlyDisk);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.back, run.before);
  EXPECT_EQ(run.is.st_mtime, run.was.st_mtime);
  EXPECT_TRUE(run.err.starts_with("scrawl: ")) << run.err;
  EXPECT_NE(run.err.find("(error 70)"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists("LINTEL.ERR"));
}

INSTANTIATE_TEST_SUITE_P(
    Disks, DiskTest,
    ::testing::Values(Case{"FullFirstAdd", false, Full, false},
                      Case{"RoomForTwoNewBulletins", false, RoomForTwo, false},
                      Case{"FullWithOldBulletins", true, Full, false},
                      Case{"OnePageSpareIsNotEnough", true, OnePageSpare, false},
                      Case{"RoomForAll", true, RoomForAll, true},
                      Case{"ReadOnlyDisk", true, ReadOnlyDisk, false},
                      Case{"ReadOnlyThirdBulletin", true, ReadOnlyBullAt, false}),
    [](const ::testing::TestParamInfo<Case>& p) { return std::string(p.param.name); });

}  // namespace
