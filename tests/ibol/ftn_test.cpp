// FTN addresses and the JAM CRC-32.
#include "ibol/ftn.h"

#include <gtest/gtest.h>

namespace {

using ibol::Address;

TEST(ParseAddress, FormsAndFaults) {
  struct Case {
    const char* text;
    bool ok;
    Address a;
  } cases[] = {
      {"21:1/100", true, {21, 1, 100, 0}},
      {"21:1/100.0", true, {21, 1, 100, 0}},
      {"21:1/100.7", true, {21, 1, 100, 7}},
      {"21:1/100@fsxnet", true, {21, 1, 100, 0}},
      {"2:280/464.1@fidonet", true, {2, 280, 464, 1}},
      {"", false, {}},
      {"21:1", false, {}},
      {"21:1/", false, {}},
      {"21/1:100", false, {}},
      {"0:1/100", false, {}},
      {"21:1/100.", false, {}},
      {"21:1/100 ", false, {}},
      {" 21:1/100", false, {}},
      {"21:1/65536", false, {}},
      {"21:1/100@", false, {}},
      {"21:-1/100", false, {}},
      {"fsxnet", false, {}},
  };
  for (const Case& c : cases) {
    std::optional<Address> a = ibol::ParseAddress(c.text);
    EXPECT_EQ(a.has_value(), c.ok) << c.text;
    if (a && c.ok) {
      EXPECT_EQ(*a, c.a) << c.text;
    }
  }
}

TEST(FormatAddress, PointOnlyWhenSet) {
  EXPECT_EQ(ibol::FormatAddress({21, 1, 100, 0}), "21:1/100");
  EXPECT_EQ(ibol::FormatAddress({21, 1, 100, 3}), "21:1/100.3");
  EXPECT_EQ(ibol::LeadingAddress("21:1/101.0 2883c300"), (Address{21, 1, 101, 0}));
  EXPECT_FALSE(ibol::LeadingAddress("nonsense 1234").has_value());
}

TEST(JamCrc, TheJamVariantOfLowerCasedText) {
  // CRC-32 without its final complement: the catalogue's check value.
  EXPECT_EQ(ibol::JamCrc("123456789"), 0x340BC6D9u);
  EXPECT_EQ(ibol::JamCrc("IBBS1LINE"), ibol::JamCrc("ibbs1line"));
  EXPECT_EQ(ibol::JamCrc("ibbs1line"), 0x8676A317u);
  EXPECT_EQ(ibol::JamCrc(""), 0xFFFFFFFFu);
}

}  // namespace
