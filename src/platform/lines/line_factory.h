// Building the caller's line from what start-up learnt. The environment
// maps the drop file's COM port to this machine: LINTEL_COMn names the
// device, or "stdio" for the door's own standard input and output.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/loop/line.h"

namespace platform {

// What start-up learnt about the caller's line from the drop file: a COM
// port, or (DOOR32.SYS) standard I/O or a descriptor the host left open.
struct LinePlace {
  // kSerialHandle: a serial device's descriptor when the number is one,
  // else the COM port of that number.
  enum class Via { kComPort, kStdio, kDescriptor, kSerialHandle };
  Via via = Via::kComPort;
  int comPort = 0;      // kComPort: COM1..COM4
  int descriptor = -1;  // kDescriptor, kSerialHandle: a socket (spoken as telnet) or a terminal
  Handshake handshake = Handshake::kBoth;
  // A socket speaks telnet; off where the host's own relay has decoded it
  // already and passes every byte as it is.
  bool telnet = true;
  // The terminal SCRAWL.INI names as one only the sysop can reach (such as
  // /dev/tty1); empty for none.
  std::string sysopTerminal;

  static LinePlace Com(int port, Handshake handshake = Handshake::kBoth) {
    LinePlace place;
    place.comPort = port;
    place.handshake = handshake;
    return place;
  }
};

// Where a COM port leads on this machine.
struct PortTarget {
  enum class Kind { kNone, kDevice, kStdio };
  Kind kind = Kind::kNone;
  std::string device;     // kDevice: the path
  bool fallback = false;  // kDevice: /dev/ttyS{n-1}, since LINTEL_COMn is unset
};

// LINTEL_COMn when set, else /dev/ttyS{n-1}; kNone for a port outside 1..4
// or an empty setting.
PortTarget PortTargetFor(int port);

// True when some port is mapped to standard I/O: then standard I/O carries
// the caller and cannot be the sysop's terminal.
bool StdioIsTheLine();

// A message for each LINTEL_COMn that is set but empty (a setting that is
// wrong, not a request for the default device); empty when all are sound.
std::string LineSettingsError();

// What a place is, for a failure's message: its path (the device, or
// "standard input and output") and what the line is to the sysop ("the
// caller's line COM1, the device LINTEL_COM1 names", or "... (LINTEL_COM1
// is not set)" for the default device).
struct PlaceName {
  std::string path, what;
};
PlaceName NameOf(const LinePlace& place);

// What the door's standard I/O is to the visit once the line is at place.
// It is the sysop's seat (the local screen, the sysop's keys, the shell key)
// only beside a caller on a device that LINTEL_COMn or the COM fallback
// names, or where it is the terminal SCRAWL.INI names as the sysop's own:
// hosts hand the door the caller's own pseudo-terminal on standard I/O,
// or relay the caller's socket to it, and still call the visit local.
enum class StdioRole {
  kSeat,        // the sysop's terminal
  kLine,        // the caller's line itself
  kCallerKeys,  // a terminal beside the named socket: more of the caller's keys
  kNothing,     // no terminal: neither
};
// What is known of standard I/O beside the place.
struct StdioFacts {
  bool terminal = false;   // standard input or output is a terminal
  bool sysopsOwn = false;  // it is the terminal the place's sysopTerminal names
  bool isTheLine = false;  // it is the device the place leads to
};
StdioRole RoleOfStdio(const LinePlace& place, const StdioFacts& facts);

// What a serial device reports of itself, asked before the COM fallback is
// taken for the caller's line.
struct PortReport {
  bool uart = false;     // a UART stands behind it
  bool carrier = false;  // DCD is on
};

// What the factory asks of the machine; tests put their own answers here,
// so that no device of the machine is touched.
class LineProbe {
 public:
  virtual ~LineProbe() = default;
  // Opens the device a moment: no UART when the open or the query fails.
  virtual PortReport Port(const std::string& device) = 0;
  virtual bool StdioIsTerminal() = 0;
  // Standard I/O is the terminal at path, and that is no pseudo-terminal
  // (whose number the system hands out again, to a host's relay too).
  virtual bool StdioIsAt(const std::string& path) = 0;
  // Standard input or output is the device at path (/dev/tty, the
  // controlling terminal, counts as any terminal on standard I/O).
  virtual bool StdioIsDevice(const std::string& path) = 0;
};

class SystemLineProbe : public LineProbe {
 public:
  PortReport Port(const std::string& device) override;
  bool StdioIsTerminal() override;
  bool StdioIsAt(const std::string& path) override;
  bool StdioIsDevice(const std::string& path) override;
};

// The transport-neutral line for a place; nullptr when it names no line.
// The filters the place needs (telnet commands, character-set translation;
// line_filter.h) wrap the transport here, so everything above sees one Line.
// keysOnStdio: standard input carries more of the caller's keys (kCallerKeys).
std::unique_ptr<Line> MakeLine(const LinePlace& place, bool keysOnStdio = false);

// What start-up asks for the line once the drop file is read. The factory
// keeps the line it built; the session holds a plain pointer.
class LineFactory {
 public:
  virtual ~LineFactory() = default;
  virtual Line* Build(const LinePlace& place) = 0;
};

// The factory of the running door: MakeLine, kept until the end. Start-up
// learns where the caller is only from the drop file, so the sysop's
// terminal is taken over before; when standard I/O turns out not to be
// the sysop's seat, releaseSeat runs first, so that the sysop's terminal
// lets go of it before the caller's bytes use it. A COM fallback that
// leads to no serial port, or to one without carrier while standard I/O is
// a terminal (a host that runs the door on its pseudo-terminal), is the
// device-unavailable error naming LINTEL_COMn=stdio, thrown before
// anything is sent.
class SystemLineFactory : public LineFactory {
 public:
  explicit SystemLineFactory(LineProbe* probe = nullptr) : probe_(probe ? probe : &system_) {}
  Line* Build(const LinePlace& place) override;
  Line* line() const { return line_.get(); }
  StdioRole role() const { return role_; }

  std::function<void()> releaseSeat;

 private:
  void CheckFallback(const LinePlace& place, bool stdioTerminal);

  SystemLineProbe system_;
  LineProbe* probe_;
  StdioRole role_ = StdioRole::kSeat;
  std::unique_ptr<Line> line_;
};

}  // namespace platform
