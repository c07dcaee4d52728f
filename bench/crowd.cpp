#include "crowd.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace bench {

namespace {
// SCRAWL_BENCH_CROWD sets another number of nodes for the slow disk.
const int kSlowCrowd =
    std::getenv("SCRAWL_BENCH_CROWD") ? std::atoi(std::getenv("SCRAWL_BENCH_CROWD")) : 200;
constexpr int kSmallCrowd = 50, kBigCrowd = 300;
// How much slower every flush is on the slow disk.
constexpr int kSlowSyncMs = 10;
constexpr int kAloneRuns = 11;
const char* const kFiles[] = {"BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT", "SCRAWL.DTA"};
// The disk and the memory file system the installations are made on.
const std::string kDisk = DiskDir();
const std::string kMemory = MemoryDir();

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

std::string LineOf(int node) { return Format("Node %03d was here and wrote this line", node); }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where an installation is made, and how slow its flushes are.
struct Storage {
  std::string dir;
  int slowMs;
};

// One door per node, in NODEn of the installation, driven to its line
// entry with the node's line typed and ENTER not yet pressed.
struct Node {
  Pty line{true};
  std::unique_ptr<Child> door;
};

std::unique_ptr<Node> StartNode(const Paths& p, const Install& inst, int n, const Storage& at) {
  std::string dir = Format("NODE%d", n);
  std::filesystem::create_directory(inst.dir + "/" + dir);
  std::ofstream(inst.dir + "/" + dir + "/DOOR.SYS", std::ios::binary)
      << inst.Head("DOOR.SYS", 8192);
  std::ofstream(inst.dir + "/" + dir + "/SCRAWL.CFG", std::ios::binary)
      << dir + "\\DOOR.SYS\r\nBench BBS\r\nSam\r\nSysop\r\n";
  auto node = std::make_unique<Node>();
  Launch l;
  l.argv = {p.door, dir + "/SCRAWL.CFG"};
  l.cwd = inst.dir;
  l.env = {"LINTEL_COM1=" + node->line.path, "TERM=xterm"};
  if (at.slowMs > 0) {
    l.env.push_back(std::string("LD_PRELOAD=") + SCRAWL_BENCH_SLOW_SYNC);
    l.env.push_back(Format("SCRAWL_SLOW_SYNC_MS=%d", at.slowMs));
  }
  l.errLog = inst.dir + "/door.err";
  node->door = std::make_unique<Child>(l);
  // Answered at once: an answer after the probe's two seconds would be
  // typed input.
  Need(node->line.in.WaitFor("\x1b[6n", 20), Format("node %d: no ANSI probe within 20 s", n),
       node->line.in, &inst, node->door.get());
  node->line.Send("\x1b[24;80R");
  return node;
}

void ToTheLineEntry(Node& node, int n, const Install& inst) {
  std::string who = Format("node %d: ", n);
  auto need = [&](bool ok, const std::string& what) {
    Need(ok, who + what, node.line.in, &inst, node.door.get());
  };
  need(Reach(node.line, kContinue, 20), "no pause prompt within 20 s");
  node.line.Send("\r");
  need(node.line.in.WaitFor("add to the wall", 20), "no add question within 20 s");
  node.line.Send("y");
  need(node.line.in.WaitFor(">--------1", 20), "no ruler within 20 s");
  node.line.Send(LineOf(n));
  need(node.line.in.WaitQuiet(0.05, 20), "the line's echo never ended");
}

// Reads every node's line at once until each has shown needle: the
// seconds from start to the read that completed it, -1 for a node that
// never did within the time.
std::vector<double> AllReach(std::vector<std::unique_ptr<Node>>& nodes, const std::string& needle,
                             Clock::time_point start, double seconds) {
  std::vector<double> took(nodes.size(), -1);
  std::vector<std::string> seen(nodes.size());
  size_t left = nodes.size();
  Clock::time_point end = start + std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
  while (left > 0 && Clock::now() < end) {
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (size_t i = 0; i < nodes.size(); ++i) {
      if (took[i] >= 0) continue;
      fds.push_back({nodes[i]->line.master, POLLIN, 0});
      which.push_back(i);
    }
    if (poll(fds.data(), fds.size(), 100) <= 0) continue;
    Clock::time_point now = Clock::now();
    for (size_t k = 0; k < fds.size(); ++k) {
      if (!(fds[k].revents & (POLLIN | POLLHUP))) continue;
      size_t i = which[k];
      char buf[4096];
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n <= 0) continue;
      seen[i].append(buf, static_cast<size_t>(n));
      if (seen[i].find(needle) != std::string::npos) {
        took[i] = Seconds(now - start);
        --left;
      } else if (seen[i].size() > 2 * needle.size()) {
        seen[i].erase(0, seen[i].size() - needle.size());
      }
    }
  }
  return took;
}

// The door: count nodes at their line entries press ENTER at once; the
// seconds until each shows the view question, or -1 for a node that never
// did (its line lost).
struct DoorRun {
  std::vector<double> took;
  bool wallWhole = false;  // ten distinct lines of the crowd, the bulletins agreeing
  std::string errors;      // LINTEL.ERR
};

DoorRun DoorAdds(const Paths& p, int count, const Storage& at) {
  Install inst(p.sample, true, at.dir);
  std::vector<std::unique_ptr<Node>> nodes;
  for (int n = 1; n <= count; ++n) nodes.push_back(StartNode(p, inst, n, at));
  for (int n = 1; n <= count; ++n) ToTheLineEntry(*nodes[n - 1], n, inst);
  Clock::time_point pressed = Clock::now();
  std::atomic<bool> stop{false};
  std::vector<std::pair<double, uint64_t>> commits;
  std::thread watch([&] {
    if (!std::getenv("SCRAWL_BENCH_CROWD_TIMES")) return;
    uint64_t last = 0;
    while (!stop) {
      struct stat st {};
      if (stat((inst.dir + "/SCRAWL.DTA").c_str(), &st) == 0 && st.st_ino != last) {
        last = st.st_ino;
        commits.push_back({Seconds(Clock::now() - pressed), last});
      }
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  for (auto& node : nodes) node->line.Send("\r");
  Clock::time_point sent = Clock::now();
  DoorRun run;
  run.took = AllReach(nodes, "view the wall", pressed, 120);
  stop = true;
  watch.join();
  if (std::getenv("SCRAWL_BENCH_CROWD_TIMES")) {
    std::fprintf(stderr, "sent after %.1f ms; commits at", Seconds(sent - pressed) * 1000);
    for (auto& c : commits) std::fprintf(stderr, " %.1f", c.first * 1000);
    std::fprintf(stderr, "\n");
  }
  std::string wall = Slurp(inst.dir + "/SCRAWL.DTA");
  std::set<std::string> lines, crowd;
  for (int n = 1; n <= count; ++n) crowd.insert(LineOf(n) + "\r");
  std::istringstream in(wall);
  for (std::string l; std::getline(in, l);) lines.insert(l);
  std::string plain = Slurp(inst.dir + "/BULL.BLT");
  bool agree = true;
  for (const std::string& l : lines) agree = agree && plain.find(" " + l) != std::string::npos;
  run.wallWhole = lines.size() == static_cast<size_t>(std::min(count, 10)) && agree &&
                  std::all_of(lines.begin(), lines.end(), [&](auto& l) { return crowd.count(l); });
  run.errors = Slurp(inst.dir + "/LINTEL.ERR");
  for (auto& node : nodes) node->door->Stop({&node->line.in});
  return run;
}

// A flush as slow as the slow disk's.
int Flush(int fd, int slowMs) {
  if (slowMs > 0) {
    struct timespec t {
      0, slowMs * 1000000L
    };
    nanosleep(&t, nullptr);
  }
  return fsync(fd);
}

// The blocking reference in one child: F_SETLKW on the lock file, the wall
// read, then the five files each written to a temporary file, synced,
// renamed and its directory synced, one add after another.
[[noreturn]] void ReferenceAdd(const std::string& dir, int go, int done, int slowMs) {
  char c;
  while (read(go, &c, 1) < 0) {
  }
  int lock = open((dir + "/SCRAWL.LCK").c_str(), O_RDWR | O_CREAT, 0666);
  struct flock lk {};
  lk.l_type = F_WRLCK;
  lk.l_whence = SEEK_SET;
  if (lock < 0 || fcntl(lock, F_SETLKW, &lk) != 0) _exit(1);
  std::string wall = Slurp(dir + "/SCRAWL.DTA");
  std::string body = wall + std::string(2048, 'b');
  int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (const char* name : kFiles) {
    std::string temp = dir + "/." + name + ".XXXXXX";
    int fd = mkstemp(temp.data());
    if (fd < 0 || write(fd, body.data(), body.size()) != static_cast<ssize_t>(body.size()) ||
        Flush(fd, slowMs) != 0 || close(fd) != 0 ||
        rename(temp.c_str(), (dir + "/" + name).c_str()) != 0)
      _exit(1);
    Flush(dfd, slowMs);
  }
  close(dfd);
  close(lock);
  if (write(done, "x", 1) != 1) _exit(1);
  _exit(0);
}

// count reference children released at once: the seconds until each was
// done, in the order they finished.
std::vector<double> ReferenceAdds(const Paths& p, int count, const Storage& at) {
  Install inst(p.sample, false, at.dir);
  int go[2], done[2];
  if (pipe(go) != 0 || pipe(done) != 0) throw StepFailed("pipe failed");
  std::vector<pid_t> kids;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      close(done[0]);
      ReferenceAdd(inst.dir, go[0], done[1], at.slowMs);
    }
    kids.push_back(pid);
  }
  close(go[0]);
  close(done[1]);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // all wait on the pipe
  Clock::time_point released = Clock::now();
  close(go[1]);
  std::vector<double> took;
  char c;
  while (read(done[0], &c, 1) == 1) took.push_back(Seconds(Clock::now() - released));
  close(done[0]);
  for (pid_t pid : kids) waitpid(pid, nullptr, 0);
  if (static_cast<int>(took.size()) != count) throw StepFailed("a reference add failed");
  return took;
}

int Added(const std::vector<double>& took) {
  return static_cast<int>(std::count_if(took.begin(), took.end(), [](double t) { return t >= 0; }));
}

double Last(const std::vector<double>& took) { return *std::max_element(took.begin(), took.end()); }

// 200 nodes on a disk whose every flush is 10 ms slower, against the
// reference on the same disk.
void SlowDisk(const Paths& p, Report& r) {
  Storage slow{kDisk, kSlowSyncMs};
  std::vector<double> ref = ReferenceAdds(p, kSlowCrowd, slow);
  DoorRun door = DoorAdds(p, kSlowCrowd, slow);
  int added = Added(door.took);
  bool kept = added == kSlowCrowd && door.wallWhole && door.errors.empty();
  r.Add({Format("%d nodes press ENTER at once, every flush %d ms slower: lines kept", kSlowCrowd,
                kSlowSyncMs),
         Format("%d%s", added, door.wallWhole ? "" : " (the wall is not ten of theirs)"), "",
         Format("all %d", kSlowCrowd), Met(kept)});
  double last = Last(door.took), refLast = Last(ref);
  r.Add({Format("%d nodes press ENTER at once, every flush %d ms slower: the last at its view "
                "question",
                kSlowCrowd, kSlowSyncMs),
         Format("%.3f s (%.2fx; median %.3f s)", last, last / refLast, Median(door.took)),
         Format("F_SETLKW and the five writes one add after another: last %.3f s", refLast),
         "<= 0.5x the reference", Met(kept && last <= 0.5 * refLast)});
}

// The time per add on tmpfs at 50 and at 300 nodes.
void Scaling(const Paths& p, Report& r) {
  Storage memory{kMemory, 0};
  double perAdd[2] = {}, refPerAdd[2] = {};
  int sizes[2] = {kSmallCrowd, kBigCrowd};
  bool kept = true;
  for (int i = 0; i < 2; ++i) {
    DoorRun door = DoorAdds(p, sizes[i], memory);
    if (std::getenv("SCRAWL_BENCH_CROWD_TIMES")) {
      std::vector<double> t = door.took;
      std::sort(t.begin(), t.end());
      std::fprintf(stderr, "%d nodes:", sizes[i]);
      for (size_t k = 0; k < t.size(); k += t.size() / 20 + 1)
        std::fprintf(stderr, " %.1f", t[k] * 1000);
      std::fprintf(stderr, " last %.1f ms\n", t.back() * 1000);
    }
    kept = kept && Added(door.took) == sizes[i] && door.wallWhole && door.errors.empty();
    perAdd[i] = Last(door.took) / sizes[i];
    refPerAdd[i] = Last(ReferenceAdds(p, sizes[i], memory)) / sizes[i];
  }
  r.Add({Format("On tmpfs, the time per add at %d nodes against %d (the last add's time over the "
                "nodes)",
                kBigCrowd, kSmallCrowd),
         Format("%.3f ms against %.3f ms (%.2fx)", perAdd[1] * 1000, perAdd[0] * 1000,
                perAdd[1] / perAdd[0]),
         Format("reference %.3f ms against %.3f ms", refPerAdd[1] * 1000, refPerAdd[0] * 1000),
         "<= 1.2x", Met(kept && perAdd[1] <= 1.2 * perAdd[0])});
}

// One node's add against the reference's, in pairs taken in turns (the
// first alternating); medians and the median of the pairs' ratios.
void AlonePairs(const Paths& p, Report& r, const Storage& at, const char* where, double target) {
  std::vector<double> alone, refAlone, ratios;
  for (int i = 0; i < kAloneRuns; ++i) {
    double door = 0, ref = 0;
    if (i % 2 == 0) door = DoorAdds(p, 1, at).took[0];
    ref = ReferenceAdds(p, 1, at)[0];
    if (i % 2 == 1) door = DoorAdds(p, 1, at).took[0];
    alone.push_back(door);
    refAlone.push_back(ref);
    ratios.push_back(door >= 0 && ref > 0 ? door / ref : 1e9);
  }
  double one = Median(alone), refOne = Median(refAlone), ratio = Median(ratios);
  r.Add({Format("One node's add %s, ENTER to the view question (%d pairs, medians)", where,
                kAloneRuns),
         Format("%.2f ms (pairs' ratio %.2fx)", one * 1000, ratio),
         Format("F_SETLKW and the same five writes %.2f ms", refOne * 1000),
         Format("<= %.1fx the reference", target), Met(one >= 0 && ratio <= target)});
}

// The system calls of one add: strace counts them in the door from ENTER
// to the view question (the question's own drawing and the wait's calls
// included), on tmpfs so that the flushes' time does not matter.
void AddCalls(const Paths& p, Report& r) {
  Install inst(p.sample, true, kMemory);
  auto node = StartNode(p, inst, 1, Storage{kMemory, 0});
  ToTheLineEntry(*node, 1, inst);
  std::string out = inst.dir + "/strace.txt";
  Launch l;
  // SCRAWL_BENCH_CROWD_TRACE names a file for the calls themselves too.
  const char* keep = std::getenv("SCRAWL_BENCH_CROWD_TRACE");
  const char* count = keep ? "-C" : "-c";
  l.argv = {"/usr/bin/strace", count, "-f", "-o", out, "-p", std::to_string(node->door->pid())};
  Child strace(l);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // attached by then
  node->line.Send("\r");
  Need(node->line.in.WaitFor("view the wall", 20), "strace: no view question within 20 s",
       node->line.in, &inst, node->door.get());
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  kill(strace.pid(), SIGINT);
  strace.WaitExit(5);
  if (keep)
    std::filesystem::copy_file(out, keep, std::filesystem::copy_options::overwrite_existing);
  // "100.00 seconds usecs/call calls [errors] total", and a row a call.
  std::istringstream in(Slurp(out));
  std::string row, counts;
  long total = -1;
  while (std::getline(in, row)) {
    std::istringstream f(row);
    std::vector<std::string> w{std::istream_iterator<std::string>(f), {}};
    if (w.size() < 5 || w[0].find('.') == std::string::npos) continue;
    if (w.back() == "total") {
      total = std::atol(w[3].c_str());
    } else if (w.back() == "newfstatat" || w.back() == "getdents64" || w.back() == "fsync" ||
               w.back() == "rename" || w.back() == "openat") {
      counts += (counts.empty() ? "" : ", ") + w[3] + " " + w.back();
    }
  }
  if (total < 0) throw StepFailed("strace counted nothing (is strace installed?)");
  r.Add({"System calls of one add, ENTER to the view question (strace -c -f)",
         Format("%ld (%s)", total, counts.c_str()), "the reference's: about 25", "<= 60",
         Met(total <= 60)});
}

void Alone(const Paths& p, Report& r) {
  AlonePairs(p, r, Storage{kDisk, 0}, "on the disk", 1.2);
  AlonePairs(p, r, Storage{kMemory, 0}, "on tmpfs", 1.5);
  AddCalls(p, r);
}
}  // namespace

void MeasureCrowd(const Paths& p, Report& r) {
  try {
    if (std::getenv("SCRAWL_BENCH_CROWD_SCALING")) return Scaling(p, r);
    if (std::getenv("SCRAWL_BENCH_CROWD_ALONE")) return Alone(p, r);
    if (std::getenv("SCRAWL_BENCH_CROWD_TRACE")) return AddCalls(p, r);
    SlowDisk(p, r);
    Scaling(p, r);
    Alone(p, r);
  } catch (const std::exception& e) {
    r.Fail("crowd on one wall", e.what());
  }
}

}  // namespace bench
