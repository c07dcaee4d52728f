// The one way the session waits for input: blocked in the clock's wait on
// the line and the keyboard, never spinning, waking at least when the
// clock's second changes so that the watchdogs keep their pace.
#include <algorithm>
#include <cstdint>

#include "lintel/lintel.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "terminal/helpers.h"

namespace lintel {
namespace {

// While the moment of the change is not known the clock is looked at this
// often; a change seen within this time of the look before is taken as
// the moment.
constexpr int64_t kProbeMs = 100;

int32_t ClockSecond(platform::Clock& clock) {
  platform::DateTime t = clock.Now();
  return ((t.day * 24 + t.hour) * 60 + t.minute) * 60 + t.second;
}

// Milliseconds from now until the clock's second next changes. The clock
// tells only whole seconds, so the moment of a change is learnt by
// watching; a wait planned for a change that then has not happened (the
// wall clock was set or drifted) starts the learning again.
int64_t MsToNextSecond(Session& s, int64_t now) {
  Session::SecondWatch& w = s.Seconds;
  int32_t second = ClockSecond(*s.dev.clock);
  if (second != w.second) {
    if (w.edgeMs < 0 && w.second != -1 && now - w.sampleMs <= kProbeMs) w.edgeMs = now;
    w.second = second;
  } else if (w.edgeMs >= 0 && w.wakeMs >= 0 && now >= w.wakeMs && second == w.wakeSecond) {
    w.edgeMs = -1;
  }
  w.sampleMs = now;
  if (w.edgeMs < 0) {
    w.wakeMs = -1;
    return kProbeMs;
  }
  w.wakeMs = w.edgeMs + ((now - w.edgeMs) / 1000 + 1) * 1000;
  w.wakeSecond = second;
  return w.wakeMs - now;
}

}  // namespace

void WaitForInput(Session& s, int64_t deadlineMs) {
  platform::Clock& clock = *s.dev.clock;
  int64_t now = clock.Millis();
  int64_t ms = MsToNextSecond(s, now);
  if (deadlineMs < now + ms) ms = std::max<int64_t>(0, deadlineMs - now);
  platform::Keyboard* kb = s.dev.keyboard;
  if (kb && kb->PendingMs() >= 0) ms = std::min<int64_t>(ms, kb->PendingMs());

  platform::Line* line = s.dev.line;
  int lineFd = (s.LocalMode == 0 && line && line->IsOpen()) ? line->Fd() : -1;
  int kbFd = kb ? kb->Fd() : -1;
  terminal::LocalPresent(s);
  clock.Wait(ms, {lineFd, kbFd});
}

}  // namespace lintel
