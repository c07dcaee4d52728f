// One owned file descriptor and the one loop that writes a whole buffer:
// every write of the platform layer goes through WriteAll.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/loop/clock.h"

namespace platform {

// Owns a descriptor and closes it when it goes.
class OwnedFd {
 public:
  OwnedFd() = default;
  explicit OwnedFd(int fd) : fd_(fd) {}
  OwnedFd(OwnedFd&& other) noexcept : fd_(other.Release()) {}
  OwnedFd& operator=(OwnedFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  OwnedFd(const OwnedFd&) = delete;
  OwnedFd& operator=(const OwnedFd&) = delete;
  ~OwnedFd() { Reset(); }

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the descriptor held, if any, and holds fd instead; returns 0 or
  // the errno of the close (a delayed write error on some file systems).
  int Reset(int fd = -1);

 private:
  int fd_ = -1;
};

// What WriteAll did: how many bytes went, and 0 or the errno that stopped
// it (EAGAIN when a non-blocking descriptor stayed full past the wait).
struct WriteResult {
  size_t written = 0;
  int error = 0;
};

// Writes all of bytes across EINTR and partial writes. A non-blocking
// descriptor that takes no more is waited for up to wait in all (zero: not
// at all, kAsLongAsItTakes: no limit). Only async-signal-safe calls, so
// the fatal-signal path may use it.
constexpr Duration kAsLongAsItTakes = Duration::max();
WriteResult WriteAll(int fd, std::string_view bytes, Duration wait = kAsLongAsItTakes);

}  // namespace platform
