// The COM port mapping and the one place that turns it into a line.
#include "platform/line_factory.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/line_filter.h"
#include "platform/serial_line.h"

namespace platform {
namespace {

constexpr int kPorts = 4;

std::string PortVariable(int port) { return "LINTEL_COM" + std::to_string(port); }

// The transport that carries the caller's bytes.
std::unique_ptr<Line> MakeTransport(const LinePlace& place) {
  PortTarget target = PortTargetFor(place.comPort);
  switch (target.kind) {
    case PortTarget::Kind::kStdio:
      return TtyLine::OverStdio(place.handshake);
    case PortTarget::Kind::kDevice:
      return TtyLine::OverDevice(target.device, place.handshake);
    case PortTarget::Kind::kNone:
      break;
  }
  return nullptr;
}

}  // namespace

PortTarget PortTargetFor(int port) {
  if (port < 1 || port > kPorts) return {};
  const char* value = std::getenv(PortVariable(port).c_str());
  if (!value) return {PortTarget::Kind::kDevice, "/dev/ttyS" + std::to_string(port - 1)};
  std::string v = value;
  if (v.empty()) return {};
  if (v == "stdio") return {PortTarget::Kind::kStdio, {}};
  return {PortTarget::Kind::kDevice, v};
}

bool StdioIsTheLine() {
  for (int n = 1; n <= kPorts; ++n) {
    const char* v = std::getenv(PortVariable(n).c_str());
    if (v && std::string(v) == "stdio") return true;
  }
  return false;
}

std::string LineSettingsError() {
  std::string message;
  for (int n = 1; n <= kPorts; ++n) {
    const char* v = std::getenv(PortVariable(n).c_str());
    if (!v || *v) continue;
    if (!message.empty()) message += '\n';
    message += PortVariable(n) + " is set but empty: set it to the caller's device (such as " +
               "/dev/ttyS" + std::to_string(n - 1) + ") or to stdio, or unset it";
  }
  return message;
}

std::unique_ptr<Line> MakeLine(const LinePlace& place) {
  // The filters this place needs, nearest the door first; none yet.
  std::vector<std::unique_ptr<LineFilter>> filters;
  return WithFilters(MakeTransport(place), std::move(filters));
}

Line* SystemLineFactory::Build(const LinePlace& place) {
  line_ = MakeLine(place);
  return line_.get();
}

}  // namespace platform
