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

bool CarrierEvent::Spend() {
  if (!armed_) return false;
  armed_ = false;
  spent_ = true;
  return true;
}

void CarrierEvent::Fire(Session& s) {
  if (Spend() && handler_) handler_(s);
}

void CarrierEvent::Post() {
  if (Spend() && handler_) posted_ = true;
}

bool CarrierEvent::Take() {
  const bool posted = posted_;
  posted_ = false;
  return posted;
}

}  // namespace session
