// A node killed at any moment of the add step: a child process adds lines
// through AddLine without end, the test kills it after a random delay, runs
// the next visit's start, and then finds SCRAWL.DTA a whole wall, old or
// new, and every bulletin exactly the bulletin of that wall.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "support/rig.h"
#include "support/scratch_dir.h"
#include "terminal/helpers.h"
#include "terminal/status.h"
#include "visit_support.h"
#include "wall/store.h"
#include "wall/wall.h"

namespace {

// Line n of the endless wall; lengths vary so that a cut file is never
// mistaken for a whole one.
std::string Line(int n) { return "line " + std::to_string(n) + " " + std::string(n % 60, '='); }

// The wall after the n-th add: lines n-9 to n.
wall::WallLines WallAt(int n) {
  wall::WallLines w;
  for (int i = 0; i < 10; ++i) w[i] = Line(n - 9 + i);
  return w;
}

std::string WallText(int n) {
  std::string out;
  for (const std::string& line : WallAt(n)) out += line + "\r\n";
  return out;
}

// A remote caller whose door started now, with the hour's time left.
struct Caller : fakes::Rig {
  Caller() {
    s.DoorStartMinute = static_cast<int16_t>(terminal::MinuteOfDay(s));
    s.LogonMinute = s.DoorStartMinute;
    s.LastKeyTime = terminal::SecondsNow(s);
    terminal::AccountMinutes(s);
  }
};

// One add step as a caller makes it: the line typed, then ENTER.
void AddNext(Caller& rig) {
  int n = std::stoi(wall::ReadWall()[9].substr(5));
  rig.line.Type(Line(n + 1) + "\r");
  wall::AddLine(rig.s, true);
  rig.line.sent.clear();
}

// The child: adds until it is killed (or its parent goes away).
[[noreturn]] void AddForever(int ready) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  Caller rig;
  char c = 1;
  if (write(ready, &c, 1) != 1) _exit(2);
  try {
    for (;;) AddNext(rig);
  } catch (...) {
  }
  _exit(3);  // an add step failed: the test sees an exit, not a kill
}

// The step of the whole wall SCRAWL.DTA holds, or -1 when it is not one.
int WallStep() {
  std::string data = ScratchDir::Get("SCRAWL.DTA");
  size_t last = data.rfind("\r\n", data.size() >= 3 ? data.size() - 3 : 0);
  if (last == std::string::npos || data.compare(last + 2, 5, "line ") != 0) return -1;
  int n = std::atoi(data.c_str() + last + 7);
  return data == WallText(n) ? n : -1;
}

// Whether each bulletin is the bulletin of wall n.
bool BulletinsOf(int n) {
  wall::Bulletins b = wall::BuildBulletins(WallAt(n));
  return ScratchDir::Get("BULLG.BLT") == b.ansi && ScratchDir::Get("BULL.BLT") == b.plain &&
         ScratchDir::Get("BULL@.BLT") == b.atCodes && ScratchDir::Get("BULLR.BLT") == b.rip;
}

TEST(Crash, AKillAtAnyMomentLeavesWholeFiles) {
  ScratchDir dir;
  dir.CopySample();
  PutBulletins(WallAt(10));
  ScratchDir::Put("SCRAWL.DTA", WallText(10));

  // Kill within about two add steps of the child's start, so that the
  // kills land all over the step on this machine's disk.
  Caller rig;
  auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) AddNext(rig);
  auto step = (std::chrono::steady_clock::now() - t0) / 3;
  auto range = std::chrono::duration_cast<std::chrono::microseconds>(2 * step).count() + 1000;

  std::mt19937 random(20261220);
  // At least 200 kills; on a loaded machine, where the step timed above can
  // be far off, more until some have landed inside the step and between
  // its files.
  const int kTrials = 200, kMostTrials = 2000;
  int advanced = 0, between = 0;  // kills after a commit, and inside its renames
  int before = WallStep();
  for (int trial = 0; trial < kTrials || (trial < kMostTrials && (advanced == 0 || between == 0));
       ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t pid = fork();
    if (pid == 0) AddForever(ready[1]);
    close(ready[1]);
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(random() % range));
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child's add step failed";

    bool halfDone = ScratchDir::Has("SCRAWL.JNL");
    wall::HealStore(rig.s);  // the next visit's start
    int n = WallStep();
    ASSERT_GE(n, before) << "SCRAWL.DTA is not a whole wall, or went back";
    ASSERT_TRUE(BulletinsOf(n)) << "a bulletin is cut or stale at step " << n;
    ASSERT_FALSE(ScratchDir::Has("SCRAWL.JNL"));
    advanced += n > before;
    between += halfDone;
    before = n;
    // A killed write leaves its temporary file behind; clear them away.
    for (const auto& e : std::filesystem::directory_iterator("."))
      if (e.path().filename().string()[0] == '.') std::filesystem::remove(e.path());
  }
  // The kills did land inside the step, and between its files.
  EXPECT_GT(advanced, 0);
  EXPECT_GT(between, 0);
}

}  // namespace
