// The COM port mapping and the one place that turns it into a line.
#include "platform/lines/line_factory.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/base/errors.h"
#include "platform/lines/line_filter.h"
#include "platform/lines/serial_line.h"
#include "platform/lines/telnet.h"
#include "platform/lines/two_path_line.h"
#include "platform/lines/utf8_filter.h"
#include "platform/loop/fd.h"
#include "platform/loop/last_words.h"

namespace platform {
namespace {

constexpr int kPorts = 4;

std::string PortVariable(int port) { return "LINTEL_COM" + std::to_string(port); }

// Unix98 pseudo-terminals' slaves (/dev/pts/N) have these major numbers.
constexpr unsigned kPtsMajorFirst = 136;
constexpr unsigned kPtsMajorLast = 143;

bool IsHandedOver(const LinePlace& place) {
  using Via = LinePlace::Via;
  return place.via == Via::kDescriptor ||
         (place.via == Via::kSerialHandle && place.descriptor > 2 && isatty(place.descriptor));
}

// The COM port a place leads through; 0 for standard I/O or a descriptor.
int PortOf(const LinePlace& place) {
  using Via = LinePlace::Via;
  if (place.via == Via::kStdio || IsHandedOver(place)) return 0;
  return place.via == Via::kComPort ? place.comPort : place.descriptor;
}

// The transport that carries the caller's bytes: standard I/O or a
// descriptor that start-up was told of, else the device of a COM port.
std::unique_ptr<Line> MakeTransport(const LinePlace& place) {
  using Via = LinePlace::Via;
  if (place.via == Via::kStdio) return TtyLine::OverStdio(place.handshake);
  if (IsHandedOver(place)) return TtyLine::OverDescriptor(place.descriptor, place.handshake);
  PortTarget target = PortTargetFor(PortOf(place));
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
  if (!value) return {PortTarget::Kind::kDevice, "/dev/ttyS" + std::to_string(port - 1), true};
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
  // Where the device came from: the sysop's setting, or the default.
  return {target.device, set ? com + ", the device " + PortVariable(port) + " names"
                             : com + " (" + PortVariable(port) + " is not set)"};
}

StdioRole RoleOfStdio(const LinePlace& place, const StdioFacts& facts) {
  if (IsStdio(place) || facts.isTheLine) return StdioRole::kLine;
  if (!facts.terminal) return StdioRole::kNothing;
  if (facts.sysopsOwn) return StdioRole::kSeat;
  if (place.via == LinePlace::Via::kDescriptor) return StdioRole::kCallerKeys;
  return StdioRole::kSeat;
}

// Open without becoming the controlling terminal; HUPCL off before the
// close, which could otherwise be the last one and hang the line up.
PortReport SystemLineProbe::Port(const std::string& device) {
  OwnedFd fd(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  PortReport report;
  if (!fd.valid()) return report;
  serial_struct info{};
  int bits = 0;
  report.uart = ioctl(fd.get(), TIOCGSERIAL, &info) == 0 && info.type != PORT_UNKNOWN;
  report.carrier = ioctl(fd.get(), TIOCMGET, &bits) == 0 && (bits & TIOCM_CAR) != 0;
  termios t;
  if (tcgetattr(fd.get(), &t) == 0 && (t.c_cflag & HUPCL)) {
    t.c_cflag &= ~HUPCL;
    tcsetattr(fd.get(), TCSANOW, &t);
  }
  return report;
}

bool SystemLineProbe::StdioIsTerminal() { return isatty(0) || isatty(1); }

bool SystemLineProbe::StdioIsAt(const std::string& path) {
  struct stat named, in, out;
  if (path.empty() || stat(path.c_str(), &named) != 0 || !S_ISCHR(named.st_mode)) return false;
  unsigned major = ::major(named.st_rdev);
  if (major >= kPtsMajorFirst && major <= kPtsMajorLast) return false;
  auto same = [&](const struct stat& st) {
    return S_ISCHR(st.st_mode) && st.st_rdev == named.st_rdev;
  };
  return fstat(0, &in) == 0 && fstat(1, &out) == 0 && same(in) && same(out);
}

bool SystemLineProbe::StdioIsDevice(const std::string& path) {
  if (path == "/dev/tty") return StdioIsTerminal();
  return IsDevice(0, path) || IsDevice(1, path);
}

std::unique_ptr<Line> MakeLine(const LinePlace& place, bool keysOnStdio) {
  std::unique_ptr<Line> transport = MakeTransport(place);
  if (!transport) return nullptr;
  // The relay's copy of the caller's keys is read raw, with no flow
  // control of its own: the same bytes as on the socket.
  if (keysOnStdio)
    transport =
        std::make_unique<TwoPathLine>(std::move(transport), TtyLine::OverStdio(Handshake::kNone));
  // The filters this place needs, nearest the door first. The charset
  // filter passes bytes unchanged until the session turns it on.
  std::vector<std::unique_ptr<LineFilter>> filters;
  filters.push_back(std::make_unique<Utf8Filter>());
  if (transport->Kind() == LineKind::kSocket && place.telnet)
    filters.push_back(std::make_unique<TelnetFilter>());
  return WithFilters(std::move(transport), std::move(filters));
}

Line* SystemLineFactory::Build(const LinePlace& place) {
  StdioFacts facts;
  facts.terminal = probe_->StdioIsTerminal();
  facts.sysopsOwn = !place.sysopTerminal.empty() && probe_->StdioIsAt(place.sysopTerminal);
  PortTarget target = PortTargetFor(PortOf(place));
  facts.isTheLine =
      target.kind == PortTarget::Kind::kDevice && probe_->StdioIsDevice(target.device);
  role_ = RoleOfStdio(place, facts);
  if (role_ != StdioRole::kSeat && releaseSeat) releaseSeat();
  CheckFallback(place, facts.terminal);
  line_ = MakeLine(place, role_ == StdioRole::kCallerKeys);
  return line_.get();
}

// Hosts that run the door on a pseudo-terminal write COM1 all the same;
// with LINTEL_COM1 unset the fallback would take the machine's first
// serial port for the caller, and standard I/O for the sysop's seat.
void SystemLineFactory::CheckFallback(const LinePlace& place, bool stdioTerminal) {
  int port = PortOf(place);
  PortTarget target = PortTargetFor(port);
  if (target.kind != PortTarget::Kind::kDevice || !target.fallback) return;
  PortReport report = probe_->Port(target.device);
  if (report.uart && (report.carrier || !stdioTerminal)) return;
  role_ = StdioRole::kNothing;
  if (releaseSeat) releaseSeat();
  const std::string var = PortVariable(port);
  RunError e(ErrorCode::kDeviceUnavailable, 0,
             "the caller's line COM" + std::to_string(port) + " is " + target.device + " (" + var +
                 " is unset), " +
                 (report.uart ? "whose carrier is off while standard input and output are a "
                                "terminal"
                              : "which is no serial port") +
                 "; a host that runs the door on standard input and output needs " + var +
                 "=stdio");
  e.path = target.device;
  throw e;
}

}  // namespace platform
