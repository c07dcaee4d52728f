// The owned descriptor and the write-everything loop.
#include "platform/loop/fd.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/loop/clock.h"

namespace platform {

int OwnedFd::Reset(int fd) {
  int err = 0;
  // The old descriptor is given up even when close fails, so it is never closed twice.
  if (fd_ >= 0 && close(fd_) != 0) err = errno;
  fd_ = fd;
  return err;
}

WriteResult WriteAll(int fd, std::string_view bytes, Duration wait) {
  WriteResult r;
  // Adding Duration::max() to the present time would overflow, so the unlimited wait gets no
  // computed deadline.
  const bool bounded = wait != kAsLongAsItTakes;
  const TimePoint deadline = bounded ? MonotonicNow() + wait : kEndOfTime;
  while (r.written < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + r.written, bytes.size() - r.written);
    if (n >= 0) {
      r.written += static_cast<size_t>(n);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      r.error = errno;
      break;
    }
    // Stays -1, poll's endless wait, unless bounded; otherwise it shrinks towards one deadline
    // shared by all passes.
    int left = -1;
    if (bounded)
      left = static_cast<int>(std::max(Duration::zero(), deadline - MonotonicNow()).count());
    pollfd p{fd, POLLOUT, 0};
    int ready = left == 0 ? 0 : poll(&p, 1, left);
    if (ready == 0) {
      r.error = EAGAIN;
      break;
    }
    // After EINTR, or any readiness including POLLERR, the loop retries write, which reports the
    // real errno.
    if (ready < 0 && errno != EINTR) {
      r.error = errno;
      break;
    }
  }
  return r;
}

}  // namespace platform
