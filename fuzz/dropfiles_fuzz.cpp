// Every drop-file reader and writer over any bytes: the input is laid out
// as a drop file of each kind (and as the files the PCBoard kinds read
// beside it) in a scratch directory, read through GetSys and written back
// through PutSys. Nothing may crash; ending the program through the error
// report or a refusal is a fine outcome.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "dropfiles/dropfiles.h"
#include "platform/clock.h"
#include "platform/errors.h"
#include "platform/screen.h"

namespace {

// A clock that never sleeps: waiting moves it on.
class StepClock : public platform::Clock {
 public:
  platform::DateTime Now() override {
    int64_t sec = 10 * 3600 + ms_ / 1000;
    return {2026,
            12,
            20,
            static_cast<int>(sec / 3600 % 24),
            static_cast<int>(sec / 60 % 60),
            static_cast<int>(sec % 60)};
  }
  int64_t Millis() override { return ms_; }
  void Wait(int64_t ms, std::initializer_list<int>) override { ms_ += ms > 0 ? ms : 1; }

 private:
  int64_t ms_ = 0;
};

void Write(const char* name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// A scratch directory for the whole run, entered once.
void EnterScratch() {
  static bool done = false;
  if (done) return;
  char tmpl[] = "/tmp/scrawl-dropfuzz-XXXXXX";
  if (!mkdtemp(tmpl) || chdir(tmpl) != 0) abort();
  done = true;
}

void RunKind(const std::string& input, const char* path) {
  StepClock clock;
  platform::Screen screen;
  screen.SetRegion(1, 23);
  lintel::Session s;
  s.dev.clock = &clock;
  s.dev.screen = &screen;
  s.Config = platform::TextReader(input);
  s.ConfigOpen = true;
  s.DropFilePath = path;
  try {
    dropfiles::GetSys(s);
    dropfiles::CompleteDropFile(s);
    s.MinutesLeft = 17;
    s.MinutesUsed = 23;
    dropfiles::PutSys(s);
  } catch (const platform::ProgramEnd&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratch();
  std::string input(reinterpret_cast<const char*>(data), size);
  std::string dat;
  for (int n = 1; n <= 119; ++n) dat += n == 29 ? "USERS\r\n" : "x\r\n";
  const char* kinds[] = {"PCBOARD.SYS", "USERS.SYS",    "DOOR.SYS",    "CALLINFO.BBS",
                         "CHAIN.TXT",   "DORINFO1.DEF", "SFDOORS.DAT", "USERINFO.DAT",
                         "GTUSER.BBS",  "TRIBBS.SYS"};
  for (const char* kind : kinds) {
    Write(kind, input);
    Write("PCBOARD.DAT", dat);
    Write("USERS", input);
    if (std::string(kind) != "PCBOARD.SYS") Write("PCBOARD.SYS", input);
    if (std::string(kind) == "USERINFO.DAT") Write("DOOR.SYS", input);
    RunKind(input, kind);
  }
  std::filesystem::remove("LINTEL.ERR");
  return 0;
}
