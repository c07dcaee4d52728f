// Start-up over any command line and configuration file: the input's first
// line (to LF) is the command line, the rest is SCRAWL.CFG, in a scratch
// directory that holds a DOOR.SYS, a DORINFO1.DEF and a GTUSER.BBS for the
// configuration to name. StartDoor must never crash; ending the program
// through the error report is a fine outcome. When it returns, the session
// is ready: the drop-file path upper-cased, the sysop's name put together
// (unless the drop file names one), and a remote caller's port open with
// the carrier event armed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "doubles.h"
#include "lintel/lintel.h"
#include "platform/base/errors.h"
#include "platform/loop/clock.h"
#include "platform/loop/line.h"
#include "screen/screen.h"

namespace {

using fuzzing::Check;
using fuzzing::QuietLine;
using fuzzing::StepClock;
using fuzzing::WriteFile;

// The scratch directory with the drop files, entered once; the path tokens
// and the IRQ variable get fixed values.
void EnterScratch() {
  if (!fuzzing::EnterScratchDir("configfuzz")) return;
  setenv("PCBDRIVE", "", 1);
  setenv("PCBDIR", "", 1);
  setenv("IRQ", "5", 1);
  WriteFile("DOOR.SYS",
            "COM1:\r\n19200\r\n8\r\n3\r\n38400\r\nY\r\nN\r\nN\r\nN\r\nPAT CALLER\r\n"
            "SPRINGFIELD\r\n555-0100\r\n555-0101\r\nSECRET\r\n30\r\n12\r\n12/01/26\r\n"
            "2700\r\n45\r\nGR\r\n24\r\nN\r\n1,2\r\n1\r\n12/31/27\r\n42\r\nZ\r\n3\r\n4\r\n"
            "0\r\n1024\r\n01/02/70\r\n");
  WriteFile("DORINFO1.DEF",
            "THE WALL BBS\r\nSAM\r\nSYSOP\r\nCOM2\r\n19200 BAUD,N,8,1\r\n0\r\nPAT\r\n"
            "CALLER\r\nSPRINGFIELD, IL\r\n1\r\n100\r\n45\r\n-1\r\n");
  WriteFile("GTUSER.BBS", "A PAT CALLER 3 19200,2400 ANSI 03-17-95 60 45 X 14:05\r\n");
}

// Whether a path may leave the scratch directory.
bool Leaves(const std::string& path) { return path.find_first_of("/\\") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  EnterScratch();
  std::string input(reinterpret_cast<const char*>(data), size);
  size_t lf = input.find('\n');
  std::string commandLine = input.substr(0, lf);
  std::string config = lf == std::string::npos ? "" : input.substr(lf + 1);
  // Only names inside the scratch directory: the fuzzer must not read
  // devices or the machine's files.
  std::string firstWord =
      commandLine.substr(0, commandLine.find(' ', commandLine.find_first_not_of(' ')));
  if (Leaves(firstWord) || Leaves(config.substr(0, config.find_first_of("\r\n")))) return 0;
  WriteFile("SCRAWL.CFG", config);

  StepClock clock;
  QuietLine line;
  screen::Screen screen;
  session::Session s;
  fuzzing::Wire(s, clock, &line, screen);
  s.CommandLine = commandLine;
  s.ProductName = "Wall Scrawls";
  s.ProductVersion = " 2.0";
  try {
    lintel::StartDoor(s);
    for (char c : s.DropFilePath) Check(c < 'a' || c > 'z');
    Check(s.LocalMode == 0 || s.LocalMode == 1);
    // TRIBBS.SYS (type 10) brings a sysop name of its own.
    if (s.ConfigOpen && s.DropFileType != session::DropKind::kTribbs)
      Check(s.SysopName == s.SysopFirstName + " " + s.SysopLastName);
    if (s.LocalMode == 0) Check(line.IsOpen() && s.CarrierLoss.Armed());
  } catch (const platform::ProgramEnd&) {
  }
  std::filesystem::remove("LINTEL.ERR");
  return 0;
}
