#include "visits.h"

#include <algorithm>

namespace bench {

void Need(bool ok, const std::string& what, const Stream& seen, const Install* install,
          Child* door) {
  if (ok) return;
  std::string msg = what + "; last bytes: " + seen.Recent();
  if (door && !door->Ended().empty()) msg += "; the door " + door->Ended();
  if (install) {
    std::string err = install->Head("door.err");
    if (!err.empty()) msg += "; door's stderr: " + err;
  }
  throw StepFailed(msg);
}

bool Reach(Pty& pty, const std::string& needle, double seconds, int* prompts,
           Clock::time_point* at) {
  Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(seconds));
  for (;;) {
    double left = Seconds(deadline - Clock::now());
    int got = pty.in.WaitForAny({needle, "to Exit"}, std::max(left, 0.0), at);
    if (got < 0) return false;
    // "to Continue" begins both prompts; the page prompt's " or <E> to Exit"
    // follows at once, while the pause prompt is followed by nothing.
    if (got == 0 && (needle != kContinue || !pty.in.WaitFor("to Exit", 0.2))) return true;
    pty.Send("\r");
    if (prompts) ++*prompts;
  }
}

RemoteVisit::RemoteVisit(const Paths& paths, const Install& inst, bool ansi,
                         Clock::time_point* probed, const std::vector<std::string>& env,
                         int sysopTty)
    : install(inst) {
  Launch l;
  l.tty = sysopTty;
  l.argv = {paths.door, "SCRAWL.CFG"};
  l.cwd = inst.dir;
  l.env = {"LINTEL_COM1=" + line.path, "TERM=xterm"};
  l.env.insert(l.env.end(), env.begin(), env.end());
  l.errLog = inst.dir + "/door.err";
  door = std::make_unique<Child>(l);
  Expect(line.in.WaitFor("\x1b[6n", 10, probed), "no ANSI probe (ESC [6n) within 10 s");
  if (ansi) {
    line.Send("\x1b[24;80R");
    // Unless the charset is set, the door then asks whether "ä" moved the
    // cursor one column; an answer that it did not keeps the caller CP437,
    // as the visits measured here were before that question.
    bool charsetSet = std::any_of(env.begin(), env.end(), [](const std::string& e) {
      return e.starts_with("LINTEL_CHARSET=");
    });
    if (!charsetSet && line.in.WaitFor("\x1b[6n", 5)) line.Send("\x1b[24;80R");
    if (probed) *probed = Clock::now();
  }
}

LocalVisit::LocalVisit(const Paths& paths, const Install& inst) : install(inst) {
  Launch l;
  l.argv = {paths.door, "LOCAL"};
  l.cwd = inst.dir;
  l.env = {"TERM=xterm"};
  l.tty = sysop.slave;
  l.errLog = inst.dir + "/door.err";
  started = Clock::now();
  door = std::make_unique<Child>(l);
}

Reference::Reference(const Paths& paths, const std::string& mode, const std::string& arg) {
  Launch l;
  l.argv = {paths.self, mode, arg};
  l.tty = pty.slave;
  started = Clock::now();
  proc = std::make_unique<Child>(l);
}

}  // namespace bench
