#include "session/carrier_event.h"

#include <utility>

namespace session {

void CarrierEvent::Install(Handler handler) {
  handler_ = std::move(handler);
  Arm();
}

void CarrierEvent::Arm() {
  if (!spent_) armed_ = true;
}

void CarrierEvent::Fire(Session& s) {
  if (!armed_) return;
  armed_ = false;
  spent_ = true;
  if (handler_) handler_(s);
}

}  // namespace session
