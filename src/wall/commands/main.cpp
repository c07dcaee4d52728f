// The door's entry: wires the Linux machine into a session, runs one visit
// and turns the way it ended into the exit status. The sysop's terminal is
// restored on every way out.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/console/sysop_tty.h"
#include "platform/files/ownership.h"
#include "platform/lines/line_factory.h"
#include "platform/loop/clock.h"
#include "platform/loop/last_words.h"
#include "platform/loop/signals.h"
#include "screen/screen.h"
#include "session/session.h"
#include "terminal/report.h"
#include "terminal/serial.h"
#include "wall/commands/commands.h"
#include "wall/commands/options.h"
#include "wall/flow/flow.h"
#include "wall/network/network.h"

namespace {

// The file whose owner, group and mode the files the door makes take.
constexpr const char* kModel = "SCRAWL.DTA";

// The arguments joined by single blanks, as a DOS command tail.
std::string JoinArguments(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

// Where the failure lines for standard error go: nowhere when it is the
// caller's line, held while the door draws on the same terminal, else out
// at once (a host keeps them).
platform::StderrUse StderrUseFor(bool sysopAttached) {
  if (platform::StdioIsTheLine() && (platform::SameEndpoint(2, 0) || platform::SameEndpoint(2, 1)))
    return platform::StderrUse::kNever;
  for (int n = 1; n <= 4; ++n) {
    platform::PortTarget port = platform::PortTargetFor(n);
    if (port.kind == platform::PortTarget::Kind::kDevice && platform::IsDevice(2, port.device))
      return platform::StderrUse::kNever;
  }
  if (sysopAttached && platform::SameEndpoint(2, 1)) return platform::StderrUse::kHold;
  return platform::StderrUse::kWrite;
}

// The sysop's terminal given back: its own screen then shows what the
// door's last screen showed (a report, the last words of the visit), and
// the failure lines held for it follow.
void GiveBack(platform::SysopTerminal* sysop, const screen::Screen& screen) {
  if (sysop) {
    sysop->Restore();
    platform::LeaveScreenText(1, screen);
  }
  platform::FlushHeldStderr();
}

// Runs the visit; a failure that escaped every trap still gets the error
// report rather than a silent death.
int RunVisit(session::Session& s) {
  try {
    auto failed = platform::Trap(0, [&] { wall::RunDoor(s); });
    if (!failed) return 0;
    terminal::ReportError(s, *failed);
  } catch (const platform::ProgramEnd& end) {
    return end.status;
  }
  return 1;
}

// A crash still gives the sysop's terminal back before the program dies
// with the signal's usual effect.
void OnFatalSignal(int sig) {
  platform::SysopTerminal::RestoreAll();
  signal(sig, SIG_DFL);
  raise(sig);
}

void RestoreOnCrash() {
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, OnFatalSignal);
}

// scrawl --sync, --list, --remove and --web: the wall with no caller and
// no sysop's terminal. Run by root (a crontab), a command first becomes the
// installation's owner, so that it reaches nothing that owner could not
// and leaves every file it makes to them.
int Command(const std::vector<std::string>& args) {
  const std::string& name = args[0];
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if ((name == "--sync" || name == "--web") && rest.size() != 1)
    return wall::UsageError(std::cerr, name + " takes one CONFIG");
  // A misused command touches nothing and says so as root too.
  const size_t n = rest.size();
  const bool fits = name == "--remove" ? n == 2 || n == 3 : n == 1;
  if (std::string why = fits ? platform::BecomeOwnerOf(kModel) : ""; !why.empty()) {
    std::cerr << "scrawl: " << name << " run by root runs as the owner of the wall, but " << why
              << "; nothing done\n";
    return 1;
  }
  platform::SetNewFileModel(kModel);
  platform::InstallSignalHandlers();
  platform::SystemClock clock;
  screen::Screen screen;
  session::Session s;
  s.dev.clock = &clock;
  s.dev.screen = &screen;
  if (name == "--list") return wall::ListCommand(s, rest, std::cout, std::cerr);
  if (name == "--remove") return wall::RemoveCommand(s, rest, std::cout, std::cerr);
  if (name == "--web") return wall::WriteWebOnce(s, rest[0], std::cout, std::cerr);
  return wall::SyncWall(s, rest[0], std::cout, std::cerr);
}

// The local test runs on the sysop's terminal; without one nothing could
// answer it, so it ends at once rather than wait unseen.
bool RefuseHeadlessLocal(const lintel::CommandLineItems& items, bool sysopAttached) {
  if (!items.local || sysopAttached) return false;
  std::fprintf(stderr, "scrawl: LOCAL runs the door on this terminal, but %s\n",
               platform::StdioIsTheLine()
                   ? "LINTEL_COM1=stdio makes standard input and output the caller's line"
                   : "standard input and output are not a terminal");
  return true;
}

// The commands and options that run no visit: their status, or nothing
// when a visit is to run.
std::optional<int> WithoutAVisit(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty())
    for (const char* name : {"--sync", "--list", "--remove", "--web"})
      if (args[0] == name) return Command(args);
  // --help, --version and --init end here, before anything of a visit.
  return wall::RunOptions(args, std::cout, std::cerr);
}

// The process made ready for a visit; false, said on standard error, when
// a line setting of the environment is wrong.
bool ReadyForAVisit() {
  if (std::string wrong = platform::LineSettingsError(); !wrong.empty()) {
    std::fprintf(stderr, "scrawl: %s\n", wrong.c_str());
    return false;
  }
  platform::InstallSignalHandlers();
  platform::SetNewFileModel(kModel);
  std::atexit(platform::SysopTerminal::RestoreAll);
  RestoreOnCrash();
  return true;
}

// The machine a visit runs on.
struct Devices {
  platform::SystemClock clock;
  screen::Screen screen;
  // The line itself is built by start-up, once the drop file has named it.
  platform::SystemLineFactory lines;
  std::unique_ptr<platform::SysopTerminal> sysop;
};

void Wire(session::Session& s, Devices& d) {
  s.dev.clock = &d.clock;
  s.dev.screen = &d.screen;
  s.dev.lines = &d.lines;
  // Standard I/O may turn out to be the caller's, or to carry the caller's
  // keys beside a socket: the sysop's terminal then lets go of it before
  // the line is built, and no key of it is a sysop key.
  d.lines.releaseSeat = [&s, &d] {
    s.dev.keyboard = nullptr;
    s.dev.display = nullptr;
    s.dev.shell = nullptr;
    d.sysop.reset();  // its terminal back as it was, and no last screen for the caller
    if (platform::SameEndpoint(2, 0) || platform::SameEndpoint(2, 1))
      platform::SetStderrUse(platform::StderrUse::kNever);
  };
  if (d.sysop) {
    s.dev.keyboard = d.sysop.get();
    s.dev.display = &d.sysop->display();
    s.dev.shell = d.sysop.get();
  }
}

void AfterVisit(session::Session& s, const lintel::CommandLineItems& items) {
  // Still open after a reported failure: the caller reads its last words.
  if (s.dev.line) {
    terminal::ComDrain(s);
    s.dev.line->Linger();
    s.dev.line->Close();
  }
  // No configuration named: the sysop also gets the usage, after the
  // failure's own line.
  if (!items.local && items.configPath.empty()) {
    std::string usage = wall::UsageText();
    platform::NoteOnStderr(usage.substr(0, usage.size() - 1));  // without its last line end
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (std::optional<int> status = WithoutAVisit(argc, argv)) return *status;
  if (!ReadyForAVisit()) return 1;
  Devices d;
  if (!platform::StdioIsTheLine()) d.sysop = platform::SysopTerminal::Attach(0, 1, &d.clock);
  // Decided at the first failure line: a visit looks at no COM device it
  // does not use.
  platform::SetStderrUseLater([attached = d.sysop != nullptr] { return StderrUseFor(attached); });

  session::Session s;
  s.CommandLine = JoinArguments(argc, argv);
  s.Arguments.assign(argv + 1, argv + argc);
  const lintel::CommandLineItems& items = lintel::CommandItems(s);
  if (RefuseHeadlessLocal(items, d.sysop != nullptr)) return 1;
  Wire(s, d);

  int status = 1;
  try {
    status = RunVisit(s);
  } catch (const std::exception& e) {
    GiveBack(d.sysop.get(), d.screen);
    std::fprintf(stderr, "scrawl: %s\n", e.what());
    return 1;
  }
  AfterVisit(s, items);
  GiveBack(d.sysop.get(), d.screen);
  return status;
}
