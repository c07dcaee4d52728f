// The CP437 <-> UTF-8 filter: off it changes nothing; on, every CP437 byte
// from 0x80 goes out as its character while controls and escape sequences
// stay as they are, and UTF-8 typed by the caller comes in as CP437 bytes
// however the reads cut it, with nothing broken let through.
#include "platform/lines/utf8_filter.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/lines/line_filter.h"
#include "screen/cp437.h"
#include "support/fakes.h"

namespace {

std::string Out(platform::Utf8Filter& f, std::string_view bytes) {
  std::string out;
  f.Outgoing(bytes, out);
  return out;
}

std::string In(platform::Utf8Filter& f, std::string_view bytes) {
  std::string in, reply;
  f.Incoming(bytes, in, reply);
  EXPECT_EQ(reply, "");
  return in;
}

std::string AllBytes() {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  return all;
}

TEST(Utf8Filter, OffPassesEveryByteBothWays) {
  platform::Utf8Filter f;
  EXPECT_EQ(Out(f, AllBytes()), AllBytes());
  EXPECT_EQ(In(f, AllBytes()), AllBytes());
}

TEST(Utf8Filter, OutgoingTranslatesOnlyBytesFrom0x80) {
  platform::Utf8Filter f;
  ASSERT_TRUE(f.SetUtf8(true));
  EXPECT_EQ(Out(f, "\x1b[1;44m\xdb\xdc\xdf\x1b[2;5H\xc9\xcd\xbb\r\n\a\x01\x7f"),
            "\x1b[1;44m█▄▀\x1b[2;5H╔═╗\r\n\a\x01\x7f");
  EXPECT_EQ(Out(f, "\xb0\xb1\xb2 \x80\xff"), "░▒▓ Ç\xc2\xa0");
  EXPECT_EQ(Out(f, ""), "");
}

// The translation copies in fixed-size steps into room it sizes itself:
// at every length, and after what the buffer already held, the output is
// each byte's own text and nothing more.
TEST(Utf8Filter, OutgoingIsEachBytesTextAtEveryLength) {
  std::string mixed;
  for (int i = 0; i < 300; ++i) mixed += static_cast<char>((i * 97 + i / 7) & 0xFF);
  platform::Utf8Filter f;
  f.SetUtf8(true);
  for (size_t n = 0; n <= mixed.size(); ++n) {
    std::string want = "held";
    for (unsigned char b : mixed.substr(0, n)) {
      if (b < 0x80)
        want += static_cast<char>(b);
      else
        want += screen::Cp437ToUtf8(b);
    }
    std::string out = "held";
    f.Outgoing(std::string_view(mixed).substr(0, n), out);
    ASSERT_EQ(out, want) << "length " << n;
  }
}

// Every byte the door can send comes back as itself when the caller types
// what the door showed, cut at every offset; bytes below 0x80 are ASCII
// and controls, which pass both ways untouched.
TEST(Utf8Filter, EveryCp437ByteSurvivesTheRoundTripCutAnywhere) {
  std::string sent;
  for (int b = 0x80; b < 256; ++b) sent += static_cast<char>(b);
  sent = "a\x1b[6n" + sent + "z";
  platform::Utf8Filter door;
  door.SetUtf8(true);
  std::string wire = Out(door, sent);
  for (size_t cut = 0; cut <= wire.size(); ++cut) {
    platform::Utf8Filter f;
    f.SetUtf8(true);
    std::string got = In(f, wire.substr(0, cut));
    got += In(f, wire.substr(cut));
    ASSERT_EQ(got, sent) << "cut at " << cut;
  }
}

// Every character a byte at a time, too: each read holds at most one
// character's start and lets nothing out before the character is whole.
TEST(Utf8Filter, ByteAtATimeHoldsTheCharacterUntilWhole) {
  platform::Utf8Filter f;
  f.SetUtf8(true);
  EXPECT_EQ(In(f, "\xe2"), "");
  EXPECT_EQ(In(f, "\x96"), "");
  EXPECT_EQ(In(f, "\x88"), "\xdb");  // █
  EXPECT_EQ(In(f, "\xc3"), "");
  EXPECT_EQ(In(f, "\xa9x"), "\x82x");  // é
}

struct Typed {
  const char* name;
  std::string utf8, cp437;
  size_t dropped = 0;  // whole characters dropped (broken bytes are not counted)
};

void PrintTo(const Typed& t, std::ostream* os) { *os << t.name; }

class Utf8FilterInput : public ::testing::TestWithParam<Typed> {};

TEST_P(Utf8FilterInput, DecodesOrDrops) {
  const Typed& t = GetParam();
  for (size_t cut = 0; cut <= t.utf8.size(); ++cut) {
    platform::Utf8Filter f;
    f.SetUtf8(true);
    std::string got = In(f, t.utf8.substr(0, cut));
    got += In(f, t.utf8.substr(cut));
    EXPECT_EQ(got, t.cp437) << "cut at " << cut;
    EXPECT_EQ(f.DroppedCharacters(), t.dropped) << "cut at " << cut;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8FilterInput,
    ::testing::Values(Typed{"ascii_and_arrow_key", "ab\x1b[A\r", "ab\x1b[A\r"},
                      Typed{"accented_letters", "Grüße",
                            "Gr\x81\xe1"
                            "e"},
                      Typed{"not_in_cp437_dropped", "a€b😀c", "abc", 2},
                      // ☺ and ⌂ are glyphs the PC draws for 0x01 and 0x7F:
                      // typed, they would be controls, so they are dropped.
                      Typed{"control_glyphs_dropped", "a☺b⌂c", "abc", 2},
                      Typed{"stray_continuation_dropped",
                            "a\x80\xbf"
                            "b",
                            "ab"},
                      Typed{"lead_broken_off", "a\xc3z\xe2\x96q", "azq"},
                      // A whole sequence of three that is no character counts as one.
                      Typed{"overlong_dropped", "a\xc0\xa1\xe0\x80\xa1z", "az", 1},
                      Typed{"never_utf8_bytes", "a\xfe\xff\xf5z", "az"},
                      Typed{"no_break_space", "\xc2\xa0", "\xff"}),
    [](const ::testing::TestParamInfo<Typed>& p) { return std::string(p.param.name); });

TEST(Utf8Filter, SwitchingDropsAHeldStart) {
  platform::Utf8Filter f;
  f.SetUtf8(true);
  EXPECT_EQ(In(f, "\xe2\x96"), "");
  f.SetUtf8(false);
  EXPECT_EQ(In(f, "\x88x"), "\x88x");
}

// On a built line the session turns translation on through the line
// itself.
TEST(Utf8FilterLine, TurnedOnThroughTheLine) {
  fakes::FakeClock clock;
  auto owned = std::make_unique<fakes::FakeLine>(clock);
  fakes::FakeLine* transport = owned.get();
  std::vector<std::unique_ptr<platform::LineFilter>> filters;
  filters.push_back(std::make_unique<platform::Utf8Filter>());
  auto line = platform::WithFilters(std::move(owned), std::move(filters));
  ASSERT_TRUE(line->Open());
  line->Write("\xdb");
  EXPECT_EQ(transport->sent, "\xdb");
  EXPECT_TRUE(line->SetUtf8(true));
  line->Write("\xdb");
  EXPECT_EQ(transport->sent, "\xdb█");
  transport->Type("\xe2\x96");
  EXPECT_EQ(line->Waiting(), 0u);
  transport->Type("\x88");
  char c = 0;
  EXPECT_EQ(line->Read({&c, 1}).count, 1u);
  EXPECT_EQ(static_cast<unsigned char>(c), 0xdb);
  transport->Type("€");
  EXPECT_EQ(line->Waiting(), 0u);
  EXPECT_EQ(line->DroppedCharacters(), 1u);
}

}  // namespace
