// Failure lines on standard error, written at once, held for a terminal
// the door is drawing on, or left out when standard error is the caller;
// and the sysop's last screen as text.
#include "platform/last_words.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

namespace platform {
namespace {

// Standard error is one per process, and so is what is known about it.
StderrUse use = StderrUse::kWrite;
std::vector<std::string> held;

constexpr int64_t kWriteBudgetMs = 200;

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// Writes text without ever waiting long: a terminal nobody reads (or a
// full pipe) gets what fits within a fifth of a second, so the door still
// ends promptly.
void WriteAll(int fd, const std::string& text) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const int64_t deadline = NowMs() + kWriteBudgetMs;
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n > 0) {
      p += n;
      left -= static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    int64_t wait = deadline - NowMs();
    if (n == 0 || errno != EAGAIN || wait <= 0) break;  // nowhere to report a failed report
    pollfd ready{fd, POLLOUT, 0};
    poll(&ready, 1, static_cast<int>(wait));
  }
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
}

}  // namespace

void SetStderrUse(StderrUse u) { use = u; }

void NoteOnStderr(const std::string& text, int lineFd) {
  if (use == StderrUse::kNever || (lineFd >= 0 && SameEndpoint(2, lineFd))) return;
  if (use == StderrUse::kHold) {
    held.push_back(text + "\n");
    return;
  }
  WriteAll(2, text + "\n");
}

void FlushHeldStderr() {
  std::string all;
  for (const std::string& line : held) all += line;
  held.clear();
  if (!all.empty()) WriteAll(2, all);
}

bool SameEndpoint(int fdA, int fdB) {
  struct stat a, b;
  if (fstat(fdA, &a) != 0 || fstat(fdB, &b) != 0) return false;
  if (S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool IsDevice(int fd, const std::string& path) {
  struct stat a, b;
  if (fstat(fd, &a) != 0 || stat(path.c_str(), &b) != 0) return false;
  return S_ISCHR(a.st_mode) && S_ISCHR(b.st_mode) && a.st_rdev == b.st_rdev;
}

void LeaveScreenText(int fd, const Screen& screen) {
  std::string text = screen.Dump();
  size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return;
  WriteAll(fd, text.substr(0, end + 1) + "\n");
}

}  // namespace platform
