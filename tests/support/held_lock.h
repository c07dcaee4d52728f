// Another program holding a write lock on a file from a child process until
// released: another node on the wall's SCRAWL.LCK (the whole file), or a
// tosser on a JAM base's lock (the first byte of its .jhr file).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/loop/clock.h"

class HeldLock {
 public:
  // length 0 locks the whole file; the file is created when missing.
  explicit HeldLock(const std::string& path, off_t length = 0) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      int fd = open(path.c_str(), O_RDWR | O_CREAT, 0666);
      struct flock lk {};
      lk.l_type = F_WRLCK;
      lk.l_whence = SEEK_SET;
      lk.l_len = length;
      char ok = fd >= 0 && fcntl(fd, F_SETLK, &lk) == 0;
      if (write(ready[1], &ok, 1) != 1) _exit(1);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(ready[1]);
    close(release[0]);
    release_ = release[1];
    char ok = 0;
    held = read(ready[0], &ok, 1) == 1 && ok;
    close(ready[0]);
  }
  void Release() {
    if (release_ < 0) return;
    close(release_);
    release_ = -1;
    int status;
    waitpid(pid_, &status, 0);
  }
  ~HeldLock() { Release(); }
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  bool held = false;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};

// The real clock, which tells a pipe once when its process starts to wait
// for a lock: by then a node has handed its change over, so a test waits
// for that moment by reading the pipe instead of looking again and again.
class LockWaitNotice : public platform::SystemClock {
 public:
  LockWaitNotice() {
    if (pipe(fds_) != 0) abort();
  }
  ~LockWaitNotice() override {
    for (int fd : fds_)
      if (fd >= 0) close(fd);
  }
  LockWaitNotice(const LockWaitNotice&) = delete;
  LockWaitNotice& operator=(const LockWaitNotice&) = delete;

  bool WaitLock(int fd, platform::Duration time) override {
    if (!told_ && fds_[1] >= 0) told_ = write(fds_[1], "w", 1) == 1;
    return SystemClock::WaitLock(fd, time);
  }
  // In the test's own process, once the waiting processes are started:
  // true when n of them came to wait for a lock, false when they all
  // ended first.
  bool Waiters(int n) {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
    char c;
    for (int i = 0; i < n; ++i)
      if (read(fds_[0], &c, 1) != 1) return false;
    return true;
  }

 private:
  int fds_[2] = {-1, -1};
  bool told_ = false;
};
