// A JAM echo area of 100,000 oneliner posts from another board, made with
// the door's own JAM code, in a scratch installation. --sync runs with the
// last 10 posts new; the local visit's start is timed with the feature off
// and on (nothing new), interleaved.
#include "network.h"

#include <algorithm>
#include <filesystem>

#include "ibol/jam.h"
#include "ibol/post.h"

namespace bench {
namespace {

constexpr uint32_t kPosts = 100000;
constexpr uint32_t kNew = 10;
constexpr int kSyncRuns = 20;
constexpr int kStartRuns = 20;
const char* const kReader = "Wall Scrawls";  // the door's last-read record
const char* const kIni = "ibol_jam = msgs/fsx_dat\nibol_address = 21:1/100\n";

double Ms(Clock::duration d) { return Seconds(d) * 1000; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void MakeBase(const Install& inst) {
  std::filesystem::create_directory(inst.dir + "/msgs");
  ibol::JamBase base(inst.dir + "/msgs/fsx_dat", nullptr);
  for (uint32_t n = 1; n <= kPosts; ++n) {
    ibol::JamMessage m = ibol::PostMessage("Remote Guy", "Other BBS", "post " + std::to_string(n),
                                           {21, 1, 101, 0}, n, 1'700'000'000 + n);
    m.attribute = ibol::kMsgTypeEcho | 0x10;  // tossed in: sent
    base.Append(m, 1'700'000'000);
  }
}

// Runs scrawl --sync once in dir with the newest kNew posts unread; its
// time from fork to exit.
double SyncOnce(const Paths& p, const std::string& dir) {
  ibol::JamBase(dir + "/msgs/fsx_dat", nullptr).SetLastRead(kReader, kPosts - kNew);
  std::filesystem::remove(dir + "/SCRAWL.IDS");
  Launch l;
  l.argv = {p.door, "--sync", "SCRAWL.CFG"};
  l.cwd = dir;
  l.errLog = dir + "/sync.err";
  Clock::time_point start = Clock::now();
  Child c(l);
  bool ended = c.WaitExitExact(10);
  double ms = Ms(Clock::now() - start);
  if (!ended || c.Ended() != "exited with status 0")
    throw StepFailed("--sync: " + (ended ? c.Ended() : std::string("did not end in 10 s")));
  return ms;
}

// Fork and exec of /bin/true to its exit: the least any command costs.
double TrueOnce() {
  Launch l;
  l.argv = {"/bin/true"};
  Clock::time_point start = Clock::now();
  Child c(l);
  c.WaitExitExact(10);
  return Ms(Clock::now() - start);
}

// The same runs in a copy of the installation on tmpfs, where flushing a
// file to the disk costs nothing: what is left is the door's own work,
// taken in turns with /bin/true.
struct InMemory {
  double sync = 0, exec = 0, ratio = 0;
};
InMemory SyncInMemory(const Paths& p, const Install& inst) {
  std::string dir = ScratchIn(MemoryDir(), "sync");
  std::filesystem::remove_all(dir);
  std::filesystem::copy(inst.dir, dir, std::filesystem::copy_options::recursive);
  std::vector<double> runs, execs, ratios;
  try {
    for (int i = 0; i < kSyncRuns; ++i) {
      double t = i % 2 ? TrueOnce() : 0;
      runs.push_back(SyncOnce(p, dir));
      if (i % 2 == 0) t = TrueOnce();
      execs.push_back(t);
      ratios.push_back(runs.back() / t);
    }
  } catch (...) {
    std::filesystem::remove_all(dir);
    throw;
  }
  std::filesystem::remove_all(dir);
  return {Median(runs), Median(execs), Median(ratios)};
}

// A local visit's exec to the opening screen's pause prompt.
double StartOnce(const Paths& p, const Install& inst) {
  LocalVisit v(p, inst);
  Clock::time_point shown;
  v.Expect(v.sysop.in.WaitFor(kContinue, 10, &shown), "no pause prompt within 10 s");
  v.door->Stop({&v.sysop.in});
  return Ms(shown - v.started);
}

}  // namespace

void MeasureNetwork(const Paths& p, Report& r) {
  try {
    Install inst(p.sample, false);
    Clock::time_point made = Clock::now();
    MakeBase(inst);
    double makeS = Seconds(Clock::now() - made);
    inst.Put("SCRAWL.INI", kIni);
    std::vector<double> sync;
    for (int i = 0; i < kSyncRuns; ++i) sync.push_back(SyncOnce(p, inst.dir));
    std::string wall = inst.Head("SCRAWL.DTA", 4000);
    if (wall.find("post " + std::to_string(kPosts) + "\r\n") == std::string::npos)
      throw StepFailed("--sync: the newest post is not on the wall");
    InMemory memory = SyncInMemory(p, inst);
    r.Add({Format("--sync, %u new posts in a JAM base of %u (fork to exit, median of %d)", kNew,
                  kPosts, kSyncRuns),
           Format("%.2f ms", Median(sync)),
           Format("on tmpfs (no disk flushes) %.2f ms; base made in %.1f s", memory.sync, makeS),
           "< 50 ms", Met(Median(sync) < 50)});
    r.Add({Format("--sync on tmpfs, the same posts (%d runs in turns with /bin/true, medians)",
                  kSyncRuns),
           Format("%.2f ms (pairs' ratio %.2fx)", memory.sync, memory.ratio),
           Format("/bin/true %.2f ms", memory.exec), "<= 2.5x", Met(memory.ratio <= 2.5)});

    // Nothing new from here on: the record is at the newest post.
    ibol::JamBase(inst.dir + "/msgs/fsx_dat", nullptr).SetLastRead(kReader, kPosts);
    std::vector<double> off, on;
    for (int i = 0; i < kStartRuns; ++i) {
      std::filesystem::remove(inst.dir + "/SCRAWL.INI");
      off.push_back(StartOnce(p, inst));
      inst.Put("SCRAWL.INI", kIni);
      on.push_back(StartOnce(p, inst));
    }
    double grows = Median(on) - Median(off);
    r.Add({Format("Local visit start with the inter-board wall on, nothing new (median of %d)",
                  kStartRuns),
           Format("%.2f ms (%+.2f ms)", Median(on), grows),
           Format("feature off %.2f ms", Median(off)), "grows < 5 ms", Met(grows < 5)});
  } catch (const std::exception& e) {
    r.Fail("inter-board wall", e.what());
  }
}

}  // namespace bench
