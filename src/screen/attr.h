// The CP437 text attribute byte of a screen cell: bits 0-3 foreground,
// bits 4-6 background, bit 7 blink. The one place that packs and unpacks
// it, for the local screen, the status lines and the saved-screen replay.
#pragma once

#include <cstdint>

namespace screen {

// (fg AND 16) x 8 + (bg AND 15) x 16 + (fg AND 15), kept to 8 bits: a
// foreground of 16 or more blinks, and so does a background of 8 to 15.
constexpr uint8_t PackAttr(int fg, int bg) {
  return static_cast<uint8_t>(((fg & 16) * 8 + (bg & 15) * 16 + (fg & 15)) & 0xFF);
}
inline void PackAttr(int fg, int bg, uint8_t& attribute) { attribute = PackAttr(fg, bg); }

// PC colour order (black blue green cyan red magenta brown grey) and ANSI
// order (black red green yellow blue magenta cyan white) differ by swapping
// bits 0 and 2; the swap is its own inverse.
constexpr int SwapRedBlue(int c) { return (c & 2) | (c & 1) << 2 | (c & 4) >> 2; }

// fg = bits 0-3, plus 16 when the blink bit is set; bg = bits 4-6.
inline void UnpackAttr(int& fg, int& bg, uint8_t attribute) {
  fg = (attribute & 15) + ((attribute & 0x80) ? 16 : 0);
  bg = (attribute / 16) & 7;
}

}  // namespace screen
