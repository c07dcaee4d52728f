// ShowFile over a file written from fuzz input, for a remote caller who
// answers every page prompt with ENTER. It must never crash, and what the
// caller receives is the file: either all its lines joined and one 0x00,
// or every line followed by 0x00 and CR LF, in order.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "doubles.h"
#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/files/files.h"
#include "platform/loop/clock.h"
#include "platform/loop/line.h"
#include "screen/screen.h"

using std::chrono::minutes;

namespace {

using fuzzing::Check;
using JumpClock = fuzzing::StepClock;

// A caller who always has ENTER waiting.
class EnterLine : public fuzzing::QuietLine {
 public:
  EnterLine() { Open(); }
  size_t Waiting() override { return 1; }
  platform::LineResult Read(std::span<char> buffer) override {
    if (buffer.empty()) return {};
    buffer[0] = '\r';
    return {1, platform::LineStatus::kOk};
  }
  platform::LineResult Write(std::string_view bytes) override {
    text.append(bytes);
    return {bytes.size(), platform::LineStatus::kOk};
  }
  std::string text;  // everything sent
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzing::EnterScratchDir("showfile-fuzz");
  std::string file(reinterpret_cast<const char*>(data), size);
  std::ofstream("F.ANS", std::ios::binary | std::ios::trunc) << file;

  JumpClock clock;
  EnterLine line;
  screen::Screen screen;
  session::Session s;
  fuzzing::Wire(s, clock, &line, screen);
  s.TimeLeft = minutes(999);
  s.MinutesLeft = minutes(999);
  s.DoorStartMinute = s.LogonMinute = 600;
  s.CursorRow = screen::Row(1);
  s.CursorCol = screen::Col(1);
  s.AnsiMode = size % 2 == 0 ? -1 : 0;
  s.GraphicsMode = -1;
  s.DisplayOn = -1;

  std::string name = " F.ANS ";
  try {
    lintel::ShowFile(s, name, {.clearFirst = size % 3 == 0});
  } catch (const platform::ProgramEnd&) {
    Check(false);  // nothing here may end the door
  }
  Check(name == "F.ANS");

  platform::TextReader reader(file);
  std::vector<std::string> lines;
  while (!reader.AtEnd()) lines.push_back(reader.ReadLine());
  std::string joined;
  for (const std::string& l : lines) joined += l;
  bool whole = line.text.find(joined + '\0') != std::string::npos;
  bool each = true;
  size_t at = 0;
  for (const std::string& l : lines) {
    at = line.text.find(l + '\0' + "\r\n", at);
    if (at == std::string::npos) {
      each = false;
      break;
    }
    at += l.size() + 3;
  }
  Check(whole || each);
  return 0;
}
