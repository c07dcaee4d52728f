// Starting and stopping the processes the benchmark measures.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "pty_stream.h"

namespace bench {

struct Launch {
  std::vector<std::string> argv;  // argv[0] is the program's path
  std::string cwd;                // empty: the benchmark's own
  std::vector<std::string> env;   // NAME=VALUE added to the environment
  int tty = -1;                   // a pty slave: standard I/O and controlling terminal;
                                  // -1: standard I/O on /dev/null in a new session
  std::string errLog;             // standard error goes here when not empty
};

// A started process; stopped (SIGTERM, then SIGKILL) when the object goes.
class Child {
 public:
  explicit Child(const Launch& launch);
  ~Child() { Stop(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool Running();
  // Ends the process: SIGTERM, up to 3 s reading drain, then SIGKILL.
  void Stop(const std::vector<Stream*>& drain = {});
  // Waits up to seconds for the process to end by itself.
  bool WaitExit(double seconds, const std::vector<Stream*>& drain = {});
  // The same for a process whose output nobody reads, looked at every
  // 20 us rather than every 10 ms: the end of a short run, timed.
  bool WaitExitExact(double seconds);
  // How the process ended ("" while it runs), e.g. "exited with status 127".
  std::string Ended();

 private:
  pid_t pid_ = -1;
  bool reaped_ = false;
  int status_ = 0;
};

}  // namespace bench
