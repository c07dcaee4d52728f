// The caller's escape sequences dropped whole, and what a cut one leaves.
#include "platform/lines/sequence_skip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::SequenceSkipper;

// Bytes read at moments of the clock.
struct Piece {
  int64_t at;  // ms
  std::string bytes;
};

// The bytes that stand on their own, in order.
std::string Kept(const std::vector<Piece>& pieces) {
  SequenceSkipper skip;
  std::string kept;
  for (const Piece& p : pieces) {
    for (char c : p.bytes) {
      if (!skip.Skips(c, platform::TimePoint{platform::Duration{p.at}})) kept += c;
    }
  }
  return kept;
}

TEST(SequenceSkipper, DropsWholeSequences) {
  struct Case {
    std::string typed, kept;
  } cases[] = {
      {"a\x1b[Ab", "ab"},                       // an arrow
      {"\x1b[15~touch x", "touch x"},           // F5
      {"\x1b[1;5Cz", "z"},                      // a modified arrow
      {"\x1bOPq", "q"},                         // SS3 F1
      {"\x1bOAq", "q"},                         // SS3 Up
      {"\x1b[24;80RY", "Y"},                    // a cursor-position report
      {"\x1b[?1;2cY", "Y"},                     // a device attributes answer
      {"\x1b[[Eq", "q"},                        // the linux console's F5
      {"\x1bY", "Y"},                           // a lone ESC, then a key
      {"\x1b\x1b[Aq", "q"},                     // ESC, then a sequence
      {"\x1b[1\r", "\r"},                       // cut by a control byte
      {"\x1b[2\x7f", "\x7f"},                   // DEL cuts it and is a key
      {"\x1b[3\x1b[B", ""},                     // a new sequence cuts the old
      {std::string("\x1b[\x84z", 4), "\x84z"},  // a letter above 127 cuts it
  };
  for (const Case& c : cases)
    EXPECT_EQ(Kept({{0, c.typed}}), c.kept) << testing::PrintToString(c.typed);
}

// However long the parameters run, the reader is out of the sequence at
// its cap: what follows stands on its own.
TEST(SequenceSkipper, CapsTheLength) {
  const size_t body = SequenceSkipper::kMaxLength - 2;  // after ESC [
  EXPECT_EQ(Kept({{0, "\x1b[" + std::string(body + 10, '1') + "~x"}}), std::string(10, '1') + "~x");
}

// A pause longer than the gap ends a sequence: ESC alone was a lone ESC,
// and the bytes that come later are keys. Within the gap the pieces of one
// sequence are dropped together, however many reads they take.
TEST(SequenceSkipper, APauseCutsASequence) {
  const int64_t gap = SequenceSkipper::kGap.count();
  EXPECT_EQ(Kept({{0, "\x1b"}, {gap + 1, "[A"}}), "[A");
  EXPECT_EQ(Kept({{0, "\x1b[1"}, {gap + 1, "5~"}}), "5~");
  EXPECT_EQ(Kept({{0, "\x1b"}, {gap, "["}, {2 * gap, "15"}, {3 * gap, "~"}, {3 * gap, "k"}}), "k");
}

}  // namespace
