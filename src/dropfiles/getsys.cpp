// Choosing the drop-file kind by the end of its path, the existence check
// the readers share, and the completion rules applied after any reader.
#include "dropfiles/formats.h"
#include "platform/errors.h"
#include "terminal/helpers.h"
#include "terminal/report.h"

namespace dropfiles {
namespace {

// The local message for a name that is no drop file the door knows; ends
// the program.
[[noreturn]] void ConfigurationError(Session& s) {
  terminal::LocalBell(s);
  terminal::LocalPrint(s, "", true);
  terminal::LocalPrint(
      s, "Configuration error!  You must specify the path to one of the following:", true);
  terminal::LocalPrint(s, "USERS.SYS, PCBOARD.SYS, DOOR.SYS, CALLINFO.BBS, USERINFO.DAT,", true);
  terminal::LocalPrint(s, "DORINFOx.DEF, SFDOORS.DAT, CHAIN.TXT, GTUSER.BBS or TRIBBS.SYS", true);
  terminal::Delay(s, 3);
  throw platform::ProgramEnd{1};
}

// DOOR.SYS beside the USERINFO.DAT, then USERINFO.DAT itself; the values
// of USERINFO.DAT win.
void ReadUserinfoPair(Session& s) {
  std::string kept = s.DropFilePath;
  s.DropFilePath = ReplaceTail(kept, 12, "DOOR.SYS");
  ReadDoorSys(s);
  s.DropFilePath = kept;
  ReadUserinfo(s);
}

// GTUSER.BBS: the port and node come from the configuration file's lines
// 5 and 6 when it has them.
void ReadGtuserPair(Session& s) {
  Trapped(s, kWhereConfigLines, [&] {
    if (s.ConfigOpen && !s.Config.AtEnd()) {
      s.ComPortText = s.Config.ReadLine();
      s.ComPort = Number16(s.ComPortText);
      if (!s.Config.AtEnd()) s.NodeNumber = Number16(s.Config.ReadLine());
    }
  });
  if (s.ComPort <= 0) s.ComPort = 1;
  if (s.NodeNumber <= 0) s.NodeNumber = 1;
  ReadGtuser(s);
}

}  // namespace

void GetSys(Session& s) {
  const std::string& p = s.DropFilePath;
  if (EndsWith(p, "PCBOARD.SYS"))
    ReadPcboardSys(s);
  else if (EndsWith(p, "USERS.SYS"))
    ReadUsersSys(s);
  else if (EndsWith(p, "DOOR.SYS"))
    ReadDoorSys(s);
  else if (EndsWith(p, "CALLINFO.BBS"))
    ReadCallinfo(s);
  else if (EndsWith(p, "CHAIN.TXT"))
    ReadChainTxt(s);
  else if (Contains(Right(p, 12), "DORINFO"))
    ReadDorinfo(s);
  else if (EndsWith(p, "SFDOORS.DAT"))
    ReadSfdoors(s);
  else if (EndsWith(p, "USERINFO.DAT"))
    ReadUserinfoPair(s);
  else if (EndsWith(p, "GTUSER.BBS"))
    ReadGtuserPair(s);
  else if (EndsWith(p, "TRIBBS.SYS"))
    ReadTribbs(s);
  else
    ConfigurationError(s);
}

void CheckDropFile(Session& s, const std::string& path, int location) {
  if (terminal::FileExists(path) != 0) return;
  DropFileUnreadable(s, 53, location);
}

void CompleteDropFile(Session& s) {
  size_t space = s.UserName.find(' ');
  if (s.FirstName.empty() && space != std::string::npos) {
    s.FirstName = s.UserName.substr(0, space);
  }
  s.LocalMode = s.BaudRate == "LOCAL" ? 1 : 0;
}

}  // namespace dropfiles
