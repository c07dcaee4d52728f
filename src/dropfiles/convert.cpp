// Conversions shared by the readers and writers: numbers read from text,
// flags, times of day, and the text helpers with BASIC's forgiving bounds.
#include <cmath>
#include <cstdlib>

#include "dropfiles/formats.h"

namespace dropfiles {
namespace {

bool Skipped(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of the digits of base (8 or 16) at the start of t.
double RadixValue(std::string_view t, int base) {
  double v = 0;
  for (char c : t) {
    int d;
    if (IsDigit(c))
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      break;
    if (d >= base) break;
    v = v * base + d;
  }
  return v;
}

// The decimal number at the start of t: sign, digits, point, exponent
// (E or D). Stops at the first character that cannot continue it.
double DecimalValue(std::string_view t) {
  std::string num;
  size_t i = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) num += t[i++];
  bool digits = false;
  while (i < t.size() && IsDigit(t[i])) {
    num += t[i++];
    digits = true;
  }
  if (i < t.size() && t[i] == '.') {
    num += t[i++];
    while (i < t.size() && IsDigit(t[i])) {
      num += t[i++];
      digits = true;
    }
  }
  if (!digits) return 0;
  if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
    size_t j = i + 1;
    std::string exp = "e";
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) exp += t[j++];
    if (j < t.size() && IsDigit(t[j])) {
      while (j < t.size() && IsDigit(t[j])) exp += t[j++];
      num += exp;
    }
  }
  return std::strtod(num.c_str(), nullptr);
}

// Rounds to the nearest integer, halves to the even neighbour.
double RoundEven(double v) {
  if (!std::isfinite(v)) return v;
  double low = std::floor(v);
  double diff = v - low;
  if (diff < 0.5) return low;
  if (diff > 0.5) return low + 1;
  return std::fmod(low, 2) == 0 ? low : low + 1;
}

}  // namespace

double NumberValue(std::string_view text) {
  std::string t;
  for (char c : text) {
    if (!Skipped(c)) t += c;
  }
  if (t.size() >= 2 && t[0] == '&') {
    if (t[1] == 'H' || t[1] == 'h') return RadixValue(std::string_view(t).substr(2), 16);
    if (t[1] == 'O' || t[1] == 'o') return RadixValue(std::string_view(t).substr(2), 8);
  }
  return DecimalValue(t);
}

int16_t Clamp16(double v) {
  if (std::isnan(v)) return 0;
  if (v >= INT16_MAX) return INT16_MAX;
  if (v <= INT16_MIN) return INT16_MIN;
  return static_cast<int16_t>(v);
}

int32_t Clamp32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= INT32_MAX) return INT32_MAX;
  if (v <= INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

int16_t Number16(const std::string& text) { return Clamp16(RoundEven(NumberValue(text))); }
int32_t Number32(const std::string& text) { return Clamp32(RoundEven(NumberValue(text))); }

bool YesFlag(const std::string& text) { return text == "Y"; }

int16_t TimeToMinute(const std::string& time) {
  double hours = RoundEven(NumberValue(Left(time, 2)) * 60);
  return Clamp16(RoundEven(hours + NumberValue(Right(time, 2))));
}

std::string Left(std::string_view t, size_t n) { return std::string(t.substr(0, n)); }

std::string Right(std::string_view t, size_t n) {
  return n >= t.size() ? std::string(t) : std::string(t.substr(t.size() - n));
}

std::string Mid(std::string_view t, size_t start1, size_t n) {
  if (start1 < 1 || start1 > t.size()) return {};
  return std::string(t.substr(start1 - 1, n));
}

bool EndsWith(std::string_view t, std::string_view tail) {
  return t.size() >= tail.size() && t.substr(t.size() - tail.size()) == tail;
}

bool Contains(std::string_view t, std::string_view part) {
  return t.find(part) != std::string_view::npos;
}

std::string ReplaceTail(std::string_view t, size_t n, std::string_view tail) {
  size_t keep = n >= t.size() ? 0 : t.size() - n;
  return std::string(t.substr(0, keep)) + std::string(tail);
}

std::string SignedText(long v) { return v < 0 ? std::to_string(v) : " " + std::to_string(v); }

std::string YesNo(bool on) { return on ? "Y" : "N"; }

}  // namespace dropfiles
