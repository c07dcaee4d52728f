// Pseudo-terminals the benchmark holds the master side of, and a reader that
// finds texts in what arrives on them.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace bench {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d);

// Bytes arriving on one descriptor, searched for texts across reads.
class Stream {
 public:
  explicit Stream(int fd = -1) : fd_(fd) {}

  // Reads until one of needles arrives; returns its index, or -1 when the
  // time runs out. *at is the time of the read that completed the match.
  int WaitForAny(const std::vector<std::string>& needles, double seconds,
                 Clock::time_point* at = nullptr);
  bool WaitFor(const std::string& needle, double seconds, Clock::time_point* at = nullptr);
  // Waits for any byte at all.
  bool WaitAny(double seconds, Clock::time_point* at = nullptr);
  // Reads until nothing arrives for quiet seconds, then forgets what came.
  bool WaitQuiet(double quiet, double seconds);
  // Drops what has been read and not matched yet.
  void Discard() { buf_.clear(); }
  // The last bytes received, escaped, for messages.
  std::string Recent() const;
  // Every byte read so far.
  size_t received() const { return received_; }

  // Reads and discards on all streams until seconds have passed.
  static void PumpAll(const std::vector<Stream*>& streams, double seconds);

 private:
  bool ReadOnce(int timeoutMs);

  int fd_;
  std::string buf_;     // received and not yet matched
  std::string recent_;  // the last bytes, for diagnostics
  Clock::time_point lastRead_{};
  size_t received_ = 0;
};

// A pseudo-terminal of 80 x 25; raw makes the slave pass bytes unchanged.
// Both descriptors are close-on-exec and closed with the object.
class Pty {
 public:
  explicit Pty(bool raw);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  void Send(std::string_view bytes);

  int master = -1;
  int slave = -1;
  std::string path;  // the slave's device name
  Stream in;         // what arrives on the master
};

}  // namespace bench
