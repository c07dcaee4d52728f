// Failure lines on standard error, written at once, held for a terminal
// the door is drawing on, or left out when standard error is the caller;
// and the sysop's last screen as text.
#include "platform/loop/last_words.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

#include "platform/loop/fd.h"

namespace platform {
namespace {

// Standard error is one per process, and so is what is known about it.
StderrUse use = StderrUse::kWrite;
std::function<StderrUse()> decideUse;  // when set, use is decided at the first line
std::vector<std::string> held;

StderrUse Use() {
  if (decideUse) {
    use = decideUse();
    decideUse = nullptr;
  }
  return use;
}

constexpr Duration kWriteBudget{200};

// Writes text without ever waiting long: a terminal nobody reads (or a
// full pipe) gets what fits within a fifth of a second, so the door still
// ends promptly. Standard error is shared with the host, so it is made
// non-blocking only meanwhile.
void WriteBounded(int fd, const std::string& text) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  WriteAll(fd, text, kWriteBudget);  // nowhere to report a failed report
  if (flags >= 0 && !(flags & O_NONBLOCK)) fcntl(fd, F_SETFL, flags);
}

}  // namespace

void SetStderrUse(StderrUse u) {
  use = u;
  decideUse = nullptr;
}

void SetStderrUseLater(std::function<StderrUse()> decide) { decideUse = std::move(decide); }

void NoteOnStderr(const std::string& text, int lineFd) {
  if (Use() == StderrUse::kNever || (lineFd >= 0 && SameEndpoint(2, lineFd))) return;
  if (Use() == StderrUse::kHold) {
    held.push_back(text + "\n");
    return;
  }
  WriteBounded(2, text + "\n");
}

void FlushHeldStderr() {
  std::string all;
  for (const std::string& line : held) all += line;
  held.clear();
  if (!all.empty()) WriteBounded(2, all);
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

void LeaveScreenText(int fd, const screen::Screen& screen) {
  std::string text = screen.Dump();
  size_t end = text.find_last_not_of('\n');
  if (end == std::string::npos) return;
  WriteBounded(fd, text.substr(0, end + 1) + "\n");
}

}  // namespace platform
