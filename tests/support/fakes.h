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

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "platform/line_factory.h"
#include "platform/pc_keys.h"
#include "platform/screen.h"
#include "platform/shell.h"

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
  // Jumps to the earliest of now + ms and the next scheduled input on fds.
  void Wait(int64_t ms, std::initializer_list<int> fds) override;

  void Advance(int64_t ms) { ms_ += ms; }
  void Set(int hour, int minute, int second);  // same day, later or not
  void AddSource(Source* src) { sources_.push_back(src); }
  int64_t waits = 0;  // number of Wait calls

 private:
  int64_t ms_ = 0;
  int64_t baseSeconds_;  // seconds since midnight at ms 0
  platform::DateTime start_;
  std::vector<Source*> sources_;
  int64_t idleWaits_ = 0;
};

class FakeLine : public platform::Line, public Source {
 public:
  explicit FakeLine(FakeClock& clock) : clock_(clock) { clock.AddSource(this); }
  bool Open() override;
  void Close() override {
    open_ = false;
    ++closes;
  }
  bool IsOpen() const override { return open_; }
  void Flush() override;
  bool CharReady() override;
  int ReadChar() override;
  bool Send(std::string_view bytes) override;
  bool CarrierLost() override { return HungUp(); }
  int Fd() const override { return 1001; }
  platform::LineKind Kind() const override { return kind; }
  bool SetUtf8(bool on) override {
    utf8 = on;
    return true;
  }
  int64_t NextAt() const override;

  // The caller types bytes at a moment of the timeline (ms), or now.
  void TypeAt(int64_t ms, std::string bytes);
  void Type(std::string bytes) { TypeAt(clock_.Millis(), std::move(bytes)); }
  void HangUpAt(int64_t ms) { hangUpAt_ = ms; }
  bool HungUp() const { return clock_.Millis() >= hangUpAt_; }

  std::string sent;   // everything the door sent
  bool utf8 = false;  // the door turned UTF-8 translation on
  int opens = 0, closes = 0;
  bool openFails = false;
  platform::LineKind kind = platform::LineKind::kSerialDevice;
  // Called after each Send with the bytes sent (e.g. to answer a probe).
  std::function<void(std::string_view)> onSend;

 private:
  FakeClock& clock_;
  struct Pending {
    int64_t at;
    std::string bytes;
  };
  std::deque<Pending> queue_;
  std::string ready_;
  bool open_ = false;
  int64_t hangUpAt_ = INT64_MAX;
  void Collect();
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
  std::string ReadKey() override;
  int Fd() const override { return 1002; }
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
