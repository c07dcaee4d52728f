// The edges of a visit against references written for them: the first
// screen on a socket the host left with Nagle's delay on, the start
// against cat of the opening screen, and the sysop's short commands
// against /bin/true. Each pair of runs is taken in turns, its first
// alternating, so that the machine's drift touches both alike.
#include "edges.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "stages.h"

namespace bench {

namespace {

constexpr int kPairs = 11;         // socket visits of each kind
constexpr int kStartPairs = 21;    // starts of the door and of cat
constexpr int kCommandPairs = 21;  // runs of each command and of /bin/true

double Ms(Clock::duration d) { return Seconds(d) * 1000.0; }

// A loopback TCP connection: the end the host hands the door, and the
// caller's. noDelay is what the host set on its end.
struct Connection {
  int door = -1, caller = -1;
  Connection() = default;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection() {
    for (int fd : {door, caller})
      if (fd >= 0) close(fd);
  }
};

void Connect(Connection& c, bool noDelay) {
  int server = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  bool ok = server >= 0 && bind(server, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 &&
            listen(server, 1) == 0 &&
            getsockname(server, reinterpret_cast<sockaddr*>(&at), &size) == 0;
  c.caller = ok ? socket(AF_INET, SOCK_STREAM, 0) : -1;
  ok = ok && c.caller >= 0 && connect(c.caller, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
  c.door = ok ? accept(server, nullptr, nullptr) : -1;
  if (server >= 0) close(server);
  if (c.door < 0) throw StepFailed("socket visit: no loopback connection");
  int on = noDelay ? 1 : 0;
  setsockopt(c.door, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// DOOR32.SYS for a caller on socket fd with an ANSI terminal.
std::string Door32(int fd) {
  return "2\r\n" + std::to_string(fd) +
         "\r\n115200\r\nBench Host\r\n42\r\nPat Caller\r\nPatty\r\n30\r\n45\r\n1\r\n3\r\n";
}

// One visit over a socket: the door asks where the cursor is before and
// after a wide character (the UTF-8 question), the caller answers at once
// as a CP437 terminal; the time from that answer to the pause prompt.
double SocketVisit(const Paths& p, const Install& inst, bool noDelay) {
  Connection c;
  Connect(c, noDelay);
  inst.Put("DOOR32.SYS", Door32(c.door));
  Launch l;
  l.argv = {p.door, "SCRAWL.CFG"};
  l.cwd = inst.dir;
  l.env = {"TERM=xterm"};
  l.errLog = inst.dir + "/door.err";
  Child door(l);
  close(c.door);
  c.door = -1;
  Stream caller(c.caller);
  Need(caller.WaitFor("\x1b[6n", 10) && caller.WaitFor("\x1b[6n", 10),
       "socket visit: no position requests within 10 s", caller, &inst, &door);
  const std::string answer = "\x1b[1;1R\x1b[1;3R";
  Clock::time_point answered = Clock::now(), prompt;
  if (write(c.caller, answer.data(), answer.size()) != static_cast<ssize_t>(answer.size()))
    throw StepFailed("socket visit: the answer was not sent");
  Need(caller.WaitFor(kContinue, 10, &prompt), "socket visit: no pause prompt within 10 s", caller,
       &inst, &door);
  door.Stop({&caller});
  return Ms(prompt - answered);
}

// runs pairs of a and b in turns, the first of each pair alternating;
// their medians and the median of the pairs' ratios a / b.
struct Paired {
  double a = 0, b = 0, ratio = 0;
};
Paired InTurns(int pairs, const std::function<double()>& a, const std::function<double()>& b) {
  std::vector<double> as, bs, ratios;
  for (int i = 0; i < pairs; ++i) {
    double x = 0, y = 0;
    if (i % 2 == 0) {
      x = a();
      y = b();
    } else {
      y = b();
      x = a();
    }
    as.push_back(x);
    bs.push_back(y);
    ratios.push_back(y > 0 ? x / y : 0);
  }
  return {Median(as), Median(bs), Median(ratios)};
}

void FirstScreenOnASocket(const Paths& p, Report& r) {
  Install inst(p.sample, false);
  inst.Put("SCRAWL.CFG", "DOOR32.SYS\r\nBench BBS\r\nSam\r\nSysop\r\n");
  Paired t = InTurns(
      kPairs, [&] { return SocketVisit(p, inst, false); },
      [&] { return SocketVisit(p, inst, true); });
  r.Add({Format("DOOR32.SYS socket the host left without TCP_NODELAY: the answer to the pause "
                "prompt (%d pairs, medians)",
                kPairs),
         Format("%.2f ms (pairs' ratio %.2fx)", t.a, t.ratio),
         Format("the same socket with TCP_NODELAY %.2f ms", t.b), "<= 1.5x", Met(t.ratio <= 1.5)});
}

// Fork and exec to the first byte on a pty of its own.
double FirstByte(const std::vector<std::string>& argv, const std::string& cwd) {
  Pty tty(false);
  Launch l;
  l.argv = argv;
  l.cwd = cwd;
  l.env = {"TERM=xterm"};
  l.tty = tty.slave;
  Clock::time_point started = Clock::now(), got;
  Child c(l);
  if (!tty.in.WaitAny(10, &got)) throw StepFailed(argv[0] + ": nothing within 10 s");
  c.Stop({&tty.in});
  return Ms(got - started);
}

void StartAgainstCat(const Paths& p, Report& r) {
  Install inst(p.sample, false);
  Paired t = InTurns(
      kStartPairs,
      [&] {
        return FirstByte({p.door, "LOCAL"}, inst.dir);
      },
      [&] {
        return FirstByte({"/bin/cat", "MAIN.ANS"}, inst.dir);
      });
  r.Add({Format("Local visit, exec to the first byte (%d pairs, medians)", kStartPairs),
         Format("%.2f ms (pairs' ratio %.2fx)", t.a, t.ratio), Format("cat MAIN.ANS %.2f ms", t.b),
         "<= 1.3x", Met(t.ratio <= 1.3)});
}

// Fork and exec to the exit, standard I/O on /dev/null.
double ToExit(const std::vector<std::string>& argv, const std::string& cwd) {
  Launch l;
  l.argv = argv;
  l.cwd = cwd;
  Clock::time_point started = Clock::now();
  Child c(l);
  if (!c.WaitExitExact(10)) throw StepFailed(argv[0] + ": did not end within 10 s");
  double ms = Ms(Clock::now() - started);
  if (c.Ended() != "exited with status 0")
    throw StepFailed(argv[0] + " " + argv[1] + ": " + c.Ended());
  return ms;
}

void CommandsAgainstTrue(const Paths& p, Report& r) {
  Install inst(p.sample, false, MemoryDir());
  inst.Put("SCRAWL.INI", "web_page = web/wall.html\r\nweb_json = web/wall.json\r\n");
  std::filesystem::create_directory(inst.dir + "/web");
  for (const char* command : {"--list", "--web"}) {
    Paired t = InTurns(
        kCommandPairs,
        [&] {
          return ToExit({p.door, command, "SCRAWL.CFG"}, inst.dir);
        },
        [&] { return ToExit({"/bin/true"}, inst.dir); });
    r.Add({Format("scrawl %s on tmpfs, fork to exit (%d pairs, medians)", command, kCommandPairs),
           Format("%.2f ms (pairs' ratio %.2fx)", t.a, t.ratio), Format("/bin/true %.2f ms", t.b),
           "<= 2.5x", Met(t.ratio <= 2.5)});
  }
}

}  // namespace

void MeasureEdges(const Paths& p, Report& r) {
  for (auto [stage, run] :
       {std::pair{"first screen on a socket", &FirstScreenOnASocket},
        std::pair{"start against cat", &StartAgainstCat},
        std::pair{"sysop's commands against /bin/true", &CommandsAgainstTrue}}) {
    try {
      run(p, r);
    } catch (const std::exception& e) {
      r.Fail(stage, e.what());
    }
  }
}

}  // namespace bench
