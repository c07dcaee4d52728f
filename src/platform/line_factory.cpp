// The COM port mapping and the one place that turns it into a line.
#include "platform/line_factory.h"

#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/line_filter.h"
#include "platform/serial_line.h"
#include "platform/telnet.h"
#include "platform/utf8_filter.h"

namespace platform {
namespace {

constexpr int kPorts = 4;

std::string PortVariable(int port) { return "LINTEL_COM" + std::to_string(port); }

// The transport that carries the caller's bytes: standard I/O or a
// descriptor that start-up was told of, else the device of a COM port.
std::unique_ptr<Line> MakeTransport(const LinePlace& place) {
  using Via = LinePlace::Via;
  if (place.via == Via::kStdio) return TtyLine::OverStdio(place.handshake);
  if (place.via == Via::kDescriptor ||
      (place.via == Via::kSerialHandle && place.descriptor > 2 && isatty(place.descriptor))) {
    return TtyLine::OverDescriptor(place.descriptor, place.handshake);
  }
  PortTarget target =
      PortTargetFor(place.via == Via::kSerialHandle ? place.descriptor : place.comPort);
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

bool IsStdio(const LinePlace& place) {
  using Via = LinePlace::Via;
  if (place.via == Via::kStdio) return true;
  if (place.via == Via::kDescriptor) return false;
  int port = place.via == Via::kComPort ? place.comPort : place.descriptor;
  return PortTargetFor(port).kind == PortTarget::Kind::kStdio;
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

PlaceName NameOf(const LinePlace& place) {
  using Via = LinePlace::Via;
  if (IsStdio(place)) return {"standard input and output", "the caller's line"};
  if (place.via == Via::kDescriptor)
    return {"descriptor " + std::to_string(place.descriptor),
            "the caller's line as DOOR32.SYS names it"};
  int port = place.via == Via::kComPort ? place.comPort : place.descriptor;
  std::string com = "the caller's line COM" + std::to_string(port);
  PortTarget target = PortTargetFor(port);
  if (target.kind == PortTarget::Kind::kNone)
    return {com, com + ", which no device stands for (ports are COM1 to COM4)"};
  const char* set = std::getenv(PortVariable(port).c_str());
  return {target.device, set ? com + " (" + PortVariable(port) + ")"
                             : com + " (" + PortVariable(port) + " names another device)"};
}

std::unique_ptr<Line> MakeLine(const LinePlace& place) {
  std::unique_ptr<Line> transport = MakeTransport(place);
  if (!transport) return nullptr;
  // The filters this place needs, nearest the door first. The charset
  // filter passes bytes unchanged until the session turns it on.
  std::vector<std::unique_ptr<LineFilter>> filters;
  filters.push_back(std::make_unique<Utf8Filter>());
  if (transport->Kind() == LineKind::kSocket && place.telnet)
    filters.push_back(std::make_unique<TelnetFilter>());
  return WithFilters(std::move(transport), std::move(filters));
}

Line* SystemLineFactory::Build(const LinePlace& place) {
  if (onStdio && IsStdio(place)) onStdio();
  line_ = MakeLine(place);
  return line_.get();
}

}  // namespace platform
