// The serial-port operations over the platform line. With no line, or a
// line that is not open, they do nothing and report nothing waiting.
#include "terminal/serial.h"

#include <cerrno>

#include "platform/base/errors.h"
#include "platform/files/ini.h"
#include "platform/lines/line_factory.h"
#include "platform/loop/line.h"
#include "platform/loop/signals.h"
#include "terminal/helpers.h"
#include "terminal/report.h"

namespace terminal {
namespace {

// Where the line is: DOOR32.SYS names it (type 2: a socket or terminal
// the door inherited, standard I/O for a handle of 0 or -1; type 1: a
// serial device's descriptor or COM number; type 0: standard I/O, whatever
// the handle); other kinds name a COM port.
// Whether a socket from the host speaks telnet: as SCRAWL.INI says, else
// by the host. Synchronet's socket is its own relay, which has decoded
// telnet on the way in and doubles 0xFF on the way out itself.
bool SocketSpeaksTelnet(const Session& s) {
  switch (s.Settings.telnet) {
    case session::Telnet::kAlways:
      return true;
    case session::Telnet::kNever:
      return false;
    case session::Telnet::kAuto:
      break;
  }
  return !platform::LowerAscii(s.HostSoftware).starts_with("synchronet");
}

platform::LinePlace PlaceOf(const Session& s, const ComOptions& options) {
  using Via = platform::LinePlace::Via;
  platform::LinePlace place = platform::LinePlace::Com(options.port, options.handshake);
  place.telnet = SocketSpeaksTelnet(s);
  place.sysopTerminal = s.Settings.sysopTerminal;
  if (s.DropFileType == session::DropKind::kDoor32 && s.CommType == 0) {
    place.via = Via::kStdio;
  } else if (s.CommType == 2) {
    place.via = s.CommHandle <= 0 ? Via::kStdio : Via::kDescriptor;
    place.descriptor = s.CommHandle;
  } else if (s.CommType == 1) {
    place.via = Via::kSerialHandle;
    place.descriptor = s.CommHandle;
  }
  return place;
}

platform::Line* OpenLine(Session& s) {
  platform::Line* line = s.dev.line;
  return line && line->IsOpen() ? line : nullptr;
}

// The sysop learns, once a visit, that the caller typed a character the
// line could not hand on: the wall and the chat got the line without it.
void NoteDroppedCharacter(Session& s) {
  s.DroppedNoted = true;
  LogFailure(s, FailureLogLine(s,
                               "a character the caller typed has no CP437 form and was "
                               "dropped (noted once a visit)"));
}

}  // namespace

void ComOpen(Session& s, const ComOptions& options) {
  if (std::optional<platform::RunError> e = ComTryOpen(s, options)) throw *e;
}

std::optional<platform::RunError> ComTryOpen(Session& s, const ComOptions& options) {
  const platform::LinePlace place = PlaceOf(s, options);
  if (!s.dev.line && s.dev.lines) s.dev.line = s.dev.lines->Build(place);
  errno = 0;
  if (s.dev.line && s.dev.line->Open()) return std::nullopt;
  platform::PlaceName name = platform::NameOf(place);
  platform::RunError e(platform::ErrorCode::kDeviceUnavailable, 0, name.what);
  e.path = name.path;
  e.reason = s.dev.line ? errno : 0;
  return e;
}

bool ComSurvivesReopen(Session& s) {
  return !s.dev.line || platform::SurvivesReopen(s.dev.line->Kind());
}

// What is queued goes first: the caller sees the last screen whole.
void ComClose(Session& s) {
  platform::Line* line = OpenLine(s);
  if (!line) return;
  ComDrain(s);
  line->Close();
}

// Until the queue is empty, the carrier is gone (the stall limit included),
// or the door is asked to end, which drops what is left.
// What is gathered goes first, so a wait is only for bytes the line could
// not write.
void ComDrain(Session& s) {
  platform::Line* line = OpenLine(s);
  if (!line) return;
  line->Push();
  while (line->Queued() > 0 && !line->CarrierLost()) {
    if (platform::TerminateReceived()) {
      line->DropQueued();
      return;
    }
    WaitTurn(s, platform::kNoTimer);
  }
}

void ComFlush(Session& s) {
  if (platform::Line* line = OpenLine(s)) line->Flush();
}

int ComCharReady(Session& s) {
  platform::Line* line = OpenLine(s);
  if (!line) return 0;
  const bool waiting = line->Waiting() > 0;
  if (!s.DroppedNoted && line->DroppedCharacters() > 0) NoteDroppedCharacter(s);
  if (waiting) return 1;
  if (line->CarrierLost()) s.CarrierLoss.Post();
  return 0;
}

int ComReadChar(Session& s) {
  platform::Line* line = OpenLine(s);
  char c = 0;
  if (!line || line->Read({&c, 1}).count == 0) return 0;
  return static_cast<unsigned char>(c);
}

// The line takes what its queue has room for; while the rest waits, the
// loop drains the queue, the local screen is drawn and the sysop's keys
// are kept for GetInput. A held-back rest is dropped once the door is
// asked to end, so the way out never waits for a caller who stopped
// reading; the carrier gone (or the stall limit) raises the event.
void ComSendString(Session& s, std::string_view bytes) {
  platform::Line* line = OpenLine(s);
  if (!line) return;
  for (;;) {
    platform::LineResult r = line->Write(bytes);
    bytes.remove_prefix(r.count);
    if (r.status == platform::LineStatus::kLost) {
      s.CarrierLoss.Fire(s);
      return;
    }
    if (bytes.empty()) return;
    if (platform::TerminateReceived()) {
      line->DropQueued();
      return;
    }
    WaitTurn(s, platform::kNoTimer);
  }
}

void ComPush(Session& s) {
  if (platform::Line* line = OpenLine(s)) line->Push();
}

int ComCarrierLost(Session& s) {
  platform::Line* line = OpenLine(s);
  return line && line->CarrierLost() ? 1 : 0;
}

bool ComSetUtf8(Session& s, bool on) {
  platform::Line* line = OpenLine(s);
  bool done = line && line->SetUtf8(on);
  if (done) s.Utf8Line = on;
  return done;
}

}  // namespace terminal
