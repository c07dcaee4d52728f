#include "support/fakes.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "platform/errors.h"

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

void FakeClock::Wait(int64_t ms, std::initializer_list<int> fds) {
  ++waits;
  if (ms < 0) ms = 0;
  int64_t until = ms_ + ms;
  for (Source* src : sources_) {
    bool watched = false;
    for (int fd : fds) watched = watched || fd == src->Fd();
    if (!watched) continue;
    int64_t at = src->NextAt();
    if (at < until) until = at < ms_ ? ms_ : at;
  }
  // A wait that returns at once over and over would be a spin in real life.
  idleWaits_ = (until == ms_) ? idleWaits_ + 1 : 0;
  if (idleWaits_ > 100000) throw std::logic_error("door spins: waits without time passing");
  ms_ = until;
}

bool FakeLine::Open() {
  ++opens;
  if (openFails) return false;
  open_ = true;
  return true;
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

bool FakeLine::CharReady() {
  if (HungUp()) {
    carrierEvent = true;
    return false;
  }
  Collect();
  return !ready_.empty();
}

int FakeLine::ReadChar() {
  if (!CharReady()) return 0;
  unsigned char c = static_cast<unsigned char>(ready_.front());
  ready_.erase(0, 1);
  return c;
}

bool FakeLine::Send(std::string_view bytes) {
  if (HungUp()) {
    carrierEvent = true;
    return false;
  }
  sent.append(bytes);
  if (onSend) onSend(bytes);
  return true;
}

int64_t FakeLine::NextAt() const {
  // A hung-up line is readable at once, as a real one reports POLLHUP.
  if (!ready_.empty() || HungUp()) return clock_.Millis();
  int64_t at = hangUpAt_;
  if (!queue_.empty() && queue_.front().at < at) at = queue_.front().at;
  return at;
}

void FakeLine::TypeAt(int64_t ms, std::string bytes) {
  // Keep the queue in time order.
  auto it = queue_.begin();
  while (it != queue_.end() && it->at <= ms) ++it;
  queue_.insert(it, Pending{ms, std::move(bytes)});
}

std::string FakeKeyboard::ReadKey() {
  if (queue_.empty() || queue_.front().at > clock_.Millis()) return {};
  std::string k = queue_.front().key;
  queue_.pop_front();
  return k;
}

int64_t FakeKeyboard::NextAt() const { return queue_.empty() ? INT64_MAX : queue_.front().at; }

void FakeKeyboard::PressAt(int64_t ms, std::string key) {
  auto it = queue_.begin();
  while (it != queue_.end() && it->at <= ms) ++it;
  queue_.insert(it, Pending{ms, std::move(key)});
}

void FakeKeyboard::TypeText(const std::string& text) {
  for (char c : text) Press(std::string(1, c));
}

}  // namespace fakes
