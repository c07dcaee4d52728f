// Signal flags and the self-pipe that wakes the waiting loop.
#include "platform/loop/signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace platform {
namespace {

// The one process-wide state of this file: a signal handler cannot reach
// the session, so the flags and the pipe live here.
volatile sig_atomic_t hangupFlag = 0;
volatile sig_atomic_t terminateFlag = 0;
int wakePipe[2] = {-1, -1};

void Wake() {
  int saved = errno;
  char byte = 1;
  if (wakePipe[1] >= 0) {
    ssize_t ignored = write(wakePipe[1], &byte, 1);  // full pipe: already awake
    (void)ignored;
  }
  errno = saved;
}

void OnHangup(int) {
  hangupFlag = 1;
  Wake();
}

void OnTerminate(int) {
  terminateFlag = 1;
  Wake();
}

void Handle(int sig, void (*fn)(int)) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;  // poll() still returns EINTR and ends its wait
  sigaction(sig, &sa, nullptr);
}

}  // namespace

void InstallSignalHandlers() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    wakePipe[0] = wakePipe[1] = -1;
  }
  Handle(SIGHUP, OnHangup);
  Handle(SIGTERM, OnTerminate);
  Handle(SIGINT, OnTerminate);
  Handle(SIGPIPE, SIG_IGN);
}

bool HangupReceived() { return hangupFlag != 0; }
bool TerminateReceived() { return terminateFlag != 0; }
int SignalWakeFd() { return wakePipe[0]; }

void DrainSignalWakeFd() {
  if (wakePipe[0] < 0) return;
  char buf[64];
  while (read(wakePipe[0], buf, sizeof buf) > 0) {
  }
}

void ResetSignalFlags() {
  hangupFlag = 0;
  terminateFlag = 0;
  DrainSignalWakeFd();
}

}  // namespace platform
