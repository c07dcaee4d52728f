// The caller's line, whatever carries it. Each transport is one
// implementation (a terminal device, standard I/O, a socket); the factory in
// line_factory.h builds the right one from what start-up learnt.
#pragma once

#include <string_view>

namespace platform {

// What carries the caller's bytes.
enum class LineKind {
  kSerialDevice,    // a serial port with modem lines: DCD tells the carrier
  kPseudoTerminal,  // a terminal device without modem lines
  kStdio,           // the door's own standard input and output
  kSocket,          // a TCP socket the host handed over, spoken as telnet
};

class Line {
 public:
  virtual ~Line() = default;
  // Takes over the line as the host left it: raw mode, speed and framing
  // kept, flow control as the line was built for, modem lines raised where
  // there are any. False when it cannot.
  virtual bool Open() = 0;
  // Gives the line back as Open found it, without dropping the caller.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Flush() = 0;      // drops every received byte
  virtual bool CharReady() = 0;  // a received byte waits
  virtual int ReadChar() = 0;    // next byte 0..255, 0 when none
  // Sends bytes in order. Stops when the carrier goes and raises the
  // carrier-loss event. Never blocks forever under flow control, and drops
  // what is held back once SIGTERM or SIGINT arrived. False when some bytes
  // did not go.
  virtual bool Send(std::string_view bytes) = 0;
  virtual bool CarrierLost() = 0;  // DCD off, or the line hung up
  // Before the door leaves: gives the caller's side time to take what was
  // sent, since some hosts stop relaying the moment the door has exited.
  // Ends at once on a hang-up or a terminating signal.
  virtual void Linger() {}
  virtual int Fd() const { return -1; }  // readable when bytes arrive
  // The transport; known once the line has been open.
  virtual LineKind Kind() const = 0;
  // Turns on (or off) translation for a caller whose terminal speaks UTF-8:
  // the door keeps sending and reading CP437, the caller's side of the line
  // carries UTF-8. False when this line has no such translation.
  virtual bool SetUtf8(bool on) {
    (void)on;
    return false;
  }

  // The carrier-loss event, raised by Send and CharReady.
  bool carrierEvent = false;
};

// Whether closing the line and opening it again keeps the caller. Only a
// serial port does: its modem holds the call while the port is closed. On
// any other line the close would hang the caller up.
inline bool SurvivesReopen(LineKind kind) { return kind == LineKind::kSerialDevice; }

}  // namespace platform
