#include "crowd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace bench {

namespace {
// SCRAWL_BENCH_CROWD sets another number of nodes.
const int kCrowd =
    std::getenv("SCRAWL_BENCH_CROWD") ? std::atoi(std::getenv("SCRAWL_BENCH_CROWD")) : 110;
constexpr int kAloneRuns = 5;
const char* const kFiles[] = {"BULLG.BLT", "BULL.BLT", "BULL@.BLT", "BULLR.BLT", "SCRAWL.DTA"};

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

// One door per node, in NODEn of the installation, driven to its line
// entry with the node's line typed and ENTER not yet pressed.
struct Node {
  Pty line{true};
  std::unique_ptr<Child> door;
};

std::unique_ptr<Node> StartNode(const Paths& p, const Install& inst, int n) {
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

// The door: count nodes at their line entries press ENTER at once; the
// seconds until each shows the view question, or -1 for a node that never
// did (its line lost).
std::vector<double> DoorAdds(const Paths& p, int count) {
  Install inst(p.sample, true);
  std::vector<std::unique_ptr<Node>> nodes;
  for (int n = 1; n <= count; ++n) nodes.push_back(StartNode(p, inst, n));
  for (int n = 1; n <= count; ++n) ToTheLineEntry(*nodes[n - 1], n, inst);
  Clock::time_point pressed = Clock::now();
  for (auto& node : nodes) node->line.Send("\r");
  std::vector<double> took;
  for (auto& node : nodes) {
    Clock::time_point at;
    bool shown = node->line.in.WaitFor("view the wall", 30, &at);
    took.push_back(shown ? Seconds(at - pressed) : -1);
  }
  // All of them added: the wall holds the last ten, each once.
  std::string wall = Slurp(inst.dir + "/SCRAWL.DTA");
  std::set<std::string> lines;
  std::istringstream in(wall);
  for (std::string l; std::getline(in, l);) lines.insert(l);
  if (std::count(took.begin(), took.end(), -1) == 0 && count >= 10 && lines.size() != 10)
    throw StepFailed("the wall after the crowd does not hold ten distinct lines");
  for (auto& node : nodes) node->door->Stop({&node->line.in});
  return took;
}

// The blocking reference in one child: F_SETLKW on the lock file, the wall
// read, then the five files each written to a temporary file, synced,
// renamed and its directory synced, as one node's add did before.
[[noreturn]] void ReferenceAdd(const std::string& dir, int go, int done) {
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
        fsync(fd) != 0 || close(fd) != 0 || rename(temp.c_str(), (dir + "/" + name).c_str()) != 0)
      _exit(1);
    fsync(dfd);
  }
  close(dfd);
  close(lock);
  if (write(done, "x", 1) != 1) _exit(1);
  _exit(0);
}

// count reference children released at once: the seconds until each was
// done, in the order they finished.
std::vector<double> ReferenceAdds(const Paths& p, int count) {
  Install inst(p.sample, false);
  int go[2], done[2];
  if (pipe(go) != 0 || pipe(done) != 0) throw StepFailed("pipe failed");
  std::vector<pid_t> kids;
  for (int i = 0; i < count; ++i) {
    pid_t pid = fork();
    if (pid == 0) {
      close(go[1]);
      close(done[0]);
      ReferenceAdd(inst.dir, go[0], done[1]);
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
}  // namespace

void MeasureCrowd(const Paths& p, Report& r) {
  try {
    std::vector<double> ref = ReferenceAdds(p, kCrowd);
    std::vector<double> door = DoorAdds(p, kCrowd);
    int added =
        static_cast<int>(std::count_if(door.begin(), door.end(), [](double t) { return t >= 0; }));
    double last = *std::max_element(door.begin(), door.end());
    double refLast = *std::max_element(ref.begin(), ref.end());
    r.Add({Format("%d nodes press ENTER at once: lines added", kCrowd), Format("%d", added), "",
           Format("all %d", kCrowd), Met(added == kCrowd)});
    r.Add({Format("%d nodes press ENTER at once: the last add done", kCrowd),
           Format("%.3f s (median %.3f s)", last, Median(door)),
           Format("F_SETLKW and the same five writes: last %.3f s (median %.3f s)", refLast,
                  Median(ref)),
           "<= 2x the reference", Met(added == kCrowd && last <= 2 * refLast)});

    std::vector<double> alone, refAlone;
    for (int i = 0; i < kAloneRuns; ++i) {
      alone.push_back(DoorAdds(p, 1)[0]);
      refAlone.push_back(ReferenceAdds(p, 1)[0]);
    }
    double one = Median(alone), refOne = Median(refAlone);
    r.Add({Format("One node's add, ENTER to the view question (median of %d)", kAloneRuns),
           Format("%.2f ms", one * 1000),
           Format("F_SETLKW and the same five writes %.2f ms", refOne * 1000),
           "<= 1.5x the reference", Met(one >= 0 && one <= 1.5 * refOne)});
  } catch (const std::exception& e) {
    r.Fail("crowd on one wall", e.what());
  }
}

}  // namespace bench
