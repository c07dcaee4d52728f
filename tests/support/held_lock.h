// Another program holding a write lock on a file from a child process until
// released: another node on the wall's SCRAWL.LCK (the whole file), or a
// tosser on a JAM base's lock (the first byte of its .jhr file).
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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
