// The door's loop: how often it wakes over a long wait, the system calls a
// typed key costs, its echo against a C echo, a positioned screen against
// cat, and a caller who holds XOFF for five seconds.
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <thread>

#include "procfs.h"
#include "stages.h"

namespace bench {
namespace {

// A real window over two half-minute edges: the refresh is the only
// deadline in it, so a ten-minute wait wakes 20 times for the refresh
// (and once more for the keyboard time-out, which ends it at five).
constexpr double kLongWindow = 61.0;
constexpr int kSyscallKeys = 200;  // each followed by a backspace
constexpr int kEchoKeys = 1000;
constexpr int kCatRuns = 5;
constexpr int kDoorRuns = 3;
constexpr double kHoldSeconds = 5.0;
constexpr size_t kScreen = 2 * 1024 * 1024;

double Ms(Clock::duration d) { return Seconds(d) * 1000; }

// Reads a pty's master side in the background, so that a sysop's terminal
// takes what the door draws on it, as a terminal does.
class Drain {
 public:
  explicit Drain(Pty& pty)
      : thread_([this, &pty] {
          while (!stop_) Stream::PumpAll({&pty.in}, 0.05);
        }) {}
  ~Drain() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// strace -c on a running process: its system calls, by name, from attach to
// Stop.
class Syscalls {
 public:
  Syscalls(pid_t pid, const std::string& dir) : out_(dir + "/strace.out") {
    Launch l;
    l.argv = {"/usr/bin/strace", "-c", "-f", "-q", "-o", out_, "-p", std::to_string(pid)};
    l.errLog = dir + "/strace.err";
    strace_ = std::make_unique<Child>(l);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // attached
  }
  std::map<std::string, long> Stop() {
    strace_->Stop();  // SIGTERM: strace detaches and writes its table
    std::map<std::string, long> calls;
    std::ifstream in(out_);
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::vector<std::string> w;
      for (std::string x; words >> x;) w.push_back(x);
      if (w.size() < 5 || w[0].find('.') == std::string::npos) continue;
      // % time, seconds, usecs/call, calls, [errors], syscall; the total
      // line is left out: the caller takes the sum.
      if (w.back() != "total") calls[w.back()] = std::atol(w[3].c_str());
    }
    return calls;
  }

 private:
  std::string out_;
  std::unique_ptr<Child> strace_;
};

std::string Calls(const std::map<std::string, long>& calls, int keys) {
  std::string list;
  for (const auto& [name, n] : calls) {
    if (n < keys / 10) continue;
    list +=
        Format("%s%s %.2f", list.empty() ? "" : ", ", name.c_str(), static_cast<double>(n) / keys);
  }
  return list;
}

// The remote visit at its line entry, ready for keys.
void ToLineEntry(RemoteVisit& v) {
  v.Expect(Reach(v.line, kContinue, 15), "no pause prompt after the opening screen within 15 s");
  v.line.Send("\r");
  v.Expect(Reach(v.line, "add to the wall", 10), "no add question within 10 s");
  v.line.Send("y");
  v.Expect(Reach(v.line, ">--------1", 10), "no line entry within 10 s");
  v.Expect(v.line.in.WaitQuiet(0.3, 10), "the line entry never went quiet");
}

// System calls per keystroke at the line entry: a key and its backspace
// are two keystrokes.
double SyscallsPerKey(const Paths& p, bool sysopScreen, std::string* detail) {
  Install inst(p.sample, true);
  Pty sysop(false);
  std::optional<Drain> drain;
  if (sysopScreen) drain.emplace(sysop);
  RemoteVisit v(p, inst, true, nullptr, {}, sysopScreen ? sysop.slave : -1);
  ToLineEntry(v);
  Syscalls count(v.door->pid(), inst.dir);
  EchoTimes(v.line, kSyscallKeys, true, 1, "line entry under strace");
  std::map<std::string, long> calls = count.Stop();
  long total = 0;
  for (const auto& [name, n] : calls) total += n;
  v.Expect(total > 0, "strace counted nothing");
  *detail = Calls(calls, 2 * kSyscallKeys);
  return static_cast<double>(total) / (2 * kSyscallKeys);
}

struct Wait {
  double wakes, cpu;  // per second, % of a core
};

Wait Over(const Usage& a, const Usage& b, double seconds) {
  return {static_cast<double>(b.switches - a.switches) / seconds,
          (b.runSeconds - a.runSeconds) / seconds * 100};
}

void LongWait(const Paths& p, Report& r) {
  Install remoteInst(p.sample, true), localInst(p.sample, false);
  RemoteVisit remote(p, remoteInst, true);
  remote.Expect(Reach(remote.line, kContinue, 15), "no pause prompt within 15 s");
  LocalVisit local(p, localInst);
  local.Expect(Reach(local.sysop, kContinue, 10), "no pause prompt on the sysop's terminal");
  std::vector<Stream*> all{&remote.line.in, &local.sysop.in};
  Stream::PumpAll(all, 1.0);
  std::optional<Usage> ra = ReadUsage(remote.door->pid()), la = ReadUsage(local.door->pid());
  Clock::time_point t0 = Clock::now();
  Stream::PumpAll(all, kLongWindow);
  double seconds = Seconds(Clock::now() - t0);
  std::optional<Usage> rb = ReadUsage(remote.door->pid()), lb = ReadUsage(local.door->pid());
  remote.Expect(ra && rb && la && lb && ra->runSeconds >= 0, "no usage in /proc for the doors");
  for (auto [where, w] : {std::pair{"remote caller (headless)", Over(*ra, *rb, seconds)},
                          std::pair{"local visit (sysop's terminal)", Over(*la, *lb, seconds)}}) {
    r.Add({Format("Waiting at a prompt, %s, over %.0f s: wake-ups", where, seconds),
           Format("%.3f/s (%.0f in the window)", w.wakes, w.wakes * seconds), "", "<= 0.1/s",
           Met(w.wakes <= 0.1)});
    r.Add({Format("Waiting at a prompt, %s, over %.0f s: CPU", where, seconds),
           Format("%.5f%% of one core", w.cpu), "", "<= 0.001%", Met(w.cpu <= 0.001)});
  }
}

// One key's time to its echo in ms; with backspace, the key is erased
// again (the door answers 08 20 08) so the line entry never fills.
double EchoOnce(Pty& pty, bool backspace, const std::string& who) {
  Clock::time_point sent = Clock::now(), echoed;
  pty.Send("x");
  Need(pty.in.WaitFor("x", 2, &echoed), who + ": no echo within 2 s", pty.in);
  if (backspace) {
    pty.Send("\b");
    Need(pty.in.WaitFor("\b \b", 2), who + ": no 08 20 08 for a backspace within 2 s", pty.in);
  }
  return Ms(echoed - sent);
}

// The door and the C echo take keys in turns, each after a random pause of
// up to a millisecond, so both meet the same load on the machine.
void EchoAgainstC(const Paths& p, Report& r) {
  Install inst(p.sample, true);
  RemoteVisit v(p, inst, true);
  ToLineEntry(v);
  Reference echo(p, "--echo", "-");
  std::minstd_rand random(12345);
  std::uniform_real_distribution<double> gap(0, 1);
  std::vector<double> door, c;
  for (int i = 0; i < kEchoKeys; ++i) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(gap(random)));
    door.push_back(EchoOnce(v.line, true, "remote line entry"));
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(gap(random)));
    c.push_back(EchoOnce(echo.pty, false, "C echo"));
  }
  for (auto [name, q, target] : {std::tuple{"median", 0.5, 1.16}, std::tuple{"p99", 0.99, 1.94}}) {
    double ratio = Percentile(door, q) / Percentile(c, q);
    r.Add({Format("Keystroke-to-echo against a C echo, %s (%d keys)", name, kEchoKeys),
           Format("%.3f ms (%.2fx)", Percentile(door, q), ratio),
           Format("C echo %.3f ms", Percentile(c, q)), Format("<= %.2fx", target),
           Met(ratio <= target)});
  }
}

// Seconds from the first byte to the end mark of the positioned screen.
double DoorScreen(const Paths& p) {
  Install inst(p.sample, true);
  inst.Put("MAIN.ANS", BigScreen(true, kScreen));
  RemoteVisit v(p, inst, true);
  v.line.in.Discard();
  Clock::time_point first, end;
  v.Expect(v.line.in.WaitAny(15, &first), "nothing after the probe within 15 s");
  v.Expect(Reach(v.line, kEndMark, 30, nullptr, &end), "the screen's last line never came");
  return Seconds(end - first);
}

double CatScreen(const Paths& p) {
  Install inst(p.sample, false);
  inst.Put("BIG.ANS", BigScreen(true, kScreen));
  Reference c(p, "--cat", inst.dir + "/BIG.ANS");
  Clock::time_point first, end;
  Need(c.pty.in.WaitAny(10, &first), "cat: nothing within 10 s", c.pty.in);
  Need(Reach(c.pty, kEndMark, 30, nullptr, &end), "cat: no end mark within 30 s", c.pty.in);
  c.proc->WaitExit(5, {&c.pty.in});
  return Seconds(end - first);
}

void ScreenAgainstCat(const Paths& p, Report& r) {
  std::vector<double> door, cat;
  for (int i = 0; i < kCatRuns; ++i) {
    cat.push_back(CatScreen(p));
    if (i < kDoorRuns) door.push_back(DoorScreen(p));
  }
  double ratio = Median(door) / Median(cat);
  r.Add({Format("Positioned 2 MiB screen to a fast reader (median of %d; cat %d)", kDoorRuns,
                kCatRuns),
         Format("%.1f ms (%.2fx cat)", Median(door) * 1000, ratio),
         Format("cat %.1f ms", Median(cat) * 1000), "<= 1.1x cat", Met(ratio <= 1.1)});
}

// The caller holds XOFF through the start of a 2 MiB screen for five
// seconds and types the answers to what follows it meanwhile.
void HeldByXoff(const Paths& p, Report& r) {
  Install inst(p.sample, true);
  inst.Put("MAIN.ANS", BigScreen(true, kScreen));
  RemoteVisit v(p, inst, true);
  // After the probe's wait, which drops what the caller typed during it.
  v.Expect(v.line.in.WaitFor(kStartMark, 15), "the screen's first line never came");
  v.line.Send("\x13");
  v.line.in.WaitQuiet(0.3, 5);  // what went before the XOFF took hold
  std::optional<Usage> a = ReadUsage(v.door->pid());
  v.line.Send("\r");  // the pause after the screen
  v.line.Send("y");   // the add question
  const std::string typed = "keys kept in order";
  for (char c : typed) {
    v.line.Send(std::string(1, c));
    std::this_thread::sleep_for(
        std::chrono::duration<double>(kHoldSeconds / static_cast<double>(typed.size())));
  }
  std::optional<Usage> b = ReadUsage(v.door->pid());
  int held = 0;
  ioctl(v.line.master, FIONREAD, &held);  // what waits for the caller to read
  size_t before = v.line.in.received();
  Clock::time_point xon = Clock::now(), moved;
  v.line.Send("\x11");
  // The door's own bytes: once more has come than the kernel held.
  while (v.line.in.received() <= before + static_cast<size_t>(held)) {
    v.Expect(v.line.in.WaitAny(5), "nothing after the XON within 5 s");
    v.line.in.Discard();
  }
  moved = Clock::now();
  Clock::time_point end;
  v.Expect(Reach(v.line, kEndMark, 30, nullptr, &end), "the screen's last line never came");
  v.Expect(v.line.in.WaitFor(">--------1", 10), "no line entry from the keys typed meanwhile");
  // Each echoed character comes with its position and colours.
  bool inOrder = true;
  for (char c : typed) inOrder = inOrder && v.line.in.WaitFor(std::string(1, c) + "\x1b[0m", 5);
  v.Expect(a && b && a->runSeconds >= 0, "no usage in /proc for the door");
  Wait w = Over(*a, *b, kHoldSeconds);
  double peakMib = static_cast<double>(PeakKib(v.door->pid())) / 1024;
  // Each key typed meanwhile wakes the door once, to read it in.
  const double keys = static_cast<double>(typed.size() + 2);
  double wakes = w.wakes * kHoldSeconds;
  r.Add({"Caller holds XOFF 5 s in a 2 MiB screen: the door meanwhile",
         Format("%.0f wake-ups for %.0f keys typed, %.4f%% of one core", wakes, keys, w.cpu), "",
         "no spinning: <= a wake a key + 5", Met(wakes <= keys + 5 && w.cpu < 0.1)});
  r.Add({"Caller holds XOFF 5 s: XON to the door's next bytes",
         Format("%.2f ms (past %d bytes already waiting); the screen's end %.0f ms after XON",
                Ms(moved - xon), held, Ms(end - xon)),
         "", "<= 10 ms", Met(Ms(moved - xon) <= 10)});
  r.Add({"Caller holds XOFF 5 s: the door's peak memory (VmHWM) after the screen",
         Format("%.1f MiB", peakMib), "", "< 8 MiB", Met(peakMib < 8)});
  r.Add({"Caller holds XOFF 5 s: keys typed meanwhile (ENTER, y, a line)",
         inOrder ? "all served in order" : "NOT all served in order", "", "in order",
         Met(inOrder)});
}

}  // namespace

void MeasureLoop(const Paths& p, Report& r) {
  try {
    // SCRAWL_BENCH_LOOP_SCREEN=1 runs only the screen against cat,
    // SCRAWL_BENCH_LOOP_XOFF=1 only the caller holding XOFF.
    if (std::getenv("SCRAWL_BENCH_LOOP_SCREEN")) return ScreenAgainstCat(p, r);
    if (std::getenv("SCRAWL_BENCH_LOOP_XOFF")) return HeldByXoff(p, r);
    LongWait(p, r);
    std::string headless, drawn;
    double h = SyscallsPerKey(p, false, &headless);
    double d = SyscallsPerKey(p, true, &drawn);
    r.Add({"System calls a keystroke at the line entry, headless",
           Format("%.2f (%s)", h, headless.c_str()), "", "<= 4", Met(h <= 4)});
    r.Add({"System calls a keystroke, the sysop's screen drawn",
           Format("%.2f (%s)", d, drawn.c_str()), "", "<= 5", Met(d <= 5)});
    EchoAgainstC(p, r);
    ScreenAgainstCat(p, r);
    HeldByXoff(p, r);
  } catch (const std::exception& e) {
    r.Fail("loop", e.what());
  }
}

}  // namespace bench
