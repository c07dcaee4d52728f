// The escape-sequence skipper: a small state machine over the caller's
// bytes, in the ECMA-48 form terminals send (parameter and intermediate
// bytes 0x20 to 0x3F, a final byte 0x40 to 0x7E).
#include "platform/lines/sequence_skip.h"

namespace platform {
namespace {

constexpr unsigned char kEsc = 0x1B;

bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7E; }
bool IsBody(unsigned char b) { return b >= 0x20 && b <= 0x3F; }

}  // namespace

bool SequenceSkipper::Continue(Stage next, TimePoint now) {
  stage_ = next;
  ++length_;
  last_ = now;
  return true;
}

bool SequenceSkipper::Skips(char byte, TimePoint now) {
  const auto b = static_cast<unsigned char>(byte);
  if (stage_ != Stage::kNone && now - last_ > kGap) stage_ = Stage::kNone;
  if (b == kEsc) {  // a sequence begins; one left unfinished is dropped
    length_ = 0;
    return Continue(Stage::kEscape, now);
  }
  const Stage stage = stage_;
  stage_ = Stage::kNone;
  switch (stage) {
    case Stage::kNone:
      return false;
    case Stage::kEscape:
      // Any other byte after ESC is a key: the ESC was a lone ESC.
      if (b != '[' && b != 'O') return false;
      csi_ = b == '[';
      return Continue(Stage::kBody, now);
    case Stage::kBody:
      // The linux console's F1 to F5: ESC [ [ and a letter.
      if (b == '[' && csi_ && length_ == 2) return Continue(Stage::kLinuxKey, now);
      if (IsFinal(b)) return true;
      // A control byte, DEL or a letter above 127 cuts the sequence short
      // and is a key of its own.
      if (!IsBody(b)) return false;
      if (length_ + 1 >= kMaxLength) return true;
      return Continue(Stage::kBody, now);
    case Stage::kLinuxKey:
      return b >= 0x20 && b <= 0x7E;
  }
  return false;
}

}  // namespace platform
