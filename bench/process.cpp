#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace bench {

namespace {
// Runs in the forked child: wires standard I/O, then executes.
[[noreturn]] void Exec(const Launch& l) {
  if (l.tty >= 0) {
    if (login_tty(l.tty) != 0) _exit(126);
  } else {
    setsid();
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    if (null > 2) close(null);
  }
  if (!l.errLog.empty()) {
    int err = open(l.errLog.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (err >= 0) dup2(err, 2);
  }
  if (!l.cwd.empty() && chdir(l.cwd.c_str()) != 0) _exit(126);
  for (const auto& e : l.env) putenv(const_cast<char*>(e.c_str()));
  std::vector<char*> args;
  for (const auto& a : l.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}
}  // namespace

Child::Child(const Launch& launch) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) Exec(launch);
}

bool Child::Running() {
  if (reaped_) return false;
  if (waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

std::string Child::Ended() {
  if (Running()) return "";
  if (WIFSIGNALED(status_)) return "killed by signal " + std::to_string(WTERMSIG(status_));
  int code = WEXITSTATUS(status_);
  return "exited with status " + std::to_string(code) + (code == 127 ? " (exec failed)" : "");
}

bool Child::WaitExit(double seconds, const std::vector<Stream*>& drain) {
  Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(seconds));
  while (Running()) {
    if (Clock::now() >= deadline) return false;
    Stream::PumpAll(drain, 0.01);
  }
  return true;
}

bool Child::WaitExitExact(double seconds) {
  Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(seconds));
  const timespec pause{0, 20000};
  while (Running()) {
    if (Clock::now() >= deadline) return false;
    nanosleep(&pause, nullptr);
  }
  return true;
}

void Child::Stop(const std::vector<Stream*>& drain) {
  if (!Running()) return;
  kill(pid_, SIGTERM);
  if (WaitExit(3.0, drain)) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, &status_, 0);
  reaped_ = true;
}

}  // namespace bench
