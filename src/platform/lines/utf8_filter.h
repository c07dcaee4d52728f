// CP437 to UTF-8 and back, at the line, for a caller whose terminal speaks
// UTF-8. The filter starts switched off (bytes pass unchanged) because the
// caller's charset is learnt only after the line is open.
#pragma once

#include <string>
#include <string_view>

#include "platform/lines/line_filter.h"

namespace platform {

class Utf8Filter : public LineFilter {
 public:
  // Each byte from 0x80 up goes out as its character in UTF-8; control
  // bytes, escape sequences and ASCII go out as they are.
  void Outgoing(std::string_view bytes, std::string& out) override;
  // Whole UTF-8 characters come in as their CP437 byte, held back while a
  // character is cut between reads. A character CP437 lacks, one that
  // would read as a control byte, and any broken sequence are dropped;
  // the characters among them are counted.
  void Incoming(std::string_view bytes, std::string& in, std::string& reply) override;
  bool SetUtf8(bool on) override;
  bool PassesThrough() const override { return !on_; }
  size_t DroppedCharacters() const override { return dropped_; }

 private:
  bool on_ = false;
  std::string held_;  // the start of a character cut between reads
  size_t dropped_ = 0;
};

}  // namespace platform
