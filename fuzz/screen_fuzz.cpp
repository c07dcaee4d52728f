// The console device's interpreter over any bytes: it must never crash,
// keep the cursor on the screen, and give the same screen whether the bytes
// come whole or in two pieces. The direct writer and the frame renderer run
// over the result too.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "screen/frame.h"
#include "screen/screen.h"

namespace {

using fuzzing::Check;

void CheckSane(const screen::Screen& s) {
  Check(s.CursorRow() >= screen::Row(1) && s.CursorRow() <= screen::Row(screen::Screen::kRows));
  Check(s.CursorCol() >= screen::Col(1) && s.CursorCol() <= screen::Col(screen::Screen::kCols));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  size_t split = size ? data[0] * size / 256 : 0;

  screen::Screen whole, pieces;
  whole.SetRegion(screen::Row(1), screen::Row(23));
  pieces.SetRegion(screen::Row(1), screen::Row(23));
  whole.Write(bytes);
  pieces.Write(bytes.substr(0, split));
  pieces.Write(bytes.substr(split));
  CheckSane(whole);
  Check(whole.Cells() == pieces.Cells());
  Check(whole.CursorRow() == pieces.CursorRow() && whole.CursorCol() == pieces.CursorCol());
  Check(whole.Attr() == pieces.Attr());

  screen::Frame first = screen::Snapshot(whole);
  pieces.Print(bytes);
  CheckSane(pieces);
  Check(!screen::RenderDiff(first, pieces).empty() || pieces.Cells() == whole.Cells());
  (void)whole.Dump();
  return 0;
}
