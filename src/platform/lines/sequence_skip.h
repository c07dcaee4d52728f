// Escape sequences among a caller's bytes. The keys a terminal sends as
// ESC [ ... final (CSI) and ESC O x (SS3), arrows, function keys, a
// cursor-position report however late, are not characters the caller
// typed: none of their bytes may reach an answer, a pause or a question.
// Fed one byte at a time with the clock time it was read.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class SequenceSkipper {
 public:
  // The longest sequence dropped whole: at that length it is dropped and
  // the bytes after it stand on their own, so no input holds the reader.
  static constexpr size_t kMaxLength = 32;
  // The longest pause between two bytes of one sequence. A sequence that
  // a pause cuts is dropped as far as it came (an ESC alone is a lone
  // ESC), and the next byte starts afresh.
  static constexpr int64_t kGapMs = 200;

  // True when byte belongs to an escape sequence, the ESC that starts it
  // included, and is dropped; false when it is a key of its own.
  bool Skips(char byte, int64_t nowMs);

 private:
  enum class Stage { kNone, kEscape, kBody, kLinuxKey };
  bool Continue(Stage next, int64_t nowMs);

  Stage stage_ = Stage::kNone;
  bool csi_ = false;   // ESC [ rather than ESC O
  size_t length_ = 0;  // bytes of the sequence so far
  int64_t lastMs_ = 0;
};

}  // namespace platform
