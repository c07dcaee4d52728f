// Telnet as a host's socket speaks it to the door. The host has done the
// negotiating; the door starts none and answers none, it only keeps the
// protocol out of the caller's bytes and escapes its own 0xFF bytes.
#pragma once

#include "platform/lines/line_filter.h"

namespace platform {

class TelnetFilter : public LineFilter {
 public:
  // Takes commands out whole (IAC WILL/WONT/DO/DONT and an option,
  // subnegotiations up to IAC SE, other two-byte commands), even when a
  // read splits them; IAC IAC is one 0xFF; CR NUL and CR LF are CR.
  void Incoming(std::string_view bytes, std::string& in, std::string& reply) override;
  // Doubles every 0xFF, which telnet would take for IAC.
  void Outgoing(std::string_view bytes, std::string& out) override;

 private:
  enum class State { kData, kCr, kIac, kOption, kSub, kSubIac };
  State state_ = State::kData;
};

}  // namespace platform
