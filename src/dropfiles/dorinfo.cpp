// DORINFOx.DEF: 13 lines, x the node digit; read at start and rewritten
// at exit.
#include "dropfiles/formats.h"
#include "session/switches.h"

namespace dropfiles {

// The node is the digit in the name, the 8th of the path's last 12
// characters, and 1 when that is 0 or less. Hosts name nodes 10 and up
// with a letter, A for 10 (DORINFOA.DEF); a letter counts only in a name of
// that form, not the "O" of a DORINFO.DEF inside a folder.
int16_t DorinfoNode(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  std::string name = Upper(slash == std::string::npos ? path : path.substr(slash + 1));
  if (name.size() == 12 && name.starts_with("DORINFO") && name.ends_with(".DEF") &&
      name[7] >= 'A' && name[7] <= 'Z')
    return static_cast<int16_t>(name[7] - 'A' + 10);
  int16_t node = Number16(Mid(Right(path, 12), 8, 1));
  return node <= 0 ? 1 : node;
}

Status ReadDorinfo(Session& s) {
  s.DropFileType = DropKind::kDorinfo;
  Result<Lines> read =
      ReadLines(s, s.DropFilePath, {13, 12, kWhereDorinfo, kWhereDorinfoRead}, &s.DropForm);
  if (!read.Ok()) return read.Failed();
  const Lines& l = *read;
  s.HostBbsName = l[1];
  s.HostSysopFirstName = l[2];
  s.HostSysopLastName = l[3];
  s.BaudLineText = l[5];
  // The rate before "BAUD,N,8,1", or a bare rate as some hosts write it.
  size_t space = l[5].find(' ');
  if (space != std::string::npos) {
    s.BaudRate = l[5].substr(0, space);
  } else if (!l[5].empty() && l[5].find_first_not_of("0123456789") == std::string::npos) {
    s.BaudRate = l[5];
  }
  s.ComPortText = l[4];
  s.ComPort = 1;
  if (l[4] == "COM0") s.BaudRate = "LOCAL";
  for (int n = 2; n <= 4; ++n) {
    if (l[4] == "COM" + std::to_string(n)) s.ComPort = static_cast<int16_t>(n);
  }
  s.NetworkFlag = l[6];
  s.FirstName = l[7];
  s.LastName = l[8];
  s.UserName = s.FirstName + " " + s.LastName;
  s.City = l[9];
  s.GraphicsLetter = l[10];
  session::SetInColour(s, TrimLeft(l[10]) != "0");
  s.SecurityLevel = Number32(l[11]);
  s.TimeLeft = minutes(Number16(l[12]));
  s.FinalLineText = l[13];
  s.NodeNumber = DorinfoNode(s.DropFilePath);
  session::SetDisplayShown(s, true);
  s.PortSpeed = s.BaudRate;
  SetStartTime(s);
  s.TimesOn = 1;
  s.LastDate = "01-01-80";
  return Done{};
}

Status WriteDorinfo(Session& s) {
  Lines l = {"",
             TrimBlanks(s.HostBbsName),
             s.HostSysopFirstName,
             s.HostSysopLastName,
             session::IsLocal(s) ? "COM0" : s.ComPortText,
             s.BaudLineText,
             s.NetworkFlag,
             s.FirstName,
             s.LastName,
             s.City,
             s.GraphicsLetter,
             SignedText(s.SecurityLevel),
             SignedText(s.MinutesLeft.count())};
  if (!s.FinalLineText.empty()) l.push_back(s.FinalLineText);
  return WriteLines(s, s.DropFilePath, l, kWhereWriteDorinfo);
}

}  // namespace dropfiles
