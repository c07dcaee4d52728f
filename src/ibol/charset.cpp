// Peers' texts in the charsets their CHRS kludges name, read as CP437.
#include "ibol/charset.h"

#include <array>
#include <cstdint>

#include "platform/base/text.h"
#include "screen/cp437.h"

namespace ibol {
namespace {

// Unicode of the bytes 0x80 to 0xFF in CP850.
constexpr std::array<uint16_t, 128> kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557,
    0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB,
    0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, 0x00DE, 0x00DA, 0x00DB, 0x00D9,
    0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

constexpr char kMissing = '?';
constexpr uint32_t kNoBreakSpace = 0xA0;

// One UTF-8 character at t[i], its length in n; a broken or overlong
// sequence is one byte of nothing (0xFFFFFFFF).
uint32_t DecodeUtf8(std::string_view t, size_t i, size_t& n) {
  unsigned char c = static_cast<unsigned char>(t[i]);
  n = 1;
  if (c < 0x80) return c;
  size_t len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (len == 0 || c >= 0xF5 || i + len > t.size()) return 0xFFFFFFFFu;
  uint32_t cp = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    unsigned char d = static_cast<unsigned char>(t[i + k]);
    if ((d & 0xC0) != 0x80) return 0xFFFFFFFFu;
    cp = cp << 6 | (d & 0x3F);
  }
  static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return 0xFFFFFFFFu;
  n = len;
  return cp;
}

// The code points of the bytes 0x80 to 0xFE, from the table the local
// screen draws with.
const std::array<uint32_t, 127>& HighCodePoints() {
  static const std::array<uint32_t, 127> table = [] {
    std::array<uint32_t, 127> t{};
    for (size_t i = 0; i < t.size(); ++i) {
      size_t n = 0;
      t[i] = DecodeUtf8(screen::Cp437ToUtf8(static_cast<uint8_t>(0x80 + i)), 0, n);
    }
    return t;
  }();
  return table;
}

// The CP437 byte of a code point, or "?" when CP437 has none. A no-break
// space is a blank: its byte, 0xFF, is not one to store.
char FromUnicode(uint32_t cp) {
  if (cp < 0x80) return static_cast<char>(cp);
  if (cp == kNoBreakSpace) return ' ';
  const std::array<uint32_t, 127>& high = HighCodePoints();
  for (size_t i = 0; i < high.size(); ++i)
    if (high[i] == cp) return static_cast<char>(0x80 + i);
  return kMissing;
}

}  // namespace

Charset CharsetOf(const std::vector<std::string>& kludges) {
  for (const std::string& k : kludges) {
    std::string_view v = k;
    if (v.size() < 5 || !platform::SameLetters(v.substr(0, 5), "CHRS:")) continue;
    v.remove_prefix(5);
    size_t start = v.find_first_not_of(' ');
    if (start == std::string_view::npos) return Charset::kCp437;
    v = v.substr(start);
    v = v.substr(0, v.find(' '));
    if (platform::SameLetters(v, "UTF-8") || platform::SameLetters(v, "UTF8"))
      return Charset::kUtf8;
    if (platform::SameLetters(v, "LATIN-1") || platform::SameLetters(v, "LATIN1") ||
        platform::SameLetters(v, "ISO-8859-1") || platform::SameLetters(v, "ISO8859-1"))
      return Charset::kLatin1;
    if (platform::SameLetters(v, "CP850")) return Charset::kCp850;
    return Charset::kCp437;
  }
  return Charset::kCp437;
}

std::string ToCp437(std::string_view text, Charset charset) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = 1;
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (charset == Charset::kUtf8) {
      uint32_t cp = DecodeUtf8(text, i, n);
      out += cp == 0xFFFFFFFFu ? kMissing : FromUnicode(cp);
    } else if (charset == Charset::kLatin1) {
      out += c < 0xA0 ? kMissing : FromUnicode(c);  // 0x80-0x9F: C1 controls
    } else if (charset == Charset::kCp850) {
      out += FromUnicode(kCp850[c - 0x80]);
    } else {
      out += c == 0xFF ? ' ' : static_cast<char>(c);
    }
    i += n;
  }
  return out;
}

}  // namespace ibol
