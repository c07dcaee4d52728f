// Another program holding a JAM base's lock (the first byte of its .jhr
// file) from a child process until released.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

class BaseLock {
 public:
  explicit BaseLock(const std::string& jhr) {
    int ready[2], release[2];
    if (pipe(ready) != 0 || pipe(release) != 0) abort();
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      close(release[1]);
      int fd = open(jhr.c_str(), O_RDWR);
      struct flock lk {};
      lk.l_type = F_WRLCK;
      lk.l_whence = SEEK_SET;
      lk.l_len = 1;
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
  ~BaseLock() { Release(); }
  BaseLock(const BaseLock&) = delete;
  BaseLock& operator=(const BaseLock&) = delete;
  bool held = false;

 private:
  pid_t pid_ = -1;
  int release_ = -1;
};
