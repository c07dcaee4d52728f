// The number conversion every reader uses.
#include <gtest/gtest.h>

#include <cstdint>

#include "dropfiles/dropfiles.h"
#include "dropfiles/formats.h"

namespace dropfiles {
namespace {

TEST(Number, LeadingDecimalPartRoundedHalfToEvenAndClamped) {
  struct Case {
    const char* text;
    int16_t value;
  } cases[] = {
      {"", 0},      {"abc", 0},       {"12abc", 12},      {" 1 2\t3", 123}, {"- 5", -5},
      {"+7", 7},    {"1\n2", 12},     {"COM1:", 0},       {"1,000", 1},     {"0.5", 0},
      {"1.5", 2},   {"2.5", 2},       {"3.5", 4},         {"-2.5", -2},     {"12.7", 13},
      {".5x", 0},   {"1e2", 100},     {"1D2", 100},       {"1E", 1},        {"2e-1", 0},
      {"&H1F", 31}, {"&hff", 255},    {"&O17", 15},       {"&O9", 0},       {" &H 10", 16},
      {"&", 0},     {"99999", 32767}, {"-99999", -32768}, {"1e999", 32767}, {"32767.5", 32767},
      {"-", 0},     {".", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Number16(c.text), c.value) << '"' << c.text << '"';
}

TEST(Number, ThirtyTwoBitFields) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"70000", 70000},
      {"2147483646.5", 2147483646},
      {"2147483647.5", INT32_MAX},
      {"-3000000000", INT32_MIN},
      {"99999999999999999999999", INT32_MAX},
      {"&HFFFFFFFFFF", INT32_MAX},
  };
  for (const Case& c : cases) EXPECT_EQ(Number32(c.text), c.value) << c.text;
}

TEST(Number, TimeOfDayToMinutes) {
  struct Case {
    const char* time;
    int16_t minute;
  } cases[] = {{"14:05", 845}, {"00:00", 0}, {"23:59", 1439}, {"", 0}, {"9", 549}};
  for (const Case& c : cases) EXPECT_EQ(TimeToMinute(c.time), c.minute) << c.time;
}

}  // namespace
}  // namespace dropfiles
