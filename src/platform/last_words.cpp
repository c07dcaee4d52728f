// Failure lines on standard error, written at once, held for a terminal
// the door is drawing on, or left out when standard error is the caller;
// and the sysop's last screen as text.
#include "platform/last_words.h"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

// Standard error is one per process, and so is what is known about it.
StderrUse use = StderrUse::kWrite;
std::vector<std::string> held;

void WriteAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) {  // a descriptor left non-blocking
      pollfd ready{fd, POLLOUT, 0};
      if (poll(&ready, 1, 1000) > 0) continue;
    }
    if (n <= 0) return;  // nowhere to report a failed report
    p += n;
    left -= static_cast<size_t>(n);
  }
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
  for (const std::string& line : held) WriteAll(2, line);
  held.clear();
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
