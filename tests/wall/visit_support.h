// Whole visits in-process: the sample installation in a scratch directory,
// a remote caller on the fake line, keys scheduled on the fake clock.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/loop/clock.h"
#include "screen/screen.h"
#include "support/held_lock.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "wall/flow/flow.h"
#include "wall/store/bulletins.h"
#include "wall/store/store.h"

// Passes through to the fake clock and keeps the local screen as it was
// when the door last waited with "Press any key to exit" on it.
class SnoopClock : public platform::Clock {
 public:
  SnoopClock(platform::Clock& inner, screen::Screen& screen) : inner_(inner), screen_(screen) {}
  platform::DateTime Now() override { return inner_.Now(); }
  int64_t Millis() override { return inner_.Millis(); }
  void WaitOn(platform::Duration time, platform::WatchSet& watches) override {
    std::string dump = screen_.Dump();
    if (dump.find("Press any key to exit") != std::string::npos) errorScreen = dump;
    inner_.WaitOn(time, watches);
  }
  std::string errorScreen;

 private:
  platform::Clock& inner_;
  screen::Screen& screen_;
};

class VisitTest : public ::testing::Test {
 protected:
  ScratchDir dir;
  fakes::Rig rig;
  SnoopClock snoop{rig.clock, rig.screen};
  std::string sampleWall;

  void SetUp() override {
    dir.CopySample();
    sampleWall = ScratchDir::Get("SCRAWL.DTA");
    rig.clock.Set(21, 31, 0);  // a minute after the sample DOOR.SYS's logon
    rig.s.dev.clock = &snoop;
    rig.s.CommandLine = "SCRAWL.CFG";
    rig.s.AnsiMode = 0;  // as the drop file leaves it; the probe decides
  }

  // A terminal that answers the cursor-position request (ANSI track).
  void AnswerProbe() {
    rig.line.onSend = [this](std::string_view bytes) {
      if (bytes.find("\x1b[6n") != std::string_view::npos) rig.line.Type("\x1b[1;1R");
    };
  }

  // The caller's keys (or lines), one every second, from a moment after
  // the start (ms) that leaves the probe's wait behind.
  void Keys(const std::vector<std::string>& keys, int64_t after = 5000) {
    int64_t from = rig.clock.Millis() + after;
    for (const std::string& k : keys) {
      rig.line.TypeAt(from, k);
      from += 1000;
    }
  }

  int Visit() {
    return rig.Run([this] { wall::RunDoor(rig.s); });
  }

  static size_t Count(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1)) ++n;
    return n;
  }
};

// The sample wall's lines 2 to 10 and then line.
inline wall::WallLines RotatedSample(const std::string& sampleWall, const std::string& line) {
  wall::WallLines w;
  platform::TextReader in(sampleWall);
  in.ReadLine();
  for (int i = 0; i < 9; ++i) w[i] = in.ReadLine();
  w[9] = line;
  return w;
}

// Whether another process could take the wall lock right now.
inline bool LockFreeForOthers() {
  pid_t pid = fork();
  if (pid == 0) {
    int fd = open("SCRAWL.LCK", O_RDWR | O_CREAT, 0666);
    struct flock lk {};
    lk.l_type = F_WRLCK;
    lk.l_whence = SEEK_SET;
    _exit(fd >= 0 && fcntl(fd, F_SETLK, &lk) == 0 ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another node holding the wall lock until the object goes away.
struct OtherNodeLock : HeldLock {
  OtherNodeLock() : HeldLock("SCRAWL.LCK") {}
};

// The four bulletins of a wall, put in place as a commit would leave them.
inline void PutBulletins(const wall::WallLines& w) {
  wall::Bulletins b = wall::BuildBulletins(w);
  ScratchDir::Put("BULLG.BLT", b.ansi);
  ScratchDir::Put("BULL.BLT", b.plain);
  ScratchDir::Put("BULL@.BLT", b.atCodes);
  ScratchDir::Put("BULLR.BLT", b.rip);
}
