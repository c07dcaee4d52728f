// The telnet filter: a small state machine over the received bytes.
#include "platform/lines/telnet.h"

namespace platform {
namespace {

constexpr unsigned char kIac = 0xFF;
constexpr unsigned char kSb = 0xFA;                  // subnegotiation begins
constexpr unsigned char kSe = 0xF0;                  // subnegotiation ends
constexpr unsigned char kWill = 0xFB, kDont = 0xFE;  // WILL, WONT, DO, DONT

}  // namespace

void TelnetFilter::Incoming(std::string_view bytes, std::string& in, std::string& /*reply*/) {
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    switch (state_) {
      case State::kCr:
        state_ = State::kData;
        if (b == 0x00 || b == '\n') break;  // the NVT's end of line: CR alone
        [[fallthrough]];
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          in += ch;
          if (b == '\r') state_ = State::kCr;
        }
        break;
      case State::kIac:
        if (b == kIac) {
          in += ch;
          state_ = State::kData;
        } else if (b >= kWill && b <= kDont) {
          state_ = State::kOption;
        } else {
          state_ = b == kSb ? State::kSub : State::kData;
        }
        break;
      case State::kOption:
        state_ = State::kData;
        break;
      case State::kSub:
        if (b == kIac) state_ = State::kSubIac;
        break;
      case State::kSubIac:
        // IAC SE ends it; IAC IAC is a 0xFF inside the parameters.
        state_ = b == kSe ? State::kData : State::kSub;
        break;
    }
  }
}

void TelnetFilter::Outgoing(std::string_view bytes, std::string& out) {
  out.reserve(out.size() + bytes.size());
  // Runs between two 0xFF bytes go out in one append; each 0xFF goes out
  // twice.
  for (size_t at; (at = bytes.find(static_cast<char>(kIac))) != std::string_view::npos;) {
    out.append(bytes.substr(0, at + 1));
    out += static_cast<char>(kIac);
    bytes.remove_prefix(at + 1);
  }
  out.append(bytes);
}

}  // namespace platform
