// The sysop's keyboard. Keys come in the PC forms the key handler expects:
// one character, or 0x00 followed by the scan code (pc_keys.h).
#pragma once

#include <poll.h>

#include <string>

#include "platform/loop/clock.h"

namespace platform {

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // The next key, or an empty text when none is waiting. Never blocks and
  // asks the device nothing: keys come in through Service.
  virtual std::string ReadKey() = 0;
  // A descriptor that becomes readable when a key may be waiting, or -1.
  virtual int Fd() const { return -1; }
  // The loop's side: the descriptor to watch, and reading the keys that
  // the wait found, kept in order for ReadKey.
  virtual void Watches(WatchSet& set) { set.Add(Fd(), POLLIN); }
  virtual void Service(const WatchSet& found) { (void)found; }
  // The ESC timer: when a pending partial sequence (a lone ESC) is settled
  // by ReadKey even without more bytes; kEndOfTime when nothing is pending.
  virtual TimePoint SettlesAt() const { return kEndOfTime; }
  // True when a key above 127 is a letter the keyboard decoded whole (the
  // CP437 form of a UTF-8 terminal's character), never a stray byte.
  virtual bool TypesLetters() const { return false; }
};

}  // namespace platform
