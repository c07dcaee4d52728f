// A node killed at any moment of the add step: a child process adds lines
// through AddLine without end, the test lets it run a given number of
// system calls (traced) and kills it there, runs the next visit's start,
// and then finds SCRAWL.DTA a whole wall, old or new, and every bulletin
// exactly the bulletin of that wall. What a killed process leaves is
// decided at its system calls, so a kill at each of them is a kill at
// every moment that matters, with no clock involved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "session/clock_text.h"
#include "support/rig.h"
#include "support/scratch_dir.h"
#include "terminal/helpers.h"
#include "terminal/status.h"
#include "visit_support.h"
#include "wall/flow/flow.h"
#include "wall/store/bulletins.h"
#include "wall/store/store.h"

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
    s.DoorStartMinute = static_cast<int16_t>(session::MinuteOfDay(s));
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

// The child: traced by the test, stopped until it lets it run, then adds
// (steps of them; without end for 0) until it is killed.
[[noreturn]] void Add(int steps) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  Caller rig;
  if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) _exit(2);
  raise(SIGSTOP);
  try {
    for (int i = 0; steps == 0 || i < steps; ++i) AddNext(rig);
  } catch (...) {
    _exit(3);  // an add step failed: the test sees an exit, not a kill
  }
  _exit(0);
}

// Starts a traced child that adds steps lines (0: without end), stopped
// before its first.
pid_t StartTraced(int steps) {
  pid_t pid = fork();
  if (pid == 0) Add(steps);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return -1;
  ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
  return pid;
}

// Runs the traced child to its next stop at a system call's entry or exit,
// passing on any signal it gets meanwhile. False when it ended instead.
bool NextSystemCall(pid_t pid) {
  int sig = 0;
  for (;;) {
    int status = 0;
    if (ptrace(PTRACE_SYSCALL, pid, nullptr, sig) != 0) return false;
    if (waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) return false;
    if (WSTOPSIG(status) == (SIGTRAP | 0x80)) return true;
    sig = WSTOPSIG(status);
  }
}

// The system call stops of one add step, counted over three of them.
int StopsOfAStep() {
  pid_t pid = StartTraced(3);
  int stops = 0;
  while (NextSystemCall(pid)) ++stops;
  int status = 0;
  waitpid(pid, &status, 0);
  return stops / 3;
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

  // A kill at every few stops of about two add steps, some 128 kills in
  // all: the kills land all over the step, between its files too.
  Caller rig;
  const int stops = StopsOfAStep();
  ASSERT_GT(stops, 0) << "the child could not be traced";
  const int span = 2 * stops + 2, every = std::max(1, span / 128);
  int advanced = 0, between = 0;  // kills after a commit, and inside its renames
  int before = WallStep();
  for (int at = 0; at < span; at += every) {
    SCOPED_TRACE("killed at system call stop " + std::to_string(at));
    pid_t pid = StartTraced(0);
    ASSERT_GT(pid, 0);
    bool ran = true;
    for (int i = 0; i < at && ran; ++i) ran = NextSystemCall(pid);
    ASSERT_TRUE(ran) << "the child's add step failed";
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
