// The session clock's time of day and date as texts.
#include "session/clock_text.h"

#include <cstdio>

#include "platform/loop/clock.h"

namespace session {
namespace {

std::string TwoDigits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d", n);
  return buf;
}

}  // namespace

std::string ClockText(Session& s) {
  platform::DateTime t = s.dev.clock->Now();
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

std::string DateText(Session& s) {
  platform::DateTime t = s.dev.clock->Now();
  char year[16];
  std::snprintf(year, sizeof year, "%04d", t.year);
  return TwoDigits(t.month) + "-" + TwoDigits(t.day) + "-" + year;
}

int MinuteOfDay(Session& s) {
  platform::DateTime t = s.dev.clock->Now();
  return t.hour * 60 + t.minute;
}

}  // namespace session
