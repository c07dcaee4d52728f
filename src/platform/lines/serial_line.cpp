// The caller's line over a Linux terminal device, standard I/O or a
// descriptor the host left open.
#include "platform/lines/serial_line.h"

#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/loop/clock.h"
#include "platform/loop/loop.h"
#include "platform/loop/signals.h"

namespace platform {
namespace {

constexpr size_t kReadChunk = 4096;   // bytes read from the device at once
constexpr size_t kInputMax = 65536;   // received bytes kept for the door
constexpr size_t kQueueMax = 262144;  // bytes queued for a caller who is slow
constexpr size_t kGatherMax = 65536;  // bytes gathered before they go unasked
constexpr Duration kModemCheck{500};  // how often DCD is looked at while waiting

// How long the door's last bytes are given before it leaves: a socket up
// to kSocketLinger for its send queue to empty, looked at every
// kQueueLook; any other line kTerminalLinger after the last byte, time
// enough for a host's relay that reads one byte a turn.
constexpr Duration kSocketLinger{2000};
constexpr Duration kTerminalLinger{300};
constexpr Duration kQueueLook{10};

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

std::unique_ptr<TtyLine> TtyLine::OverDevice(std::string path, Handshake handshake) {
  // Taken for a pseudo-terminal until the open finds modem lines.
  return std::unique_ptr<TtyLine>(
      new TtyLine(std::move(path), handshake, LineKind::kPseudoTerminal));
}

std::unique_ptr<TtyLine> TtyLine::OverStdio(Handshake handshake) {
  return std::unique_ptr<TtyLine>(new TtyLine({}, handshake, LineKind::kStdio));
}

std::unique_ptr<TtyLine> TtyLine::OverDescriptor(int fd, Handshake handshake) {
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
  eof_ = broken_ = blocked_ = false;
  in_.clear();
  head_ = 0;
  DropQueued();
  SetNoDelay(1);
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
  if (UsesXonXoff(handshake_)) {
    // The kernel acts on XON/XOFF from the caller and never passes them on.
    t.c_iflag |= IXON | IXOFF;
    t.c_cc[VSTART] = 0x11;
    t.c_cc[VSTOP] = 0x13;
  }
  termios plain = t;
  if (UsesRtsCts(handshake_)) t.c_cflag |= CRTSCTS;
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
  DropQueued();
  SetNoDelay(noDelay_);
  noDelay_ = -1;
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

// A screen goes out as one write, and a TCP socket sends it at once rather
// than holding its tail until the caller acknowledges the head (most hosts
// hand the socket over with Nagle's delay on). Close puts back what the
// host had (on = the value saved; -1: nothing to put back).
void TtyLine::SetNoDelay(int on) {
  if (on < 0 || (kind_ != LineKind::kSocket && kind_ != LineKind::kStdio) || !IsSocket(writeFd_)) {
    return;
  }
  if (on == 1 && noDelay_ < 0) {
    int was = 0;
    socklen_t size = sizeof was;
    if (getsockopt(writeFd_, IPPROTO_TCP, TCP_NODELAY, &was, &size) != 0) return;
    noDelay_ = was;
  }
  setsockopt(writeFd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// Reads once what has arrived, as much as the buffer has room for, once a
// wait found the descriptor readable; notes the end of input (EOF, EIO on a
// pseudo-terminal whose other side closed). A raw terminal reads 0 bytes
// when none wait, so a read that is not known ready proves nothing.
void TtyLine::Fill() {
  in_.erase(0, head_);
  head_ = 0;
  size_t room = kInputMax - Waiting();
  if (!open_ || eof_ || room == 0) return;
  char buf[kReadChunk];
  ssize_t n = read(readFd_, buf, std::min(sizeof buf, room));
  if (n > 0) {
    in_.append(buf, static_cast<size_t>(n));
  } else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
    eof_ = true;
  }
}

bool TtyLine::HasModem() const {
  for (const Saved& s : saved_) {
    if (s.fd == readFd_ && s.haveModem) return true;
  }
  return false;
}

// DCD off on a device that reports modem lines.
bool TtyLine::DcdOff() {
  int bits = 0;
  if (!HasModem() || ioctl(readFd_, TIOCMGET, &bits) != 0) return false;
  return !(bits & TIOCM_CAR);
}

// What is known without waiting: a hang-up comes in through the loop's
// wait (Service), a write to a line that hung up fails by itself.
bool TtyLine::KnownLost() {
  if (!open_) return true;
  return HangupReceived() || eof_ || broken_ || DcdOff();
}

bool TtyLine::CarrierLost() { return KnownLost(); }

LineResult TtyLine::Read(std::span<char> buffer) {
  size_t n = std::min(buffer.size(), Waiting());
  std::copy_n(in_.data() + head_, n, buffer.data());
  head_ += n;
  if (n == 0 && KnownLost()) return {0, LineStatus::kLost};
  return {n, LineStatus::kOk};
}

void TtyLine::Flush() {
  in_.clear();
  head_ = 0;
  if (!open_) return;
  if (isatty(readFd_)) tcflush(readFd_, TCIFLUSH);
  // Pipes keep their bytes through tcflush: turns of the loop that end at
  // once read what is there, and it is dropped.
  SystemClock system;
  Clock& clock = clock_ ? *clock_ : system;
  for (int i = 0; i < 64 && !eof_; ++i) {
    Turn(clock, this, nullptr, {clock.Time(), "flush"});
    if (in_.empty()) break;
    in_.clear();
    head_ = 0;
  }
}

// One write of what the descriptor takes now; a failure other than a full
// descriptor means the other side is gone (EIO, EPIPE).
size_t TtyLine::WriteNow(std::string_view bytes) {
  for (;;) {
    ssize_t n = write(writeFd_, bytes.data(), bytes.size());
    if (n > 0) {
      moved_ = Now();
      lastSent_ = moved_;
      return static_cast<size_t>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) broken_ = true;
    return 0;
  }
}

// Gathered until the door waits (Push) or a screen's worth is held; a piece
// that large with nothing before it is written straight away, uncopied.
// Whatever the descriptor takes makes room for more; what does not fit the
// bounded queue is left for a later Write.
LineResult TtyLine::Write(std::string_view bytes) {
  if (KnownLost()) return {0, LineStatus::kLost};
  size_t taken = 0;
  if (Queued() == 0) {
    outHead_ = 0;
    out_.clear();
    moved_ = Now();  // the queue begins
    if (bytes.size() >= kGatherMax && !blocked_) {
      taken = WriteNow(bytes);
      blocked_ = taken < bytes.size();
    }
  }
  while (taken < bytes.size() && !broken_) {
    size_t more = std::min(bytes.size() - taken, kQueueMax - Queued());
    out_.append(bytes.substr(taken, more));
    taken += more;
    if (Queued() < kGatherMax || blocked_) break;
    WriteQueued();
  }
  if (broken_) return {taken, LineStatus::kLost};
  return {taken, taken < bytes.size() ? LineStatus::kFull : LineStatus::kOk};
}

void TtyLine::Push() {
  if (open_ && !blocked_) WriteQueued();
}

void TtyLine::WriteQueued() {
  if (Queued() == 0) return;
  outHead_ += WriteNow(std::string_view(out_).substr(outHead_));
  blocked_ = outHead_ < out_.size();
  if (outHead_ == out_.size()) {
    out_.clear();
    outHead_ = 0;
  } else if (outHead_ >= kQueueMax / 2) {
    out_.erase(0, outHead_);
    outHead_ = 0;
  }
}

void TtyLine::DropQueued() {
  out_.clear();
  outHead_ = 0;
}

// Reading while the buffer has room, writing while bytes are queued; a
// line known lost is not watched. A hang-up shows unasked.
void TtyLine::Watches(WatchSet& set) {
  if (!open_ || eof_ || broken_) return;
  set.Add(readFd_, Waiting() < kInputMax ? POLLIN : 0);
  if (Queued() > 0 || writeFd_ != readFd_) set.Add(writeFd_, Queued() > 0 ? POLLOUT : 0);
}

void TtyLine::Service(const WatchSet& found) {
  if (!open_) return;
  constexpr short kGone = POLLHUP | POLLERR | POLLNVAL;
  short in = found.Found(readFd_);
  if (in & (POLLIN | kGone)) {
    Fill();
    // A hang-up with no room to read what is left: the caller is gone all
    // the same.
    if ((in & kGone) && Waiting() >= kInputMax) eof_ = true;
  }
  short out = writeFd_ == readFd_ ? in : found.Found(writeFd_);
  if (writeFd_ != readFd_ && (out & kGone)) broken_ = true;
  if (out & POLLOUT) {
    blocked_ = false;
    WriteQueued();
  }
  if (Queued() > 0 && !broken_ && Now() - moved_ >= stallLimit_) broken_ = true;
}

// The stall limit while bytes are queued; a modem line's DCD twice a
// second, since its drop wakes no wait.
TimePoint TtyLine::NextCheck() const {
  if (!open_ || eof_ || broken_) return kEndOfTime;
  TimePoint at = Queued() > 0 ? moved_ + stallLimit_ : kEndOfTime;
  if (HasModem()) at = std::min(at, Now() + kModemCheck);
  return at;
}

// Turns of the loop until the deadline, each also ended by a hang-up on
// either side of the line or by a signal; a socket's send queue is looked
// at every kQueueLook.
void TtyLine::Linger() {
  Push();
  if (!open_ || kind_ == LineKind::kSerialDevice) return;
  SystemClock system;
  Clock& clock = clock_ ? *clock_ : system;
  bool socket = IsSocket(writeFd_);
  const Timer linger{socket ? clock.Time() + kSocketLinger : lastSent_ + kTerminalLinger, "linger"};
  while (!KnownLost() && !TerminateReceived() && !(socket && QueuedOut(writeFd_) == 0)) {
    if (linger.RunOut(clock.Time())) return;
    const Timer look{clock.Time() + kQueueLook, "send queue"};
    Turn(clock, this, nullptr, socket ? Earliest({linger, look}) : linger);
  }
}

}  // namespace platform
