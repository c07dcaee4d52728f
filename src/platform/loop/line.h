// The caller's line, whatever carries it. Each transport is one
// implementation (a terminal device, standard I/O, a socket); the factory in
// line_factory.h builds the right one from what start-up learnt.
//
// The line moves buffers. What the door writes is taken at once and
// gathered: it goes to the transport when the door next waits (Push, which
// the loop does first), or as soon as a screen's worth (64 KiB) is held, so
// a screen leaves in one write. What the transport cannot take yet stays
// queued (the queue is bounded). What
// arrives is read in by the door's loop (loop.h), which also drains the
// queue, into a bounded buffer that Read empties. Nothing here blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/loop/clock.h"

namespace platform {

// What carries the caller's bytes.
enum class LineKind {
  kSerialDevice,    // a serial port with modem lines: DCD tells the carrier
  kPseudoTerminal,  // a terminal device without modem lines
  kStdio,           // the door's own standard input and output
  kSocket,          // a TCP socket the host handed over, spoken as telnet
};

// The flow control a terminal line turns on.
enum class Handshake {
  kNone,
  kXonXoff,  // the kernel acts on the caller's XON/XOFF, never passing them on
  kRtsCts,
  kBoth,
};

constexpr bool UsesXonXoff(Handshake h) {
  return h == Handshake::kXonXoff || h == Handshake::kBoth;
}
constexpr bool UsesRtsCts(Handshake h) { return h == Handshake::kRtsCts || h == Handshake::kBoth; }

// How a read or a write ended.
enum class LineStatus {
  kOk,
  kFull,  // the queue took what it had room for; the rest must wait
  kLost,  // the carrier is gone: nothing more moves on this line
};

struct LineResult {
  size_t count = 0;  // bytes read, or bytes taken to send
  LineStatus status = LineStatus::kOk;
};

class Line {
 public:
  virtual ~Line() = default;
  // Takes over the line as the host left it: raw mode, speed and framing
  // kept, flow control as the line was built for, modem lines raised where
  // there are any. False when it cannot.
  virtual bool Open() = 0;
  // Gives the line back as Open found it, without dropping the caller.
  // Bytes still queued are dropped: drain the queue first (Queued).
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Flush() = 0;  // drops every received byte

  // Received bytes, in order, into buffer: how many there were (0 when
  // none waits), kLost when the carrier is gone.
  virtual LineResult Read(std::span<char> buffer) = 0;
  // Received bytes that Read would give now.
  virtual size_t Waiting() = 0;
  // Takes bytes to send, in order. kFull: only count of them fitted, the
  // rest is for a later Write once the loop has drained the queue. kLost:
  // the carrier is gone and nothing was taken.
  virtual LineResult Write(std::string_view bytes) = 0;
  // Bytes taken and not gone to the caller yet.
  virtual size_t Queued() const = 0;
  // Hands what was gathered to the transport now, as much as it takes: the
  // door is about to wait.
  virtual void Push() {}
  // Forgets what is queued (the door leaves without waiting for a caller
  // who stopped reading).
  virtual void DropQueued() = 0;
  // DCD off, a hang-up the loop saw, a failed write, or output held back
  // past the stall limit. Asks the line nothing new.
  virtual bool CarrierLost() = 0;
  // Before the door leaves, once the queue is drained: gives the caller's
  // side time to take what was sent, since some hosts stop relaying the
  // moment the door has exited. Ends at once on a hang-up or a terminating
  // signal.
  virtual void Linger() {}

  virtual int Fd() const { return -1; }  // the descriptor the line reads, or -1

  // The loop's side. Watches adds the descriptors to wait on: readable
  // while the input buffer has room, writable while bytes are queued.
  virtual void Watches(WatchSet& set) { (void)set; }
  // Does the reading and writing the wait found ready, and notes a
  // hang-up; with nothing ready it still checks the stall limit.
  virtual void Service(const WatchSet& found) { (void)found; }
  // The time on the line's clock by which the loop must call Service even
  // when nothing is ready (the stall limit, a modem line's DCD); kEndOfTime
  // when there is none.
  virtual TimePoint NextCheck() const { return kEndOfTime; }

  // The transport; known once the line has been open.
  virtual LineKind Kind() const = 0;
  // Turns on (or off) translation for a caller whose terminal speaks UTF-8:
  // the door keeps sending and reading CP437, the caller's side of the line
  // carries UTF-8. False when this line has no such translation.
  virtual bool SetUtf8(bool on) {
    (void)on;
    return false;
  }
  // Characters the caller typed that the translation had to drop (no CP437
  // form), counted since the line was built.
  virtual size_t DroppedCharacters() const { return 0; }
};

// Whether closing the line and opening it again keeps the caller. Only a
// serial port does: its modem holds the call while the port is closed. On
// any other line the close would hang the caller up.
inline bool SurvivesReopen(LineKind kind) { return kind == LineKind::kSerialDevice; }

}  // namespace platform
