// The door in its two settings: a remote caller on a pty (the benchmark is
// the caller) and a local visit on a pty (the benchmark is the sysop's
// terminal). A step the door does not reach throws StepFailed.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "install.h"
#include "process.h"
#include "pty_stream.h"

namespace bench {

struct StepFailed : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct Paths {
  std::string door;    // the scrawl binary
  std::string sample;  // sample/
  std::string self;    // this benchmark, for the reference modes
};

// Throws StepFailed with what was expected, the last bytes seen, and, when
// given, whether the door has ended and what it wrote to standard error.
void Need(bool ok, const std::string& what, const Stream& seen, const Install* install = nullptr,
          Child* door = nullptr);

// What the door prints at the pause prompt ("Press <ENTER> to Continue");
// the page prompt of a screen file goes on with " or <E> to Exit".
inline const std::string kContinue = "to Continue";

// Reads until needle arrives, answering with ENTER every page prompt met
// first (counted in *prompts). With kContinue, waits for the pause prompt
// proper, not the page prompt. *at as for Stream::WaitFor.
bool Reach(Pty& pty, const std::string& needle, double seconds, int* prompts = nullptr,
           Clock::time_point* at = nullptr);

class RemoteVisit {
 public:
  // Starts `scrawl SCRAWL.CFG` headless with COM1 on a fresh pty and waits
  // for the ANSI probe; answers it when ansi, so the visit takes the ANSI
  // track. *probed is when the probe was handled.
  // env: NAME=VALUE added to the door's environment. sysopTty: a pty slave
  // for the sysop's terminal (-1: headless).
  RemoteVisit(const Paths& paths, const Install& install, bool ansi,
              Clock::time_point* probed = nullptr, const std::vector<std::string>& env = {},
              int sysopTty = -1);
  // Need with this visit's line, installation and door.
  void Expect(bool ok, const std::string& what) {
    Need(ok, "remote visit: " + what, line.in, &install, door.get());
  }

  Pty line{true};
  std::unique_ptr<Child> door;
  const Install& install;
};

class LocalVisit {
 public:
  // Starts `scrawl LOCAL` with the sysop's terminal on a fresh pty.
  LocalVisit(const Paths& paths, const Install& install);
  void Expect(bool ok, const std::string& what) {
    Need(ok, "local visit: " + what, sysop.in, &install, door.get());
  }

  Pty sysop{false};
  Clock::time_point started;  // just before the fork
  std::unique_ptr<Child> door;
  const Install& install;
};

// A reference program (a mode of the benchmark) on its own raw pty.
class Reference {
 public:
  Reference(const Paths& paths, const std::string& mode, const std::string& arg);

  Pty pty{true};
  Clock::time_point started;  // just before the fork
  std::unique_ptr<Child> proc;
};

}  // namespace bench
