// The sysop's terminal: raw keys decoded to PC keys, the alternate screen,
// and a shell run with the terminal given back meanwhile.
#include "platform/console/sysop_tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/console/keydecode.h"
#include "platform/loop/clock.h"

namespace platform {
namespace {

constexpr Duration kEscWait{50};      // how long a lone ESC waits for the rest
constexpr size_t kPendingMax = 4096;  // key bytes kept for the door
constexpr char kEnterScreen[] = "\x1b[?1049h";
constexpr char kLeaveScreen[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
constexpr Duration kLeaveWait{200};  // how long the way out waits for a slow terminal

// Attached terminals, for RestoreAll from atexit or a fatal signal, which
// cannot reach the session. Plain pointers: no allocation in that path.
constexpr int kMaxAttached = 4;
SysopTerminal* attached[kMaxAttached] = {};

// A descriptor of its own on the terminal behind fd, opened non-blocking
// for drawing; invalid when the terminal cannot be opened by name. Its own
// open file keeps O_NONBLOCK away from the keyboard and from the shell,
// which share the host's.
OwnedFd OpenForDrawing(int fd) {
  const char* name = ttyname(fd);
  if (!name) return {};
  return OwnedFd(open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
}

// Keys as bytes: no echo, no line editing, no signal keys (Ctrl-C is the
// byte 3), no flow control, CR kept as CR, reads that return at once.
termios RawFrom(termios t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
  return t;
}

// Runs the shell in a child with default signals; returns its pid or -1.
pid_t StartShell(int inFd, int outFd) {
  const char* shell = std::getenv("SHELL");
  if (!shell || !*shell) shell = "/bin/sh";
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (int sig : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE, SIGTTOU}) signal(sig, SIG_DFL);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (inFd != 0) dup2(inFd, 0);
  if (outFd != 1) dup2(outFd, 1);
  if (outFd != 2) dup2(outFd, 2);  // an interactive shell prompts on stderr
  execl(shell, shell, "-i", static_cast<char*>(nullptr));
  _exit(127);
}

}  // namespace

bool SameTerminal(int fdA, int fdB) {
  struct stat a, b;
  if (fstat(fdA, &a) != 0 || fstat(fdB, &b) != 0) return false;
  return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

std::unique_ptr<SysopTerminal> SysopTerminal::Attach(int inFd, int outFd, Clock* clock) {
  if (!isatty(inFd) || !isatty(outFd)) return nullptr;
  termios saved;
  if (tcgetattr(inFd, &saved) != 0) return nullptr;
  int slot = 0;
  while (slot < kMaxAttached && attached[slot]) ++slot;
  if (slot == kMaxAttached) return nullptr;
  std::unique_ptr<SysopTerminal> term(new SysopTerminal(inFd, outFd, saved, clock));
  attached[slot] = term.get();
  static bool registered = false;
  if (!registered) registered = std::atexit(RestoreAll) == 0;
  term->Enter();
  return term;
}

void SysopTerminal::RestoreAll() {
  for (SysopTerminal* t : attached) {
    if (t) t->Restore();
  }
}

SysopTerminal::SysopTerminal(int inFd, int outFd, const termios& saved, Clock* clock)
    : inFd_(inFd),
      clock_(clock),
      outFd_(outFd),
      saved_(saved),
      drawFd_(OpenForDrawing(outFd)),
      outFlags_(drawFd_.valid() ? -1 : fcntl(outFd, F_GETFL)),
      display_(drawFd_.valid() ? drawFd_.get() : outFd) {}

SysopTerminal::~SysopTerminal() {
  Restore();
  for (SysopTerminal*& t : attached) {
    if (t == this) t = nullptr;
  }
}

// Raw keys, and the alternate screen again once it has been in use; the
// next frame is drawn whole. When the terminal has no name to open, its
// own file is made non-blocking meanwhile.
void SysopTerminal::Enter() {
  termios raw = RawFrom(saved_);
  tcsetattr(inFd_, TCSANOW, &raw);
  if (outFlags_ >= 0) fcntl(outFd_, F_SETFL, outFlags_ | O_NONBLOCK);
  if (shown_) display_.Send({kEnterScreen, sizeof kEnterScreen - 1});
  display_.Invalidate();
  active_ = true;
}

void SysopTerminal::Present(const screen::Screen& screen) {
  if (!shown_) {
    shown_ = true;
    display_.Send({kEnterScreen, sizeof kEnterScreen - 1});
    display_.Invalidate();
  }
  display_.Present(screen);
}

void SysopTerminal::Leave() {
  if (!active_) return;
  active_ = false;
  if (shown_)
    display_.Finish({kLeaveScreen, sizeof kLeaveScreen - 1}, kLeaveWait);
  else
    display_.Finish({}, kLeaveWait);
  if (outFlags_ >= 0) fcntl(outFd_, F_SETFL, outFlags_);
  tcsetattr(inFd_, TCSANOW, &saved_);
}

void SysopTerminal::Restore() { Leave(); }

// Keys typed while the door was busy stay here in order; a sysop who
// leans on the keyboard is not read further until the door takes some.
bool SysopTerminal::ReadAvailable() {
  char buf[256];
  ssize_t n = read(inFd_, buf, sizeof buf);
  if (n > 0) pending_.append(buf, static_cast<size_t>(n));
  return n > 0;
}

void SysopTerminal::Watches(WatchSet& set) {
  if (active_ && !gone_ && pending_.size() < kPendingMax) set.Add(inFd_, POLLIN);
}

// A terminal that hung up gives no more keys and is not watched again, so
// that its hang-up does not end every wait at once.
void SysopTerminal::Service(const WatchSet& found) {
  short got = found.Found(inFd_);
  if (!active_ || got == 0) return;
  bool read = (got & POLLIN) && ReadAvailable();
  if (!read && (got & (POLLHUP | POLLERR | POLLNVAL))) gone_ = true;
}

std::string SysopTerminal::ReadKey() {
  while (!pending_.empty()) {
    KeyDecode d = DecodeKey(pending_, escTimer_.RunOut(Now()));
    if (d.match == KeyMatch::kPartial) {
      if (escTimer_.at == kEndOfTime) escTimer_.at = Now() + kEscWait;
      return {};
    }
    escTimer_.at = kEndOfTime;
    pending_.erase(0, d.length > 0 ? d.length : 1);
    if (d.match == KeyMatch::kFound) return d.key;
    // An unknown sequence is dropped; look at what follows it.
  }
  return {};
}

TimePoint SysopTerminal::SettlesAt() const { return escTimer_.at; }

void SysopTerminal::Run() {
  Leave();
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);
  pid_t pid = StartShell(inFd_, outFd_);
  if (pid > 0) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // A job-control shell may leave its own process group in the foreground;
  // take the terminal back so reading keys does not stop the door.
  if (tcgetpgrp(inFd_) >= 0 && tcgetpgrp(inFd_) != getpgrp()) {
    struct sigaction oldTtou {};
    sigaction(SIGTTOU, &ignore, &oldTtou);
    tcsetpgrp(inFd_, getpgrp());
    sigaction(SIGTTOU, &oldTtou, nullptr);
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  pending_.clear();
  escTimer_.at = kEndOfTime;
  Enter();
}

}  // namespace platform
