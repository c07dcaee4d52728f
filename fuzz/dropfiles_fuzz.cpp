// Every drop-file reader and writer over any bytes: the input is laid out
// as a drop file of each kind (and as the files the PCBoard kinds read
// beside it) in a scratch directory, read through GetSys and written back
// through PutSys. Nothing may crash; a failure given back is a fine
// outcome.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "doubles.h"
#include "dropfiles/dropfiles.h"
#include "platform/files/files.h"
#include "platform/loop/clock.h"
#include "screen/screen.h"

using std::chrono::minutes;

namespace {

using fuzzing::StepClock;
using fuzzing::WriteFile;

void EnterScratch() { fuzzing::EnterScratchDir("dropfuzz"); }

void RunKind(const std::string& input, const char* path) {
  StepClock clock;
  screen::Screen screen;
  session::Session s;
  fuzzing::Wire(s, clock, nullptr, screen);
  s.Config = platform::TextReader(input);
  s.ConfigOpen = true;
  s.DropFilePath = path;
  // A failure comes back for the door to show; the visit would end there.
  if (!dropfiles::GetSys(s).Ok()) return;
  dropfiles::CompleteDropFile(s);
  s.MinutesLeft = minutes(17);
  s.MinutesUsed = minutes(23);
  (void)dropfiles::PutSys(s).Ok();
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
    WriteFile(kind, input);
    WriteFile("PCBOARD.DAT", dat);
    WriteFile("USERS", input);
    if (std::string(kind) != "PCBOARD.SYS") WriteFile("PCBOARD.SYS", input);
    if (std::string(kind) == "USERINFO.DAT") WriteFile("DOOR.SYS", input);
    RunKind(input, kind);
  }
  std::filesystem::remove("LINTEL.ERR");
  return 0;
}
