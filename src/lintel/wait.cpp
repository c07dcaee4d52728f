// The one way the session waits for input: blocked in the clock's wait on
// the line and the keyboard, never spinning, waking at least when the
// clock's second changes so that the watchdogs keep their pace.
#include <algorithm>
#include <cstdint>

#include "lintel/lintel.h"
#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/line.h"
#include "session/switches.h"
#include "terminal/helpers.h"

namespace lintel {
namespace {

// Milliseconds until the clock's second next changes, a moment after it so
// that the wake sees the new second.
int64_t MsToNextSecond(Session& s) { return 1000 - s.dev.clock->Now().millisecond + 1; }

}  // namespace

void WaitForInput(Session& s, int64_t deadlineMs) {
  platform::Clock& clock = *s.dev.clock;
  int64_t now = clock.Millis();
  int64_t ms = MsToNextSecond(s);
  if (deadlineMs < now + ms) ms = std::max<int64_t>(0, deadlineMs - now);
  platform::Keyboard* kb = s.dev.keyboard;
  if (kb && kb->PendingMs() >= 0) ms = std::min<int64_t>(ms, kb->PendingMs());

  platform::Line* line = s.dev.line;
  int lineFd = (!session::IsLocal(s) && line && line->IsOpen()) ? line->Fd() : -1;
  int kbFd = kb ? kb->Fd() : -1;
  terminal::LocalPresent(s);
  clock.Wait(ms, {lineFd, kbFd});
}

}  // namespace lintel
