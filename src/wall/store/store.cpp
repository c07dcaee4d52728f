// SCRAWL.DTA, the wall's ten lines (oldest first), and the wall screen that
// paints them between two bands of bricks.
#include "wall/store/store.h"

#include <string>

#include "platform/files/files.h"
#include "terminal/display.h"
#include "terminal/screen_ops.h"

namespace wall {
namespace {

const char* const kWallFile = "SCRAWL.DTA";

std::string Rep(unsigned char byte, int count) {
  return std::string(static_cast<size_t>(count), static_cast<char>(byte));
}

std::string Byte(unsigned char byte) { return Rep(byte, 1); }

// The six brick strings of the wall screen, each 78 characters wide.
std::string BrickTop() { return Byte(0xDA) + Rep(0xC2, 76) + Byte(0xBF); }
std::string BrickBottom() { return Byte(0xC0) + Rep(0xC1, 76) + Byte(0xD9); }
std::string BrickMiddle() { return Byte(0xC3) + Rep(0xC5, 76) + Byte(0xB4); }
std::string BrickAboveTitle() {
  return Byte(0xC3) + Rep(0xC5, 29) + Rep(0xC1, 18) + Rep(0xC5, 29) + Byte(0xB4);
}
std::string BrickTitle() {
  std::string side = Byte(0xC3) + Rep(0xC5, 28) + Byte(0xB4);
  return side + " Wall Scrawls 2.0 " + side;
}
std::string BrickBelowTitle() {
  return Byte(0xC3) + Rep(0xC5, 29) + Rep(0xC2, 18) + Rep(0xC5, 29) + Byte(0xB4);
}

// One output line in a foreground colour on black, at the cursor.
void Line(Session& s, const std::string& text, int fg) { terminal::ShowText(s, text, {.fg = fg}); }

}  // namespace

// Every failure names the file by its full path and says what is wrong
// with it: what it is when it is no file, how many lines a short one has.
WallLines ReadWall() {
  const std::string path = platform::ResolvePath(kWallFile);
  platform::TextReader in;
  try {
    in = platform::TextReader(platform::ReadOwnFile(kWallFile));
  } catch (platform::RunError& e) {
    if (std::string why = platform::WhyNotAFile(path); !why.empty()) e.detail = why;
    e.path = platform::AbsolutePath(path);
    throw;
  }
  WallLines wall;
  for (size_t n = 0; n < wall.size(); ++n) {
    if (in.AtEnd()) {
      platform::RunError e(platform::ErrorCode::kInputPastEnd, 0,
                           n == 0 ? "is empty" : "has " + std::to_string(n) + " of its ten lines");
      e.path = platform::AbsolutePath(path);
      throw e;
    }
    wall[n] = in.ReadLine();
  }
  return wall;
}

std::string WallText(const WallLines& wall) {
  std::string data;
  for (const std::string& line : wall) data += line + "\r\n";
  return data;
}

void ShowWall(Session& s) {
  static const int cycle[] = {10, 14, 11, 12, 13};
  WallLines wall = ReadWall();
  terminal::ClearScreen(s, 0);
  for (const std::string& brick :
       {BrickTop(), BrickAboveTitle(), BrickTitle(), BrickBelowTitle(), BrickBottom()})
    Line(s, brick, 8);
  for (size_t i = 0; i < wall.size(); ++i) Line(s, wall[i], cycle[i % 5]);
  for (const std::string& brick :
       {BrickTop(), BrickMiddle(), BrickMiddle(), BrickMiddle(), BrickBottom()})
    Line(s, brick, 8);
}

}  // namespace wall
