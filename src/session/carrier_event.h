// The carrier-loss event of a session: the one call that runs upward, from
// the serial operations of the terminal layer into the door framework that
// ends the visit. The line reports the loss (a read or write whose status
// is kLost); the terminal layer fires the event after the call that
// noticed it; start-up installs the handler. Neither layer includes the other for it.
#pragma once

#include <functional>

namespace session {

struct Session;

class CarrierEvent {
 public:
  using Handler = std::function<void(Session&)>;

  // Sets the handler and arms the event.
  void Install(Handler handler);
  // No effect once the handler has run: the event is spent.
  void Arm();
  void Disarm() { armed_ = false; }
  bool Armed() const { return armed_; }
  // Runs the handler when the event is armed. It is disarmed and spent
  // before the handler starts, so a handler that sends on the dead line, or
  // ends the door through routines that do, never comes back in here.
  void Fire(Session& s);

 private:
  Handler handler_;
  bool armed_ = false;
  bool spent_ = false;
};

}  // namespace session
