#include "pty_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace bench {

namespace {
constexpr size_t kRecent = 200;

int MillisLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<long long>(left.count(), 0));
}

Clock::time_point After(double seconds) {
  return Clock::now() +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}
}  // namespace

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

bool Stream::ReadOnce(int timeoutMs) {
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) <= 0) return false;
  char chunk[65536];
  ssize_t n = read(fd_, chunk, sizeof chunk);
  if (n <= 0) {
    // Nothing to read although poll said so (a hang-up): avoid a hot loop.
    if (n < 0 && errno != EINTR && errno != EAGAIN) usleep(1000);
    return false;
  }
  lastRead_ = Clock::now();
  received_ += static_cast<size_t>(n);
  buf_.append(chunk, static_cast<size_t>(n));
  recent_.append(chunk, static_cast<size_t>(n));
  if (recent_.size() > kRecent) recent_.erase(0, recent_.size() - kRecent);
  return true;
}

int Stream::WaitForAny(const std::vector<std::string>& needles, double seconds,
                       Clock::time_point* at) {
  Clock::time_point deadline = After(seconds);
  size_t longest = 1;
  for (const auto& n : needles) longest = std::max(longest, n.size());
  for (;;) {
    size_t best = std::string::npos;
    int which = -1;
    for (size_t i = 0; i < needles.size(); ++i) {
      size_t pos = buf_.find(needles[i]);
      if (pos < best) {
        best = pos;
        which = static_cast<int>(i);
      }
    }
    if (which >= 0) {
      buf_.erase(0, best + needles[which].size());
      if (at) *at = lastRead_;
      return which;
    }
    // Only the last few bytes can still begin a match.
    if (buf_.size() >= longest) buf_.erase(0, buf_.size() - (longest - 1));
    if (Clock::now() >= deadline) return -1;
    ReadOnce(MillisLeft(deadline));
  }
}

bool Stream::WaitFor(const std::string& needle, double seconds, Clock::time_point* at) {
  return WaitForAny({needle}, seconds, at) == 0;
}

bool Stream::WaitAny(double seconds, Clock::time_point* at) {
  Clock::time_point deadline = After(seconds);
  while (buf_.empty()) {
    if (Clock::now() >= deadline) return false;
    ReadOnce(MillisLeft(deadline));
  }
  if (at) *at = lastRead_;
  return true;
}

bool Stream::WaitQuiet(double quiet, double seconds) {
  Clock::time_point deadline = After(seconds);
  int quietMs = static_cast<int>(quiet * 1000);
  while (Clock::now() < deadline) {
    if (!ReadOnce(std::min(quietMs, MillisLeft(deadline)))) {
      if (Clock::now() >= deadline) break;
      buf_.clear();
      return true;
    }
  }
  return false;
}

std::string Stream::Recent() const {
  std::string out;
  for (unsigned char c : recent_) {
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out.empty() ? "(nothing)" : out;
}

void Stream::PumpAll(const std::vector<Stream*>& streams, double seconds) {
  Clock::time_point deadline = After(seconds);
  std::vector<pollfd> fds;
  for (Stream* s : streams) fds.push_back({s->fd_, POLLIN, 0});
  while (Clock::now() < deadline) {
    if (poll(fds.data(), fds.size(), MillisLeft(deadline)) <= 0) continue;
    for (size_t i = 0; i < fds.size(); ++i) {
      if (fds[i].revents & (POLLIN | POLLHUP)) {
        streams[i]->ReadOnce(0);
        streams[i]->buf_.clear();
      }
    }
  }
}

Pty::Pty(bool raw) {
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  if (raw) {
    termios t{};
    tcgetattr(slave, &t);
    cfmakeraw(&t);
    tcsetattr(slave, TCSANOW, &t);
  }
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  char name[128] = {};
  if (ttyname_r(slave, name, sizeof name) == 0) path = name;
  in = Stream(master);
}

Pty::~Pty() {
  close(master);
  close(slave);
}

void Pty::Send(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(master, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      throw std::runtime_error(std::string("write to pty: ") + std::strerror(errno));
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace bench
