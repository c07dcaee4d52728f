// The line editor fed with fuzz input: the first bytes choose the call's
// parameters and the session's modes, the rest is a script of caller bytes,
// sysop keys and passing time. GetInput must never crash, never spin, and
// every answer it returns holds only printable characters within its limit
// (or is the time-out's "-1" or a chat's ESC).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "doubles.h"
#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/loop/clock.h"
#include "platform/loop/keyboard.h"
#include "platform/loop/line.h"
#include "screen/screen.h"

using std::chrono::minutes;

namespace {

using fuzzing::Check;

// The script: 0xFE k is the sysop's key k, 0xFD k the extended key 0x00 k,
// 0xFC lets time pass, any other byte comes from the caller.
struct Script {
  const uint8_t* data;
  size_t size, pos = 0;
  int tail = 0;  // keys given once the script has run out

  bool Done() const { return pos >= size; }
  uint8_t Peek() const { return data[pos]; }
  bool CallerNext() const { return !Done() && Peek() < 0xFC; }
  bool KeyNext() const { return pos + 1 < size && (Peek() == 0xFE || Peek() == 0xFD); }
};

// Jumps instead of sleeping; a wait consumes what cannot be read (passing
// time, a key cut off by the end). Too many waits is a door that spins.
class JumpClock : public fuzzing::StepClock {
 public:
  explicit JumpClock(Script& sc) : sc_(sc) {}

 protected:
  void OnWait() override {
    if (!sc_.Done() && !sc_.CallerNext() && !sc_.KeyNext()) ++sc_.pos;
    Check(++waits_ < 2000000);
  }

 private:
  Script& sc_;
  int64_t waits_ = 0;
};

class ScriptLine : public fuzzing::QuietLine {
 public:
  explicit ScriptLine(Script& sc) : sc_(sc) { Open(); }
  size_t Waiting() override { return sc_.CallerNext() ? 1 : 0; }
  platform::LineResult Read(std::span<char> buffer) override {
    if (buffer.empty() || !sc_.CallerNext()) return {};
    buffer[0] = static_cast<char>(sc_.data[sc_.pos++]);
    return {1, platform::LineStatus::kOk};
  }

 private:
  Script& sc_;
};

class ScriptKeys : public platform::Keyboard {
 public:
  explicit ScriptKeys(Script& sc) : sc_(sc) {}
  // After the script: ESC then ENTER, over and over, which ends a chat,
  // its pause and any line.
  std::string ReadKey() override {
    if (sc_.Done()) return (sc_.tail++ % 2 == 0) ? "\x1b" : "\r";
    if (!sc_.KeyNext()) return {};
    bool extended = sc_.Peek() == 0xFD;
    char k = static_cast<char>(sc_.data[sc_.pos + 1]);
    sc_.pos += 2;
    return extended ? std::string(1, '\0') + k : std::string(1, k);
  }

 private:
  Script& sc_;
};

void CheckAnswer(const session::Session& s, int maxLength) {
  const std::string& a = s.InputText;
  if (a == "-1" || a == s.EscChar) return;
  for (char c : a)
    Check(static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F);
  if (maxLength > 0) Check(a.size() <= static_cast<size_t>(maxLength));
  Check(s.CursorRow >= screen::Row(1) && s.CursorRow <= screen::Row(23));
  Check(s.CursorCol >= screen::Col(1) && s.CursorCol <= screen::Col(80));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // F8 or a watchdog ends the door, and the exit writes the drop file back
  // and may log an error: both land in a scratch directory.
  fuzzing::EnterScratchDir("inputfuzz");
  if (size < 3) return 0;
  Script sc{data + 3, size - 3};
  JumpClock clock(sc);
  ScriptLine line(sc);
  ScriptKeys keys(sc);
  screen::Screen screen;
  session::Session s;
  fuzzing::Wire(s, clock, &line, screen, &keys);
  s.ProductName = "Wall Scrawls";
  s.BaudRate = "19200";
  s.TimeLeft = minutes(999);
  s.DoorStartMinute = s.LogonMinute = 600;
  s.MinutesLeft = minutes(999);
  s.CursorRow = screen::Row(1);
  s.CursorCol = screen::Col(1);
  s.SysopNextFlag = " ";
  s.DropFileType = static_cast<session::DropKind>(data[2] % 4);

  const int maxLength = data[0] % 90;
  const uint8_t flags = data[1];
  const bool autoReturn = (flags & 1) != 0;
  const bool echo = ((flags >> 1) & 1) != 0;
  s.AnsiMode = (flags & 4) ? -1 : 0;
  s.GraphicsMode = (flags & 8) ? -1 : 0;
  s.DisplayOn = (flags & 16) ? -1 : 0;
  const std::chrono::seconds timeout{(flags & 32) ? (data[2] >> 2) : 0};
  const screen::Row row((flags & 64) ? 23 : 9);

  try {
    while (!sc.Done()) {
      lintel::GetInput(s, {.maxLength = maxLength,
                           .timeout = timeout,
                           .fg = 14,
                           .bg = 1,
                           .autoReturn = autoReturn,
                           .prompt = ":",
                           .row = row,
                           .col = screen::Col(2),
                           .echo = echo});
      CheckAnswer(s, maxLength);
      Check(s.ChatActive == 0);
    }
  } catch (const platform::ProgramEnd&) {
  }
  return 0;
}
