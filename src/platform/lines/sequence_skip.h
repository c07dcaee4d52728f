// Escape sequences among a caller's bytes. The keys a terminal sends as
// ESC [ ... final (CSI) and ESC O x (SS3), arrows, function keys, a
// cursor-position report however late, are not characters the caller
// typed: none of their bytes may reach an answer, a pause or a question.
// Fed one byte at a time with the time on the clock it was read.
#pragma once

#include <cstddef>

#include "platform/loop/clock.h"

namespace platform {

class SequenceSkipper {
 public:
  // The longest sequence dropped whole: at that length it is dropped and
  // the bytes after it stand on their own, so no input holds the reader.
  static constexpr size_t kMaxLength = 32;
  // The longest pause between two bytes of one sequence. A sequence that
  // a pause cuts is dropped as far as it came (an ESC alone is a lone
  // ESC), and the next byte starts afresh.
  static constexpr Duration kGap{200};

  // True when byte belongs to an escape sequence, the ESC that starts it
  // included, and is dropped; false when it is a key of its own.
  bool Skips(char byte, TimePoint now);

 private:
  enum class Stage { kNone, kEscape, kBody, kLinuxKey };
  bool Continue(Stage next, TimePoint now);

  Stage stage_ = Stage::kNone;
  bool csi_ = false;   // ESC [ rather than ESC O
  size_t length_ = 0;  // bytes of the sequence so far
  TimePoint last_{};   // when the last byte of the sequence came
};

}  // namespace platform
