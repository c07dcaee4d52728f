// The wall's error handler: failures of the wall's own file steps end the
// visit with a message for the sysop, never with the framework's banner.
#include "lintel/lintel.h"
#include "terminal/helpers.h"
#include "terminal/report.h"
#include "terminal/screen_ops.h"
#include "wall/wall.h"

namespace wall {

void WallError(Session& s, const platform::RunError& e) {
  // Headless under a host this is the only trace the failure leaves.
  std::string reason = platform::ErrorMessage(e.code);
  std::string more = platform::Circumstances(e);
  terminal::LogFailure(s, terminal::ErrorLogLine(s, e.code, 0),
                       more.empty() ? reason : reason + ": " + more);
  // Local screen only: the caller sees nothing until the screen clears.
  if (e.code == platform::ErrorCode::kInputPastEnd) {
    terminal::LocalColor(s, 12, 0);
    terminal::LocalPrint(s, "Error 62 :Input past end of file", true);
  }
  terminal::LocalColor(s, 15, 0);
  terminal::LocalPrint(s, "Press any key to exit", true);
  terminal::WaitLocalKey(s);
  lintel::LeaveIfPending(s);  // the key wait ends on a hang-up or a signal
  terminal::ClearScreen(s, 0);
  lintel::ExitDoor(s, "Y");
}

}  // namespace wall
