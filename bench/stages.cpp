#include "stages.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <thread>

#include "procfs.h"

namespace bench {

namespace {
constexpr double kWindow = 10.0;  // seconds of waiting measured
constexpr int kEchoKeys = 1000;
constexpr int kSlowEchoKeys = 100;  // the 50 ms poller takes ~25 ms a key
constexpr int kStartRuns = 20;
constexpr size_t kBigScreen = 2 * 1024 * 1024;
// The art file is larger: a pair of visits compares two sends, and a send
// of a few tens of milliseconds moves with every pause the host's scheduler
// makes.
constexpr size_t kArtScreen = 16 * 1024 * 1024;
constexpr int kDoorTransfers = 3;  // each remote visit waits 2 s at the probe
constexpr int kCopyTransfers = 5;

double Ms(Clock::duration d) { return Seconds(d) * 1000; }
}  // namespace

double Percentile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
  return v[std::clamp<size_t>(i, 1, v.size()) - 1];
}

double Median(const std::vector<double>& v) { return Percentile(v, 0.5); }

namespace {

// One process's share of a core and wake-ups over a window.
struct Waiting {
  double cpu = 0;     // % of one core from utime + stime
  double exact = -1;  // % of one core from schedstat
  double wakes = 0;   // context switches per second
  std::string Cpu() const {
    return exact < 0 ? Format("%.2f%%", cpu) : Format("%.2f%% (exact %.4f%%)", cpu, exact);
  }
};

Waiting Between(const Usage& a, const Usage& b, double seconds) {
  Waiting w;
  w.cpu = (b.cpuSeconds - a.cpuSeconds) / seconds * 100;
  if (a.runSeconds >= 0) w.exact = (b.runSeconds - a.runSeconds) / seconds * 100;
  w.wakes = static_cast<double>(b.switches - a.switches) / seconds;
  return w;
}

// Measures all pids over one window while reading whatever they write.
std::vector<Waiting> MeasureWindow(const std::vector<pid_t>& pids,
                                   const std::vector<Stream*>& streams) {
  std::vector<Usage> before;
  for (pid_t p : pids) {
    std::optional<Usage> u = ReadUsage(p);
    if (!u) throw StepFailed("cannot read /proc/" + std::to_string(p) + " (process gone?)");
    before.push_back(*u);
  }
  Clock::time_point t0 = Clock::now();
  Stream::PumpAll(streams, kWindow);
  double seconds = Seconds(Clock::now() - t0);
  std::vector<Waiting> out;
  for (size_t i = 0; i < pids.size(); ++i) {
    std::optional<Usage> u = ReadUsage(pids[i]);
    if (!u) throw StepFailed("process " + std::to_string(pids[i]) + " ended during the window");
    out.push_back(Between(before[i], *u, seconds));
  }
  return out;
}

}  // namespace

std::vector<double> EchoTimes(Pty& pty, int keys, bool backspace, double gapMs,
                              const std::string& who) {
  std::minstd_rand random(12345);
  std::uniform_real_distribution<double> gap(0, gapMs);
  std::vector<double> ms;
  for (int i = 0; i < keys; ++i) {
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(gap(random)));
    Clock::time_point sent = Clock::now(), echoed;
    pty.Send("x");
    Need(pty.in.WaitFor("x", 2, &echoed),
         who + ": no echo of key " + std::to_string(i + 1) + " within 2 s", pty.in);
    ms.push_back(Ms(echoed - sent));
    if (backspace) {
      pty.Send("\b");
      Need(pty.in.WaitFor("\b \b", 2), who + ": no 08 20 08 for a backspace within 2 s", pty.in);
    }
  }
  return ms;
}

namespace {
std::string EchoCell(const std::vector<double>& v, double q) {
  return Format("%.3f ms", Percentile(v, q));
}

void WaitingRows(Report& r, const std::string& where, const Waiting& door, const Waiting& fast,
                 const Waiting& slow) {
  bool cpuOk = (door.exact >= 0 ? door.exact : door.cpu) < 0.1;
  r.Add({"CPU share waiting at a prompt, " + where, door.Cpu(),
         "1 ms poller " + fast.Cpu() + "; 50 ms poller " + slow.Cpu(), "< 0.1% of one core",
         Met(cpuOk)});
  r.Add({"Wake-ups waiting at a prompt, " + where, Format("%.1f/s", door.wakes),
         Format("1 ms poller %.1f/s; 50 ms poller %.1f/s", fast.wakes, slow.wakes), "<= 2/s",
         Met(door.wakes <= 2)});
}
}  // namespace

void MeasureWaitingAndEcho(const Paths& p, Report& r) {
  try {
    Reference fast(p, "--waiter", "1"), slow(p, "--waiter", "50");
    Install remoteInst(p.sample, true), localInst(p.sample, false);
    RemoteVisit remote(p, remoteInst, true);
    remote.Expect(Reach(remote.line, kContinue, 15),
                  "no \"Press <ENTER> to Continue\" after the opening screen within 15 s");
    LocalVisit local(p, localInst);
    local.Expect(Reach(local.sysop, kContinue, 10),
                 "no \"Press <ENTER> to Continue\" on the sysop's terminal within 10 s");

    std::vector<Stream*> all{&remote.line.in, &local.sysop.in, &fast.pty.in, &slow.pty.in};
    Stream::PumpAll(all, 1.0);  // let every program settle at its prompt
    std::vector<Waiting> w = MeasureWindow(
        {remote.door->pid(), local.door->pid(), fast.proc->pid(), slow.proc->pid()}, all);
    WaitingRows(r, "remote caller (headless)", w[0], w[2], w[3]);
    WaitingRows(r, "local visit (sysop's terminal drawn)", w[1], w[2], w[3]);
    r.PeakReference(PeakKib(fast.proc->pid()));
    r.Peak("local visit at the opening prompt", PeakKib(local.door->pid()));
    local.door->Stop({&local.sysop.in});

    remote.line.Send("\r");
    remote.Expect(Reach(remote.line, "add to the wall", 10),
                  "no add question after ENTER at the pause within 10 s");
    remote.line.Send("y");
    remote.Expect(Reach(remote.line, ">--------1", 10),
                  "no ruler of the line entry after \"y\" within 10 s");
    remote.Expect(remote.line.in.WaitQuiet(0.3, 10), "the line entry never went quiet");
    std::vector<double> door = EchoTimes(remote.line, kEchoKeys, true, 1, "remote line entry");
    r.Peak("remote visit at the line entry", PeakKib(remote.door->pid()));
    std::vector<double> f = EchoTimes(fast.pty, kEchoKeys, false, 1, "1 ms poller");
    std::vector<double> s = EchoTimes(slow.pty, kSlowEchoKeys, false, 50, "50 ms poller");
    std::string keys = Format(" (%d keys; 50 ms poller %d)", kEchoKeys, kSlowEchoKeys);
    r.Add({"Keystroke-to-echo, median" + keys, EchoCell(door, 0.5),
           "1 ms poller " + EchoCell(f, 0.5) + "; 50 ms poller " + EchoCell(s, 0.5), "", ""});
    r.Add({"Keystroke-to-echo, p99" + keys, EchoCell(door, 0.99),
           "1 ms poller " + EchoCell(f, 0.99) + "; 50 ms poller " + EchoCell(s, 0.99), "<= 1 ms",
           Met(Percentile(door, 0.99) <= 1.0)});
  } catch (const std::exception& e) {
    r.Fail("waiting and echo", e.what());
  }
}

void MeasureStart(const Paths& p, Report& r) {
  try {
    Install inst(p.sample, false);
    inst.Put("SMALL.TXT", BigScreen(false, 2000));
    std::vector<double> first, drawn, copy;
    for (int i = 0; i < kStartRuns; ++i) {
      LocalVisit v(p, inst);
      Clock::time_point got, shown;
      v.Expect(v.sysop.in.WaitAny(10, &got), "nothing on the sysop's terminal within 10 s");
      v.Expect(v.sysop.in.WaitFor(kContinue, 10, &shown), "no pause prompt within 10 s");
      first.push_back(Ms(got - v.started));
      drawn.push_back(Ms(shown - v.started));
      v.door->Stop({&v.sysop.in});

      Reference c(p, "--copy", inst.dir + "/SMALL.TXT");
      Need(c.pty.in.WaitAny(10, &got), "plain copy: nothing within 10 s", c.pty.in);
      copy.push_back(Ms(got - c.started));
      c.proc->WaitExit(5, {&c.pty.in});
    }
    std::string runs = Format(" (median of %d)", kStartRuns);
    std::string ref = Format("plain copy, exec to first byte %.2f ms", Median(copy));
    r.Add({"Local visit, exec to first byte on the sysop's terminal" + runs,
           Format("%.2f ms", Median(first)), ref, "<= 20 ms", Met(Median(first) <= 20)});
    r.Add({"Local visit, exec to the opening screen's first prompt drawn" + runs,
           Format("%.2f ms", Median(drawn)), ref, "<= 20 ms", Met(Median(drawn) <= 20)});
  } catch (const std::exception& e) {
    r.Fail("start-up", e.what());
  }
}

namespace {
struct Transfer {
  double mibPerSecond = 0;
  double prepMs = 0;  // from the first byte to the file's first line
  long peakKib = -1;
  int prompts = 0;  // page prompts answered
};

double MibPerSecond(size_t bytes, Clock::duration d) {
  return static_cast<double>(bytes) / (1024.0 * 1024.0) / Seconds(d);
}

// A remote visit showing a big MAIN.ANS (positioned) or MAIN.ASC (plain);
// from the first byte after the probe to the end mark, page prompts answered.
Transfer DoorTransfer(const Paths& p, bool positioned) {
  Install inst(p.sample, true);
  std::string screen = BigScreen(positioned, kBigScreen);
  inst.Put(positioned ? "MAIN.ANS" : "MAIN.ASC", screen);
  RemoteVisit v(p, inst, positioned);  // no answer to the probe: plain track
  v.line.in.Discard();
  std::string track = positioned ? "positioned MAIN.ANS" : "plain MAIN.ASC";
  Clock::time_point first, end;
  v.Expect(v.line.in.WaitAny(15, &first), track + ": nothing sent after the probe within 15 s");
  Transfer t;
  Clock::time_point mark;
  v.Expect(v.line.in.WaitFor(kStartMark, 30, &mark), track + ": the file's first line never came");
  t.prepMs = Ms(mark - first);
  v.Expect(Reach(v.line, kEndMark, 30, &t.prompts, &end),
           track + ": the file's last line never came");
  v.Expect(!positioned || t.prompts == 0, track + ": page prompts inside a positioned file");
  t.mibPerSecond = MibPerSecond(screen.size(), end - first);
  v.Expect(Reach(v.line, kContinue, 10),
           track + ": no \"Press <ENTER> to Continue\" after the file within 10 s");
  t.peakKib = PeakKib(v.door->pid());
  return t;
}

// A reference mode ("--copy" or "--pager") sending the same file to a raw
// pty, page prompts answered: the median rate of kCopyTransfers runs.
double ReferenceTransfer(const Paths& p, bool positioned, const std::string& mode) {
  Install inst(p.sample, false);
  std::string screen = BigScreen(positioned, kBigScreen);
  inst.Put("BIG.TXT", screen);
  std::vector<double> rates;
  for (int i = 0; i < kCopyTransfers; ++i) {
    Reference c(p, mode, inst.dir + "/BIG.TXT");
    Clock::time_point first, end;
    Need(c.pty.in.WaitAny(10, &first), mode + ": nothing within 10 s", c.pty.in);
    Need(Reach(c.pty, kEndMark, 30, nullptr, &end), mode + ": no end mark within 30 s", c.pty.in);
    rates.push_back(MibPerSecond(screen.size(), end - first));
    c.proc->WaitExit(5, {&c.pty.in});
  }
  return Median(rates);
}

// The door's median of kDoorTransfers visits; the highest peak of them.
Transfer DoorTransfers(const Paths& p, bool positioned) {
  std::vector<Transfer> runs;
  for (int i = 0; i < kDoorTransfers; ++i) runs.push_back(DoorTransfer(p, positioned));
  std::sort(runs.begin(), runs.end(),
            [](const Transfer& a, const Transfer& b) { return a.mibPerSecond < b.mibPerSecond; });
  Transfer t = runs[runs.size() / 2];
  for (const Transfer& run : runs) t.peakKib = std::max(t.peakKib, run.peakKib);
  return t;
}

void TransferRow(Report& r, const std::string& figure, const Transfer& door, double copy,
                 double pager) {
  double share = door.mibPerSecond / copy * 100;
  std::string cell = Format("%.1f MiB/s (%.0f%% of the copy", door.mibPerSecond, share);
  if (door.prepMs >= 0.1) cell += Format("; first line %.1f ms after the first byte", door.prepMs);
  std::string refs = Format("plain copy %.1f MiB/s", copy);
  if (pager > 0) refs += Format("; paging copy %.1f MiB/s", pager);
  r.Add({figure, cell + ")", refs, ">= 50% of the copy", Met(share >= 50)});
}
}  // namespace

namespace {
// The positioned screen file with its letters e, o and a drawn as a brick,
// a shade and a box line.
std::string ArtScreen() {
  std::string screen = BigScreen(true, kArtScreen);
  for (char& c : screen) {
    if (c == 'e') c = '\xdb';
    if (c == 'o') c = '\xb1';
    if (c == 'a') c = '\xc4';
  }
  return screen;
}

// A remote ANSI visit showing the art file (screen) with LINTEL_CHARSET set
// to charset: the file's bytes over the time from the first byte after the
// probe to the end mark, and the door's CPU time in that window.
struct ArtSend {
  double mibPerSecond;  // of the file
  double doorSeconds;   // the door's time on a CPU meanwhile
};

ArtSend ArtTransfer(const Paths& p, const std::string& screen, const std::string& charset) {
  Install inst(p.sample, true);
  inst.Put("MAIN.ANS", screen);
  RemoteVisit v(p, inst, true, nullptr, {"LINTEL_CHARSET=" + charset});
  v.line.in.Discard();
  Clock::time_point first, end;
  v.Expect(v.line.in.WaitAny(15, &first), charset + ": nothing sent after the probe within 15 s");
  std::optional<Usage> before = ReadUsage(v.door->pid());
  v.Expect(Reach(v.line, kEndMark, 30, nullptr, &end),
           charset + ": the file's last line never came");
  std::optional<Usage> after = ReadUsage(v.door->pid());
  v.Expect(before && after && before->runSeconds >= 0,
           charset + ": no CPU time in /proc for the door");
  v.Expect(Reach(v.line, kContinue, 10), charset + ": no pause prompt after the file within 10 s");
  return {MibPerSecond(screen.size(), end - first), after->runSeconds - before->runSeconds};
}

// The bytes on the wire for the art file sent as UTF-8: each brick, shade
// and box line is three bytes there.
double Utf8Growth(const std::string& screen) {
  size_t high = static_cast<size_t>(std::count_if(
      screen.begin(), screen.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
  return static_cast<double>(screen.size() + 2 * high) / static_cast<double>(screen.size());
}

// CP437 and UTF-8 visits taken in turns, each pair's first alternating, so
// that a machine whose speed drifts (a shared host) slows both alike; each
// figure is the median of the pairs' ratios.
constexpr int kCharsetPairs = 11;

struct CharsetRates {
  double cp437, utf8;  // medians, MiB/s of the file
  double rate;         // UTF-8 / CP437, file bytes a second
  double cpu;          // UTF-8 / CP437, the door's CPU time for the send
};

CharsetRates ArtTransfers(const Paths& p, const std::string& screen) {
  std::vector<double> cp437, utf8, rate, cpu;
  for (int i = 0; i < kCharsetPairs; ++i) {
    ArtSend a{}, b{};
    if (i % 2 == 0) {
      a = ArtTransfer(p, screen, "cp437");
      b = ArtTransfer(p, screen, "utf-8");
    } else {
      b = ArtTransfer(p, screen, "utf-8");
      a = ArtTransfer(p, screen, "cp437");
    }
    cp437.push_back(a.mibPerSecond);
    utf8.push_back(b.mibPerSecond);
    rate.push_back(b.mibPerSecond / a.mibPerSecond);
    cpu.push_back(b.doorSeconds / a.doorSeconds);
  }
  return {Median(cp437), Median(utf8), Median(rate), Median(cpu)};
}
}  // namespace

// The cost of the CP437 to UTF-8 translation at the line: the same art file
// to a CP437 caller and to a UTF-8 caller. The UTF-8 line carries more
// bytes for the same file, which any line takes longer over; what the
// translation itself costs shows in what the line carries a second (wire
// bytes against the CP437 caller's) and in the door's CPU time per wire
// byte.
void MeasureCharset(const Paths& p, Report& r) {
  try {
    const std::string screen = ArtScreen();
    CharsetRates rates = ArtTransfers(p, screen);
    double growth = Utf8Growth(screen);
    double wire = rates.rate * growth * 100;
    r.Add({Format("Positioned art file, %.0f MiB, %.0f%% of its bytes above ASCII, to a UTF-8 "
                  "caller (ANSI track; %d pairs of a CP437 and a UTF-8 visit, medians)",
                  static_cast<double>(kArtScreen) / (1024.0 * 1024.0), (growth - 1) / 2 * 100,
                  kCharsetPairs),
           Format("%.1f MiB/s of the file (%.0f%% of the CP437 caller's); on the wire %.1f MiB/s "
                  "(x%.2f bytes, %.0f%% of the CP437 caller's); the door's CPU time per wire "
                  "byte %+.0f%%",
                  rates.utf8, rates.rate * 100, rates.utf8 * growth, growth, wire,
                  (rates.cpu / growth - 1) * 100),
           Format("CP437 caller %.1f MiB/s", rates.cp437), "wire >= 90% of the CP437 caller's",
           Met(wire >= 90)});
  } catch (const std::exception& e) {
    r.Fail("charset translation", e.what());
  }
}

void MeasureThroughput(const Paths& p, Report& r) {
  const double mib = static_cast<double>(kBigScreen) / (1024.0 * 1024.0);
  for (bool positioned : {true, false}) {
    const char* kind = positioned ? "positioned" : "plain";
    try {
      Transfer door = DoorTransfers(p, positioned);
      double copy = ReferenceTransfer(p, positioned, "--copy");
      double pager = positioned ? 0 : ReferenceTransfer(p, false, "--pager");
      std::string how =
          positioned ? "sent whole (ANSI track"
                     : Format("line by line, %d page prompts answered (plain track", door.prompts);
      TransferRow(r,
                  Format("%s screen file, %.0f MiB %s; median of %d)",
                         positioned ? "Positioned" : "Plain", mib, how.c_str(), kDoorTransfers),
                  door, copy, pager);
      r.Peak(Format("remote visit after a %.0f MiB %s screen", mib, kind), door.peakKib);
    } catch (const std::exception& e) {
      r.Fail(std::string(kind) + " screen file", e.what());
    }
  }
}

}  // namespace bench
