// Terminal key bytes decoded into the PC keys the key handler expects.
#include "platform/console/keydecode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/loop/pc_keys.h"

namespace {

using platform::DecodeKey;
using platform::ExtendedKey;
using platform::KeyMatch;

struct KeyCase {
  std::string input;
  bool final;
  KeyMatch match;
  std::string key;
  size_t length;
};

TEST(DecodeKey, Table) {
  const auto F = KeyMatch::kFound, N = KeyMatch::kNotFound, P = KeyMatch::kPartial;
  const KeyCase cases[] = {
      // Ordinary bytes.
      {"a", false, F, "a", 1},
      {"ab", false, F, "a", 1},
      {"\r", false, F, "\r", 1},
      {"\n", false, F, "\r", 1},
      {"\x7f", false, F, "\b", 1},
      {"\b", false, F, "\b", 1},
      {std::string(1, '\0'), false, N, "", 1},
      // ESC alone waits for more unless the timer ran out.
      {"\x1b", false, P, "", 0},
      {"\x1b", true, F, "\x1b", 1},
      {"\x1b\x1b", false, F, "\x1b", 1},
      {"\x1b\r", false, F, "\x1b", 1},
      // Function keys in xterm, vt220 and linux console forms.
      {"\x1bOR", false, F, ExtendedKey(0x3D), 3},
      {"\x1b[13~", false, F, ExtendedKey(0x3D), 5},
      {"\x1b[[C", false, F, ExtendedKey(0x3D), 4},
      {"\x1b[1;2R", false, F, ExtendedKey(0x3D), 6},
      {"\x1bOS", false, F, ExtendedKey(0x3E), 3},
      {"\x1b[14~", false, F, ExtendedKey(0x3E), 5},
      {"\x1b[[D", false, F, ExtendedKey(0x3E), 4},
      {"\x1b[15~", false, F, ExtendedKey(0x3F), 5},
      {"\x1b[[E", false, F, ExtendedKey(0x3F), 4},
      {"\x1b[18~", false, F, ExtendedKey(0x41), 5},
      {"\x1b[19~", false, F, ExtendedKey(0x42), 5},
      {"\x1b[20~", false, F, ExtendedKey(0x43), 5},
      {"\x1b[21~", false, F, ExtendedKey(0x44), 5},
      {"\x1b[21;5~", false, F, ExtendedKey(0x44), 7},
      // Home and arrows.
      {"\x1b[H", false, F, ExtendedKey(0x47), 3},
      {"\x1b[1~", false, F, ExtendedKey(0x47), 4},
      {"\x1bOH", false, F, ExtendedKey(0x47), 3},
      {"\x1b[7~", false, F, ExtendedKey(0x47), 4},
      {"\x1b[A", false, F, ExtendedKey(0x48), 3},
      {"\x1b[B", false, F, ExtendedKey(0x50), 3},
      {"\x1b[C", false, F, ExtendedKey(0x4D), 3},
      {"\x1b[D", false, F, ExtendedKey(0x4B), 3},
      {"\x1bOA", false, F, ExtendedKey(0x48), 3},
      {"\x1bOD", false, F, ExtendedKey(0x4B), 3},
      {"\x1b[1;5A", false, F, ExtendedKey(0x48), 6},
      {"\x1b[Axyz", false, F, ExtendedKey(0x48), 3},
      // Alt-X and Alt-N.
      {"\x1bx", false, F, ExtendedKey(0x2D), 2},
      {"\x1bX", false, F, ExtendedKey(0x2D), 2},
      {"\x1bn", false, F, ExtendedKey(0x31), 2},
      {"\x1bN", false, F, ExtendedKey(0x31), 2},
      // Keys that are not ours are skipped whole.
      {"\x1b[99~", false, N, "", 5},
      {"\x1b[Z", false, N, "", 3},
      {"\x1b[F", false, N, "", 3},
      {"\x1bOP", false, N, "", 3},
      {"\x1b[[A", false, N, "", 4},
      {"\x1bq", false, N, "", 2},
      {"\x1b[?1;2c", false, N, "", 7},
      {"\x1b[1\x1b[A", false, N, "", 3},
      {"\x1b[" + std::string(40, '1') + "~", false, N, "", 32},
      // Cut short: wait, or drop once nothing more is coming.
      {"\x1b[", false, P, "", 0},
      {"\x1b[1", false, P, "", 0},
      {"\x1b[13", false, P, "", 0},
      {"\x1bO", false, P, "", 0},
      {"\x1b[[", false, P, "", 0},
      {"\x1b[13", true, N, "", 4},
      {"\x1b[[", true, N, "", 3},
      // UTF-8 from the terminal comes back as the PC character.
      {"é", false, F, "\x82", 2},
      {"█", false, F, "\xdb", 3},
      {"€", false, N, "", 3},
      {"\xc3", false, P, "", 0},
      // A byte above 127 that starts no whole character is no key.
      {"\xc3", true, N, "", 1},
      {"\xc3"
       "A",
       false, N, "", 1},
      {"\xb0", false, N, "", 1},
      {"\xff", false, N, "", 1},
  };
  for (const auto& c : cases) {
    auto d = DecodeKey(c.input, c.final);
    std::string name = testing::PrintToString(c.input) + (c.final ? " final" : "");
    EXPECT_EQ(d.match, c.match) << name;
    EXPECT_EQ(d.key, c.key) << name;
    EXPECT_EQ(d.length, c.length) << name;
  }
}

// Decodes chunks as the keyboard reads them: keys as they complete, then
// the rest settled once no more bytes come.
std::vector<std::string> DecodeChunks(const std::vector<std::string>& chunks) {
  std::vector<std::string> keys;
  std::string buf;
  auto drain = [&](bool final) {
    while (!buf.empty()) {
      auto d = DecodeKey(buf, final);
      if (d.match == KeyMatch::kPartial) return;
      if (d.match == KeyMatch::kFound) keys.push_back(d.key);
      buf.erase(0, d.length);
    }
  };
  for (const auto& chunk : chunks) {
    buf += chunk;
    drain(false);
  }
  drain(true);
  return keys;
}

TEST(DecodeKey, SplitInputGivesTheSameKeys) {
  const std::string stream =
      "ab\x1b[A\x1bOR\x1b[21~\x1b[5~c\x1bx\x1b[[E\x7f\xc3\xa9\xe2\x96\x88\x1b[1;5D\r";
  const std::vector<std::string> want = {"a",
                                         "b",
                                         ExtendedKey(0x48),
                                         ExtendedKey(0x3D),
                                         ExtendedKey(0x44),
                                         "c",
                                         ExtendedKey(0x2D),
                                         ExtendedKey(0x3F),
                                         "\b",
                                         "\x82",
                                         "\xdb",
                                         ExtendedKey(0x4B),
                                         "\r"};
  EXPECT_EQ(DecodeChunks({stream}), want);
  std::vector<std::string> bytes;
  for (char c : stream) bytes.emplace_back(1, c);
  EXPECT_EQ(DecodeChunks(bytes), want);
  for (size_t split = 0; split <= stream.size(); ++split) {
    EXPECT_EQ(DecodeChunks({stream.substr(0, split), stream.substr(split)}), want) << split;
  }
}

TEST(DecodeKey, AlwaysMovesOnOnceSettled) {
  // Whatever the bytes, a settled decode consumes at least one byte and no
  // more than it was given, so a reader can never stall or overrun.
  for (int a = 0; a < 256; ++a) {
    for (const char* tail : {"", "[", "[1", "O", "[[", "\x80", "\xe2\x96"}) {
      std::string buf = std::string(1, static_cast<char>(a)) + tail;
      auto d = DecodeKey(buf, true);
      ASSERT_NE(d.match, KeyMatch::kPartial) << a;
      ASSERT_GE(d.length, 1u) << a;
      ASSERT_LE(d.length, buf.size()) << a;
    }
  }
}

}  // namespace
