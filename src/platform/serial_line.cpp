// The caller's line over a Linux terminal device, standard I/O or a
// descriptor the host left open.
#include "platform/serial_line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/clock.h"
#include "platform/signals.h"

namespace platform {
namespace {

constexpr int kSliceMs = 250;  // longest single wait inside Send

// How long the door's last bytes are given before it leaves: a socket up
// to kSocketLingerMs for its send queue to empty, looked at every
// kQueueLookMs; any other line kTerminalLingerMs after the last byte, time
// enough for a host's relay that reads one byte a turn.
constexpr int64_t kSocketLingerMs = 2000;
constexpr int64_t kTerminalLingerMs = 300;
constexpr int kQueueLookMs = 10;

// Raw mode that keeps the host's speed and framing: no echo, no CR or LF
// translation, no output processing, no signal or line-editing keys, reads
// that return at once.
void MakeRaw(termios& t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag |= CREAD;
  t.c_cc[VMIN] = 0;
  t.c_cc[VTIME] = 0;
}

bool IsSocket(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}

// Bytes a socket's kernel queue still holds (sent, not yet acknowledged).
int QueuedOut(int fd) {
  int n = 0;
  return ioctl(fd, SIOCOUTQ, &n) == 0 ? n : 0;
}

bool SameFile(int a, int b) {
  struct stat sa, sb;
  return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino && sa.st_rdev == sb.st_rdev;
}

// Sets O_NONBLOCK on a descriptor we share with the host; returns the old
// flags (-1 when fd is not open).
int MakeNonBlocking(int fd) {
  int flags = fcntl(fd, F_GETFL);
  if (flags >= 0) fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  return flags;
}

}  // namespace

std::unique_ptr<TtyLine> TtyLine::OverDevice(std::string path, int handshake) {
  // Taken for a pseudo-terminal until the open finds modem lines.
  return std::unique_ptr<TtyLine>(
      new TtyLine(std::move(path), handshake, LineKind::kPseudoTerminal));
}

std::unique_ptr<TtyLine> TtyLine::OverStdio(int handshake) {
  return std::unique_ptr<TtyLine>(new TtyLine({}, handshake, LineKind::kStdio));
}

std::unique_ptr<TtyLine> TtyLine::OverDescriptor(int fd, int handshake) {
  struct stat st;
  LineKind kind =
      fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode) ? LineKind::kSocket : LineKind::kPseudoTerminal;
  auto line = std::unique_ptr<TtyLine>(new TtyLine({}, handshake, kind));
  line->hostFd_ = fd;
  return line;
}

// Standard I/O reads 0 and writes 1; a descriptor the host named does both.
bool TtyLine::OpenInherited() {
  int in = hostFd_ >= 0 ? hostFd_ : 0;
  int out = hostFd_ >= 0 ? hostFd_ : 1;
  readFlags_ = MakeNonBlocking(in);
  writeFlags_ = MakeNonBlocking(out);
  if (readFlags_ < 0 || writeFlags_ < 0) {
    if (writeFlags_ >= 0) fcntl(out, F_SETFL, writeFlags_);
    if (readFlags_ >= 0) fcntl(in, F_SETFL, readFlags_);
    return false;
  }
  readFd_ = in;
  writeFd_ = out;
  owned_ = false;
  return true;
}

bool TtyLine::OpenDevice() {
  deviceFd_.Reset(open(device_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!deviceFd_.valid()) return false;
  readFd_ = writeFd_ = deviceFd_.get();
  owned_ = true;
  return true;
}

bool TtyLine::Open() {
  Close();
  if (!(Inherited() ? OpenInherited() : OpenDevice())) return false;
  saved_.clear();
  // Pipes and sockets as standard I/O have no terminal settings to take.
  bool ok = !isatty(readFd_) || TakeOver(readFd_);
  if (ok && writeFd_ != readFd_ && isatty(writeFd_) && !SameFile(readFd_, writeFd_)) {
    ok = TakeOver(writeFd_);
  }
  if (ok && kind_ != LineKind::kStdio && kind_ != LineKind::kSocket) {
    bool modem = !saved_.empty() && saved_.front().haveModem;
    kind_ = modem ? LineKind::kSerialDevice : LineKind::kPseudoTerminal;
  }
  open_ = true;
  eof_ = broken_ = false;
  if (!ok) {
    Close();
    return false;
  }
  return true;
}

// Saves a terminal's settings, then sets raw mode, flow control, no
// hang-up on close, and raises DTR and RTS.
bool TtyLine::TakeOver(int fd) {
  Saved s{fd, {}, 0, false};
  if (tcgetattr(fd, &s.tio) != 0) return false;
  // Pseudo-terminals have no modem lines (ENOTTY/EINVAL); then only a
  // hang-up tells that the caller is gone.
  s.haveModem = ioctl(fd, TIOCMGET, &s.modem) == 0;
  saved_.push_back(s);

  termios t = s.tio;
  MakeRaw(t);
  t.c_cflag &= ~HUPCL;
  if (handshake_ & 1) {
    // The kernel acts on XON/XOFF from the caller and never passes them on.
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
  }
  termios plain = t;
  if (handshake_ & 2) t.c_cflag |= CRTSCTS;
  if (tcsetattr(fd, TCSANOW, &t) != 0 && tcsetattr(fd, TCSANOW, &plain) != 0) {
    return false;
  }
  if (s.haveModem) {
    int up = TIOCM_DTR | TIOCM_RTS;
    ioctl(fd, TIOCMBIS, &up);
  }
  return true;
}

// Puts back one terminal's settings. Two things are not put back, so that
// giving the line back never drops the caller: DTR stays up (dropping it
// makes the modem hang up), and on a device we opened ourselves HUPCL stays
// off, because our close may be the last one and would then hang up. For
// standard I/O the host keeps its own descriptors open, so its HUPCL is
// restored as it was.
void TtyLine::Restore(const Saved& s) {
  termios t = s.tio;
  if (owned_) t.c_cflag &= ~HUPCL;
  tcsetattr(s.fd, TCSANOW, &t);
  if (s.haveModem && !(s.modem & TIOCM_RTS)) {
    int rts = TIOCM_RTS;
    ioctl(s.fd, TIOCMBIC, &rts);
  }
}

void TtyLine::Close() {
  if (!open_) return;
  for (const Saved& s : saved_) Restore(s);
  saved_.clear();
  if (owned_) {
    deviceFd_.Reset();
  } else {
    // Reverse order: when 0 and 1 share one open file, the flags saved
    // first are the host's.
    fcntl(writeFd_, F_SETFL, writeFlags_);
    fcntl(readFd_, F_SETFL, readFlags_);
  }
  open_ = false;
  owned_ = false;
  readFd_ = writeFd_ = -1;
}

// Reads what has arrived into the buffer once it is empty; notes the end
// of input (EOF, EIO on a pseudo-terminal whose other side closed).
void TtyLine::Fill() {
  if (head_ < in_.size() || !open_) return;
  in_.clear();
  head_ = 0;
  pollfd p{readFd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0 || !(p.revents & (POLLIN | POLLHUP | POLLERR))) return;
  char buf[4096];
  ssize_t n = read(readFd_, buf, sizeof buf);
  if (n > 0) {
    in_.assign(buf, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    eof_ = true;
  }
}

// A hang-up seen by poll(): on the read side it counts once the bytes
// still waiting have been read.
bool TtyLine::PollHangup() {
  constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;
  pollfd p[2] = {{readFd_, POLLIN, 0}, {writeFd_, 0, 0}};
  int count = writeFd_ != readFd_ ? 2 : 1;
  if (poll(p, count, 0) <= 0) return false;
  if (count == 2 && (p[1].revents & kGone)) broken_ = true;
  if ((p[0].revents & kGone) && head_ >= in_.size()) Fill();
  return broken_ || eof_;
}

// DCD off on a device that reports modem lines.
bool TtyLine::DcdOff() {
  for (const Saved& s : saved_) {
    int bits = 0;
    if (s.fd == readFd_ && s.haveModem && ioctl(s.fd, TIOCMGET, &bits) == 0) {
      return !(bits & TIOCM_CAR);
    }
  }
  return false;
}

bool TtyLine::Lost() { return KnownLost() || PollHangup(); }

// What is known without asking the line: a write to a line that hung up
// fails by itself (EIO, EPIPE), so sending needs no poll before each write.
bool TtyLine::KnownLost() {
  if (!open_) return true;
  return HangupReceived() || eof_ || broken_ || DcdOff();
}

bool TtyLine::CarrierLost() { return Lost(); }

bool TtyLine::CharReady() {
  if (!open_) return false;
  if (Lost()) {
    carrierEvent = true;
    return false;
  }
  Fill();
  return head_ < in_.size();
}

int TtyLine::ReadChar() {
  Fill();
  if (head_ >= in_.size()) return 0;
  return static_cast<unsigned char>(in_[head_++]);
}

void TtyLine::Flush() {
  in_.clear();
  head_ = 0;
  if (!open_) return;
  if (isatty(readFd_)) tcflush(readFd_, TCIFLUSH);
  // Pipes keep their bytes through tcflush: read what is there and drop it.
  for (int i = 0; i < 64; ++i) {
    Fill();
    if (in_.empty()) break;
    in_.clear();
    head_ = 0;
  }
}

// Writes in order. While flow control holds output back it waits in short
// slices and keeps looking for a hang-up; it gives up when the carrier
// goes, the output has not moved for the stall limit, or the door is asked
// to end.
bool TtyLine::Send(std::string_view bytes) {
  if (!open_) return false;
  int64_t moved = MonotonicMillis();
  while (!bytes.empty()) {
    if (KnownLost()) {
      carrierEvent = true;
      return false;
    }
    ssize_t n = write(writeFd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      moved = lastSentMs_ = MonotonicMillis();
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      broken_ = true;  // EIO, EPIPE: the other side is gone
      continue;
    }
    // Held back while the door is asked to end: the rest is dropped, so
    // that the way out need not wait for a caller who stopped reading.
    if (TerminateReceived()) return false;
    int64_t left = stallLimitMs_ - (MonotonicMillis() - moved);
    if (left <= 0) {
      broken_ = true;
      continue;
    }
    pollfd p{writeFd_, POLLOUT, 0};
    poll(&p, 1, static_cast<int>(std::min<int64_t>(left, kSliceMs)));
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) broken_ = true;
  }
  return true;
}

void TtyLine::Linger() {
  if (!open_ || kind_ == LineKind::kSerialDevice) return;
  bool socket = IsSocket(writeFd_);
  int64_t end = socket ? MonotonicMillis() + kSocketLingerMs : lastSentMs_ + kTerminalLingerMs;
  while (!Lost() && !TerminateReceived() && !(socket && QueuedOut(writeFd_) == 0)) {
    int64_t left = end - MonotonicMillis();
    if (left <= 0) return;
    // Woken by a hang-up on either side of the line or by a signal.
    pollfd p[3] = {{readFd_, 0, 0}, {writeFd_, 0, 0}, {SignalWakeFd(), POLLIN, 0}};
    poll(p, p[2].fd >= 0 ? 3 : 2,
         static_cast<int>(socket ? std::min<int64_t>(left, kQueueLookMs) : left));
  }
}

}  // namespace platform
