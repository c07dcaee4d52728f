// DOOR32.SYS: eleven lines that the host writes for the door and keeps;
// read at start, never written back. It names the caller's line itself (a
// socket or terminal the door inherited, a serial port, or standard I/O).
// Line 4, the host's software and version, tells whether its socket speaks
// telnet.
#include "dropfiles/formats.h"
#include "session/switches.h"

namespace dropfiles {
namespace {

enum CommType : int16_t { kStdio = 0, kSerial = 1, kTelnet = 2 };

// Lines 10 and 11 may be missing; up to the minutes left every line counts.
constexpr LineKind kDoor32Lines{11, 9, kWhereDoor32, kWhereDoor32Read};

}  // namespace

Status ReadDoor32(Session& s) {
  s.DropFileType = DropKind::kDoor32;
  Result<Lines> read = ReadLines(s, s.DropFilePath, kDoor32Lines);
  if (!read.Ok()) return read.Failed();
  const Lines& l = *read;
  s.CommType = Number16(l[1]);
  s.CommHandle = Number32(l[2]);
  // Comm type 0 says "local", but the hosts that write it run the door on
  // a pseudo-terminal that carries the caller, so it is a caller on the
  // door's standard I/O; the sysop tries the door with the LOCAL command
  // line instead.
  if (s.CommType == kSerial || s.CommType == kStdio) {
    s.ComPort = s.CommType == kSerial ? Clamp16(s.CommHandle) : 1;
    s.ComPortText = "COM" + std::to_string(s.ComPort) + ":";
  }
  s.ConnectText = s.PortSpeed = s.BaudRate = l[3];
  s.HostSoftware = l[4];
  s.UserRecord = Number16(l[5]);
  s.UserName = l[6];
  s.Alias = l[7];
  s.SecurityLevel = Number32(l[8]);
  s.TimeLeft = minutes(Number16(l[9]));
  if (!l[10].empty()) {
    s.Emulation = Number16(l[10]);
    session::SetSendsAnsi(s, s.Emulation >= 1);
    session::SetInColour(s, s.Emulation >= 1);
  }
  s.NodeNumber = l[11].empty() ? 1 : Number16(l[11]);
  session::SetDisplayShown(s, true);
  SetStartTime(s);
  return Done{};
}

}  // namespace dropfiles
