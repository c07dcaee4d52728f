// The carrier-loss event of a session. A look for the caller's bytes that
// finds the line gone posts it, and the loop that read takes it and ends
// the visit: nothing runs from inside the read. A write that finds the line
// gone, between the loop's turns, fires it: the handler start-up installs
// (the one call that runs upward, from the terminal layer into the door
// framework) ends the visit at once. Neither layer includes the other for
// it.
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
  // When the event is armed, disarms and spends it as Fire does, but runs
  // nothing: the loss waits for Take (when a handler is installed, as Fire
  // would have run one).
  void Post();
  // True once after a Post: the taker handles the loss.
  bool Take();

 private:
  // Disarmed and spent; false when it was not armed.
  bool Spend();

  Handler handler_;
  bool armed_ = false;
  bool spent_ = false;
  bool posted_ = false;
};

}  // namespace session
