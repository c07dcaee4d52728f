// Large letters on the local screen: each character drawn from an 8x8 dot
// pattern, one screen cell per dot.
#include <array>
#include <string>

#include "screen/screen.h"
#include "terminal/geometry.h"
#include "terminal/helpers.h"

namespace terminal {
namespace {

// Dot patterns, eight rows of eight dots, '#' set. Only the letters the
// error banner needs are drawn; any other character leaves its 8x8 box
// untouched, like a blank.
struct Glyph {
  char ch;
  std::array<const char*, 8> rows;
};

constexpr Glyph kGlyphs[] = {
    {'E',
     {".######.", ".##.....", ".##.....", ".#####..", ".##.....", ".##.....", ".######.",
      "........"}},
    {'R',
     {".#####..", ".##..##.", ".##..##.", ".#####..", ".##.##..", ".##..##.", ".##..##.",
      "........"}},
    {'O',
     {"..####..", ".##..##.", ".##..##.", ".##..##.", ".##..##.", ".##..##.", "..####..",
      "........"}},
    {'!',
     {"...##...", "..####..", "..####..", "...##...", "...##...", "........", "...##...",
      "........"}},
};

const Glyph* FindGlyph(char c) {
  for (const Glyph& g : kGlyphs)
    if (g.ch == c) return &g;
  return nullptr;
}

// One font row of a character as eight bits, most significant dot first.
uint8_t FontRow(char c, int r) {
  const Glyph* g = FindGlyph(c);
  if (!g) return 0;
  uint8_t bits = 0;
  for (int b = 0; b < 8; ++b)
    if (g->rows[r][b] == '#') bits = static_cast<uint8_t>(bits | (0x80 >> b));
  return bits;
}

}  // namespace

// A set dot at font row r, bit b of the i-th character puts fill at screen
// row row + r, column col + 8 i + b; clear dots leave the cell alone.
void BigText(Session& s, const std::string& text, const std::string& fill, screen::Row row,
             screen::Col col, uint8_t attribute) {
  screen::Screen& scr = *s.dev.screen;
  uint8_t ch = fill.empty() ? 219 : static_cast<uint8_t>(fill[0]);
  for (int r = 0; r < 8; ++r) {
    screen::Row y = row + r;
    if (y < kTopRow || y > kStatusBottom) continue;
    for (size_t i = 0; i < text.size(); ++i) {
      uint8_t bits = FontRow(text[i], r);
      for (int b = 0; b < 8; ++b) {
        screen::Col x = col + 8 * static_cast<int>(i) + b;
        if ((bits & (0x80 >> b)) && x >= kLeftCol && x <= kRightCol)
          scr.PutCell(y, x, ch, attribute);
      }
    }
  }
}

}  // namespace terminal
