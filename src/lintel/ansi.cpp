// ANSI detection: a cursor-position request to the caller's terminal.
#include "lintel/lintel.h"
#include "terminal/helpers.h"
#include "terminal/serial.h"

namespace lintel {

// Sends a blank and ESC [6n, waits two seconds, and takes any "[" among the
// bytes received as the answer of an ANSI terminal (an echo counts too).
// Bytes after the buffer ran dry stay for GetInput.
void DetectAnsi(Session& s) {
  if (s.LocalMode == 1) {
    s.AnsiMode = -1;
    return;
  }
  // DOOR32.SYS told the caller's emulation: the host has asked already.
  if (s.Emulation >= 0) return;
  terminal::ComFlush(s);
  terminal::ComSendString(s, " ");
  terminal::ComSendString(s, s.EscChar + "[6n");
  terminal::Delay(s, 2);
  LeaveIfPending(s);  // the delay ends early on a hang-up or a signal
  while (terminal::ComCharReady(s)) {
    if (terminal::ComReadChar(s) == '[') {
      s.AnsiMode = -1;
      terminal::ComFlush(s);
      return;
    }
  }
}

}  // namespace lintel
