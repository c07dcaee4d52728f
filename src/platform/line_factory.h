// Building the caller's line from what start-up learnt. The environment
// maps the drop file's COM port to this machine: LINTEL_COMn names the
// device, or "stdio" for the door's own standard input and output.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/line.h"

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
  int handshake = 3;    // bit 0 XON/XOFF, bit 1 RTS/CTS
  // A socket speaks telnet; off where the host's own relay has decoded it
  // already and passes every byte as it is.
  bool telnet = true;

  static LinePlace Com(int port, int handshake = 3) {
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
  std::string device;  // kDevice: the path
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
// caller's line COM1, /dev/ttyS0 unless LINTEL_COM1 names another").
struct PlaceName {
  std::string path, what;
};
PlaceName NameOf(const LinePlace& place);

// The transport-neutral line for a place; nullptr when it names no line.
// The filters the place needs (telnet commands, character-set translation;
// line_filter.h) wrap the transport here, so everything above sees one Line.
std::unique_ptr<Line> MakeLine(const LinePlace& place);

// What start-up asks for the line once the drop file is read. The factory
// keeps the line it built; the session holds a plain pointer.
class LineFactory {
 public:
  virtual ~LineFactory() = default;
  virtual Line* Build(const LinePlace& place) = 0;
};

// The factory of the running door: MakeLine, kept until the end. When the
// line turns out to be standard I/O, which start-up may learn only from the
// drop file, onStdio runs first, so that the sysop's terminal lets go of it.
class SystemLineFactory : public LineFactory {
 public:
  Line* Build(const LinePlace& place) override;
  Line* line() const { return line_.get(); }

  std::function<void()> onStdio;

 private:
  std::unique_ptr<Line> line_;
};

}  // namespace platform
