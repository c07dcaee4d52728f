// Test doubles for the machine: a fake clock that jumps instead of
// sleeping, a scripted caller line (with hang-up) and a scripted keyboard.
// Input is scheduled on the fake clock's timeline, so a test can replay a
// whole visit of many minutes in microseconds.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/console/shell.h"
#include "platform/lines/line_factory.h"
#include "platform/loop/clock.h"
#include "platform/loop/keyboard.h"
#include "platform/loop/line.h"
#include "platform/loop/pc_keys.h"
#include "screen/screen.h"

namespace fakes {

class FakeClock;

// Something whose input the fake clock waits for.
struct Source {
  virtual ~Source() = default;
  virtual int Fd() const = 0;
  virtual int64_t NextAt() const = 0;  // INT64_MAX when nothing is scheduled
};

class FakeClock : public platform::Clock {
 public:
  // Starts at the given local date and time.
  explicit FakeClock(platform::DateTime start = {2026, 12, 20, 10, 0, 0});
  platform::DateTime Now() override;
  int64_t Millis() override { return ms_; }
  // Jumps to the earliest of now + ms and the next scheduled input on the
  // watched descriptors, and marks those that have input then.
  void WaitOn(platform::Duration time, platform::WatchSet& watches) override;

  void Advance(int64_t ms) { ms_ += ms; }
  void Set(int hour, int minute, int second);  // same day, later or not
  void AddSource(Source* src) { sources_.push_back(src); }
  // A signal comes at the moment ms: it ends the wait it falls in, as a
  // real one does.
  void RaiseAt(int64_t ms, int sig) {
    raiseAt_ = ms;
    signal_ = sig;
  }
  int64_t waits = 0;  // number of waits
  // Called with "wait" as each wait begins and "woke" as it ends (a test's
  // record of what ran when).
  std::function<void(const char*)> trace;

 private:
  int64_t ms_ = 0;
  int64_t baseSeconds_;  // seconds since midnight at ms 0
  platform::DateTime start_;
  std::vector<Source*> sources_;
  int64_t idleWaits_ = 0;
  int64_t raiseAt_ = INT64_MAX;
  int signal_ = 0;
};

class FakeLine : public platform::Line, public Source {
 public:
  explicit FakeLine(FakeClock& clock) : clock_(clock) { clock.AddSource(this); }
  bool Open() override;
  void Close() override;
  bool IsOpen() const override { return open_; }
  void Flush() override;
  platform::LineResult Read(std::span<char> buffer) override;
  size_t Waiting() override;
  platform::LineResult Write(std::string_view bytes) override;
  size_t Queued() const override { return queued_.size(); }
  void DropQueued() override { queued_.clear(); }
  bool CarrierLost() override;
  int Fd() const override { return 1001; }
  void Watches(platform::WatchSet& set) override;
  void Service(const platform::WatchSet& found) override;
  platform::TimePoint NextCheck() const override;
  platform::LineKind Kind() const override { return kind; }
  bool SetUtf8(bool on) override {
    utf8 = on;
    return true;
  }
  size_t DroppedCharacters() const override { return dropped; }
  int64_t NextAt() const override;

  // The caller types bytes at a moment of the timeline (ms), or now.
  void TypeAt(int64_t ms, std::string bytes);
  void Type(std::string bytes) { TypeAt(clock_.Millis(), std::move(bytes)); }
  void HangUpAt(int64_t ms) { hangUpAt_ = ms; }
  bool HungUp() const { return clock_.Millis() >= hangUpAt_; }
  // The caller holds output back (XOFF) until the moment untilMs (XON):
  // meanwhile bytes queue, up to queueMax.
  void HoldUntil(int64_t untilMs) { holdUntil_ = untilMs; }

  std::string sent;    // everything that reached the caller
  bool utf8 = false;   // the door turned UTF-8 translation on
  size_t dropped = 0;  // characters the translation dropped
  int opens = 0, closes = 0;
  bool openFails = false;
  platform::LineKind kind = platform::LineKind::kSerialDevice;
  size_t queueMax = 65536;
  int64_t stallLimitMs = 60000;
  // Called after bytes reach the caller, with those bytes (e.g. to answer
  // a probe).
  std::function<void(std::string_view)> onSend;
  // Called with "open", "close", "carrier" (a carrier check) and "read" (a
  // look for received bytes): a test's record of what ran when.
  std::function<void(const char*)> trace;

 private:
  FakeClock& clock_;
  struct Pending {
    int64_t at;
    std::string bytes;
  };
  std::deque<Pending> queue_;
  std::string ready_;
  std::string queued_;  // held back by the caller
  bool open_ = false;
  bool stalled_ = false;
  int64_t hangUpAt_ = INT64_MAX;
  int64_t holdUntil_ = 0;
  int64_t movedAt_ = 0;
  void Collect();
  bool Held() const { return clock_.Millis() < holdUntil_; }
  void Deliver(std::string_view bytes);
  void Note(const char* what) {
    if (trace) trace(what);
  }
};

// Hands start-up a prepared line and notes each place it was asked for.
struct FakeLineFactory : platform::LineFactory {
  platform::Line* line = nullptr;
  std::vector<platform::LinePlace> asked;
  platform::Line* Build(const platform::LinePlace& place) override {
    asked.push_back(place);
    return line;
  }
};

class FakeKeyboard : public platform::Keyboard, public Source {
 public:
  explicit FakeKeyboard(FakeClock& clock) : clock_(clock) { clock.AddSource(this); }
  // Keys come in when their moment has come; trace gets "keys" at each look.
  std::string ReadKey() override;
  std::function<void(const char*)> trace;
  int Fd() const override { return 1002; }
  bool TypesLetters() const override { return letters; }
  bool letters = false;  // keys above 127 are letters, as a UTF-8 terminal's
  int64_t NextAt() const override;

  // A key in PC form ("a", "\r", or "\0" + scan code) at a moment, or now.
  void PressAt(int64_t ms, std::string key);
  void Press(std::string key) { PressAt(clock_.Millis(), std::move(key)); }
  // Each byte of text as its own key, now.
  void TypeText(const std::string& text);

 private:
  FakeClock& clock_;
  struct Pending {
    int64_t at;
    std::string key;
  };
  std::deque<Pending> queue_;
  int64_t readIn_ = -1;  // keys up to this moment are read in: no longer wake a wait
  void Service(const platform::WatchSet&) override { readIn_ = clock_.Millis(); }
};

class FakeShell : public platform::Shell {
 public:
  void Run() override {
    ++runs;
    if (during) during();
  }
  int runs = 0;
  std::function<void()> during;
};

}  // namespace fakes
