// The caller's line over a Linux descriptor: a serial device or
// pseudo-terminal the door opens, or one the host left open for it (the
// door's own standard input and output, or a descriptor such as a socket
// that DOOR32.SYS names).
#pragma once

#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/loop/fd.h"
#include "platform/loop/line.h"

namespace platform {

class TtyLine : public Line {
 public:
  static std::unique_ptr<TtyLine> OverDevice(std::string path, Handshake handshake);
  static std::unique_ptr<TtyLine> OverStdio(Handshake handshake);
  // A descriptor the host left open: a terminal device or a socket.
  static std::unique_ptr<TtyLine> OverDescriptor(int fd, Handshake handshake);
  TtyLine(const TtyLine&) = delete;
  TtyLine& operator=(const TtyLine&) = delete;
  ~TtyLine() override { Close(); }

  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  void Flush() override;
  LineResult Read(std::span<char> buffer) override;
  size_t Waiting() override { return in_.size() - head_; }
  LineResult Write(std::string_view bytes) override;
  size_t Queued() const override { return out_.size() - outHead_; }
  // Writes what is gathered, unless the descriptor took less than offered
  // last time: then the loop writes once it is writable again.
  void Push() override;
  void DropQueued() override;
  bool CarrierLost() override;
  // A socket until the kernel's send queue is empty, at most 2 s; a
  // pseudo-terminal or standard I/O, whose queue the kernel cannot tell,
  // until 300 ms after the last byte. A serial port's close drains it.
  void Linger() override;
  int Fd() const override { return readFd_; }
  void Watches(WatchSet& set) override;
  void Service(const WatchSet& found) override;
  TimePoint NextCheck() const override;
  // A device is a serial port when it reports modem lines.
  LineKind Kind() const override { return kind_; }

  // How long output may stay held back with the carrier present before the
  // line counts as lost (60 s), on which clock (the system's by default).
  void SetStallLimit(Duration limit) { stallLimit_ = limit; }
  void SetClock(Clock* clock) { clock_ = clock; }

 private:
  // What Open changed on one terminal, to put back at Close.
  struct Saved {
    int fd;
    termios tio;
    int modem;       // TIOCMGET bits at open
    bool haveModem;  // the device reports modem lines (a real serial port)
  };

  TtyLine(std::string device, Handshake handshake, LineKind kind)
      : device_(std::move(device)), handshake_(handshake), kind_(kind) {}
  bool Inherited() const { return kind_ == LineKind::kStdio || hostFd_ >= 0; }
  bool OpenInherited();
  bool OpenDevice();
  bool TakeOver(int fd);
  void Restore(const Saved& saved);
  bool KnownLost();
  bool DcdOff();
  bool HasModem() const;
  void Fill();
  size_t WriteNow(std::string_view bytes);
  void WriteQueued();
  void SetNoDelay(int on);
  TimePoint Now() const { return clock_ ? clock_->Time() : MonotonicNow(); }

  std::string device_;  // the path; empty for standard I/O
  int hostFd_ = -1;     // a descriptor the host left open, else -1
  Handshake handshake_;
  LineKind kind_;
  bool open_ = false;
  bool owned_ = false;  // we opened the device and close it
  OwnedFd deviceFd_;
  int readFd_ = -1;
  int writeFd_ = -1;
  int readFlags_ = -1;  // fcntl flags of inherited fds before Open
  int writeFlags_ = -1;
  bool eof_ = false;      // the read side ended (hang-up, EIO, end of input)
  TimePoint lastSent_{};  // the clock's time of the last byte written
  bool broken_ = false;   // the write side failed or stalled past the limit
  Duration stallLimit_ = std::chrono::minutes{1};
  Clock* clock_ = nullptr;
  std::vector<Saved> saved_;
  std::string in_;  // received bytes not yet read
  size_t head_ = 0;
  std::string out_;  // bytes taken and not written yet
  size_t outHead_ = 0;
  TimePoint moved_{};     // when output last moved, or the queue began
  bool blocked_ = false;  // the last write was short: wait until writable
  int noDelay_ = -1;      // TCP_NODELAY of a socket before Open, else -1
};

}  // namespace platform
