// The serial-port operations the framework calls, over the platform line.
// None of them is called in a local session.
#pragma once

#include <optional>
#include <string_view>

#include "platform/base/errors.h"
#include "platform/loop/line.h"
#include "session/session.h"

namespace terminal {

using session::Session;

// How ComOpen takes the port. The door keeps the speed and framing the
// host set (data bits, parity, stop bits), so there are no fields for them;
// the kernel's driver owns the interrupt, so the IRQ is not one either.
struct ComOptions {
  int port = 0;  // COM1..COM4; DOOR32.SYS may name standard I/O or a descriptor instead
  platform::Handshake handshake = platform::Handshake::kBoth;
};

// The first open builds the line for the port the drop file named; a
// re-open takes the same line again.
// Throws the error ComTryOpen gives.
void ComOpen(Session& s, const ComOptions& options);
// The same open, giving back what went wrong (which line, and why the
// system refused it) instead of throwing; nothing when the line is open.
std::optional<platform::RunError> ComTryOpen(Session& s, const ComOptions& options);
// True unless the line is one that a close would hang up (anything but a
// serial port); a line not built yet is opened as start-up opens it.
bool ComSurvivesReopen(Session& s);
// Drains the line's queue (ComDrain), then gives the line back.
void ComClose(Session& s);
// Waits in the door's loop until every queued byte has gone, the carrier
// is gone, or the door is asked to end (then the queue is dropped).
void ComDrain(Session& s);
void ComFlush(Session& s);
// 1 when a received byte waits; 0 and the carrier-loss event posted when
// the carrier is gone (the caller's loop takes it).
int ComCharReady(Session& s);
int ComReadChar(Session& s);  // the byte, 0 when none
// Sends the bytes: queued on the line, waiting in the door's loop while
// the queue is full. A carrier found gone fires the carrier-loss event.
void ComSendString(Session& s, std::string_view bytes);
// Hands what the line has gathered to the transport now. The door's own
// waits do this themselves; this is for one outside them (a shell).
void ComPush(Session& s);
int ComCarrierLost(Session& s);  // 1 when the carrier is gone
// Turns the line's CP437 <-> UTF-8 translation on or off: the door goes on
// sending and reading CP437. False when the line has no translation.
bool ComSetUtf8(Session& s, bool on);

}  // namespace terminal
