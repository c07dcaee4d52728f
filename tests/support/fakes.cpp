#include "support/fakes.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <stdexcept>

#include "platform/base/errors.h"

namespace fakes {

FakeClock::FakeClock(platform::DateTime start) : start_(start) {
  baseSeconds_ = start.hour * 3600 + start.minute * 60 + start.second;
}

platform::DateTime FakeClock::Now() {
  int64_t total = baseSeconds_ + ms_ / 1000;
  platform::DateTime t = start_;
  int64_t days = total / 86400;
  int64_t sec = total % 86400;
  t.day += static_cast<int>(days);  // tests never cross a month end
  t.hour = static_cast<int>(sec / 3600);
  t.minute = static_cast<int>(sec / 60 % 60);
  t.second = static_cast<int>(sec % 60);
  t.millisecond = static_cast<int>(ms_ % 1000);
  return t;
}

void FakeClock::Set(int hour, int minute, int second) {
  int64_t now = baseSeconds_ + ms_ / 1000;
  int64_t day = now / 86400;
  int64_t target = day * 86400 + hour * 3600 + minute * 60 + second;
  if (target < now) target += 86400;
  ms_ = (target - baseSeconds_) * 1000;
}

void FakeClock::WaitOn(platform::Duration time, platform::WatchSet& watches) {
  int64_t ms = time.count();
  ++waits;
  if (trace) trace("wait");
  if (ms < 0) ms = 0;
  int64_t until = ms > INT64_MAX - ms_ ? INT64_MAX : ms_ + ms;
  auto watched = [&](const Source* src) {
    for (const platform::Watch& w : watches) {
      if (w.fd == src->Fd()) return true;
    }
    return false;
  };
  for (Source* src : sources_) {
    if (!watched(src)) continue;
    int64_t at = src->NextAt();
    if (at < until) until = at < ms_ ? ms_ : at;
  }
  if (raiseAt_ < until) until = std::max(raiseAt_, ms_);
  if (until == INT64_MAX) throw std::logic_error("door waits forever: nothing can wake it");
  // A wait that returns at once over and over would be a spin in real life.
  idleWaits_ = (until == ms_) ? idleWaits_ + 1 : 0;
  if (idleWaits_ > 100000) throw std::logic_error("door spins: waits without time passing");
  ms_ = until;
  if (trace) trace("woke");
  if (ms_ >= raiseAt_) {
    raiseAt_ = INT64_MAX;
    raise(signal_);
  }
  for (platform::Watch& w : watches) {
    w.revents = 0;
    for (Source* src : sources_) {
      if (src->Fd() == w.fd && src->NextAt() <= ms_) w.revents = POLLIN;
    }
  }
}

bool FakeLine::Open() {
  ++opens;
  Note("open");
  if (openFails) return false;
  open_ = true;
  stalled_ = false;
  queued_.clear();
  return true;
}

void FakeLine::Close() {
  Note("close");
  open_ = false;
  ++closes;
}

void FakeLine::Collect() {
  while (!queue_.empty() && queue_.front().at <= clock_.Millis()) {
    ready_ += queue_.front().bytes;
    queue_.pop_front();
  }
}

void FakeLine::Flush() {
  Collect();
  ready_.clear();
}

bool FakeLine::CarrierLost() {
  Note("carrier");
  return HungUp() || stalled_;
}

size_t FakeLine::Waiting() {
  Note("read");
  if (HungUp()) return 0;
  Collect();
  return ready_.size();
}

platform::LineResult FakeLine::Read(std::span<char> buffer) {
  if (HungUp() || stalled_) return {0, platform::LineStatus::kLost};
  Collect();
  size_t n = std::min(buffer.size(), ready_.size());
  std::copy_n(ready_.data(), n, buffer.data());
  ready_.erase(0, n);
  return {n, platform::LineStatus::kOk};
}

void FakeLine::Deliver(std::string_view bytes) {
  sent.append(bytes);
  movedAt_ = clock_.Millis();
  if (onSend) onSend(bytes);
}

platform::LineResult FakeLine::Write(std::string_view bytes) {
  if (HungUp() || stalled_) return {0, platform::LineStatus::kLost};
  if (!Held() && queued_.empty()) {
    Deliver(bytes);
    return {bytes.size(), platform::LineStatus::kOk};
  }
  if (queued_.empty()) movedAt_ = clock_.Millis();
  size_t n = std::min(bytes.size(), queueMax - std::min(queueMax, queued_.size()));
  queued_.append(bytes.substr(0, n));
  return {n, n < bytes.size() ? platform::LineStatus::kFull : platform::LineStatus::kOk};
}

void FakeLine::Watches(platform::WatchSet& set) { set.Add(Fd(), POLLIN); }

void FakeLine::Service(const platform::WatchSet&) {
  Collect();
  if (queued_.empty() || HungUp()) return;
  if (!Held()) {
    std::string out;
    out.swap(queued_);
    Deliver(out);
  } else if (clock_.Millis() - movedAt_ >= stallLimitMs) {
    stalled_ = true;
  }
}

platform::TimePoint FakeLine::NextCheck() const {
  if (queued_.empty() || stalled_) return platform::kEndOfTime;
  return platform::TimePoint{platform::Duration{movedAt_ + stallLimitMs}};
}

// Bytes wake a wait until the loop has read them in (Service), as a real
// line's do; a hung-up line wakes it at once, as a real one reports POLLHUP.
int64_t FakeLine::NextAt() const {
  if (HungUp()) return clock_.Millis();
  int64_t at = hangUpAt_;
  if (!queue_.empty() && queue_.front().at < at) at = queue_.front().at;
  if (!queued_.empty() && holdUntil_ < at) at = holdUntil_;  // XON
  return at;
}

void FakeLine::TypeAt(int64_t ms, std::string bytes) {
  // Keep the queue in time order.
  auto it = queue_.begin();
  while (it != queue_.end() && it->at <= ms) ++it;
  queue_.insert(it, Pending{ms, std::move(bytes)});
}

std::string FakeKeyboard::ReadKey() {
  if (trace) trace("keys");
  if (queue_.empty() || queue_.front().at > clock_.Millis()) return {};
  std::string k = queue_.front().key;
  queue_.pop_front();
  return k;
}

// A key wakes a wait once, as a real keyboard's bytes do until the loop has
// read them in.
int64_t FakeKeyboard::NextAt() const {
  for (const Pending& p : queue_) {
    if (p.at > readIn_) return p.at;
  }
  return INT64_MAX;
}

void FakeKeyboard::PressAt(int64_t ms, std::string key) {
  auto it = queue_.begin();
  while (it != queue_.end() && it->at <= ms) ++it;
  queue_.insert(it, Pending{ms, std::move(key)});
}

void FakeKeyboard::TypeText(const std::string& text) {
  for (char c : text) Press(std::string(1, c));
}

}  // namespace fakes
