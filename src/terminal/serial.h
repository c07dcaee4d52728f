// The serial-port operations the framework calls, over the platform line.
// None of them is called in a local session.
#pragma once

#include <string_view>

#include "session/session.h"

namespace terminal {

using session::Session;

void ComOpen(Session& s, int port, int irq, int dataBits, int parity, long speed, int handshake);
// True unless the line is one that a close would hang up (anything but a
// serial port); a line not built yet is opened as start-up opens it.
bool ComSurvivesReopen(Session& s);
// Drains the line's queue (ComDrain), then gives the line back.
void ComClose(Session& s);
// Waits in the door's loop until every queued byte has gone, the carrier
// is gone, or the door is asked to end (then the queue is dropped).
void ComDrain(Session& s);
void ComFlush(Session& s);
// 1 when a received byte waits; 0 and the carrier-loss event fired when
// the carrier is gone.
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
