// DOOR32.SYS: eleven lines that the host writes for the door and keeps;
// read at start, never written back. It names the caller's line itself (a
// socket or terminal the door inherited, a serial port, or none). Line 4,
// the host's software and version, tells whether its socket speaks telnet.
#include "dropfiles/formats.h"
#include "platform/line_factory.h"

namespace dropfiles {
namespace {

enum CommType : int16_t { kLocal = 0, kSerial = 1, kTelnet = 2 };

// Lines 10 and 11 may be missing; up to the minutes left every line counts.
constexpr LineKind kDoor32Lines{11, 9, kWhereDoor32, kWhereDoor32Read};

// Some hosts write comm type 0 (local) while they run the door on a
// pseudo-terminal that carries the caller. LINTEL_COM1=stdio is the
// sysop's word that standard I/O is the caller's: the visit is then
// remote, on COM1, which that setting maps to standard I/O.
bool LocalTypeOverStdio(int16_t commType) {
  return commType == kLocal &&
         platform::PortTargetFor(1).kind == platform::PortTarget::Kind::kStdio;
}

}  // namespace

void ReadDoor32(Session& s) {
  s.DropFileType = DropKind::kDoor32;
  Lines l = ReadLines(s, s.DropFilePath, kDoor32Lines);
  s.CommType = Number16(l[1]);
  s.CommHandle = Number32(l[2]);
  bool overStdio = LocalTypeOverStdio(s.CommType);
  if (s.CommType == kSerial || overStdio) {
    s.ComPort = overStdio ? 1 : Clamp16(s.CommHandle);
    s.ComPortText = "COM" + std::to_string(s.ComPort) + ":";
  }
  s.ConnectText = s.PortSpeed = l[3];
  s.HostSoftware = l[4];
  s.BaudRate = s.CommType == kLocal && !overStdio ? "LOCAL" : l[3];
  s.UserRecord = Number16(l[5]);
  s.UserName = l[6];
  s.Alias = l[7];
  s.SecurityLevel = Number32(l[8]);
  s.TimeLeft = Number16(l[9]);
  if (!l[10].empty()) {
    s.Emulation = Number16(l[10]);
    s.AnsiMode = s.GraphicsMode = s.Emulation >= 1 ? -1 : 0;
  }
  s.NodeNumber = l[11].empty() ? 1 : Number16(l[11]);
  s.DisplayOn = -1;
  SetStartTime(s);
}

}  // namespace dropfiles
