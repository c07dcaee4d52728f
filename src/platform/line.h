// The caller's line: a serial device, a pseudo-terminal or standard I/O.
#pragma once

#include <string_view>

namespace platform {

class Line {
 public:
  virtual ~Line() = default;
  // Takes over port 1..4 as the host left it: raw mode, speed and framing
  // kept, flow control per handshake (3 = XON/XOFF and RTS/CTS), DTR and
  // RTS raised, hang-up on close turned off. False when it cannot open.
  virtual bool Open(int port, int irq, int handshake) = 0;
  // Restores the settings saved at Open without dropping the line.
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  virtual void Flush() = 0;      // drops every received byte
  virtual bool CharReady() = 0;  // a received byte waits
  virtual int ReadChar() = 0;    // next byte 0..255, 0 when none
  // Sends bytes in order. Stops when the carrier goes and raises the
  // carrier-loss event. Never blocks forever under flow control.
  virtual void Send(std::string_view bytes) = 0;
  virtual bool CarrierLost() = 0;        // DCD off, or the line hung up
  virtual int Fd() const { return -1; }  // readable when bytes arrive

  // The carrier-loss event, raised by Send and CharReady.
  bool carrierEvent = false;
};

}  // namespace platform
