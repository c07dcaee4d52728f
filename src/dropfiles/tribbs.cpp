// TRIBBS.SYS: 18 lines kept exactly as read; read at start and rewritten
// at exit, any lines past the 18th as the host wrote them.
#include "dropfiles/formats.h"
#include "session/switches.h"

namespace dropfiles {

Status ReadTribbs(Session& s) {
  s.DropFileType = DropKind::kTribbs;
  Result<Lines> read =
      ReadLines(s, s.DropFilePath, {18, 13, kWhereTribbs, kWhereTribbsRead, false}, &s.DropForm);
  if (!read.Ok()) return read.Failed();
  const Lines& l = *read;
  s.KeptLines = l;
  s.UserRecord = Number16(l[1]);
  s.UserName = l[2];
  size_t space = l[2].find(' ');
  if (space != std::string::npos) s.FirstName = l[2].substr(0, space);
  s.Password = l[3];
  s.SecurityLevel = Number32(l[4]);
  s.ExpertMode = TrimBlanksAndTabs(l[5]);
  session::SetSendsAnsi(s, TrimBlanksAndTabs(l[6]) == "Y");
  s.TimeLeft = minutes(Number16(l[7]));
  s.HomePhone = l[8];
  s.City = l[9];
  s.BirthDate = l[10];
  s.NodeNumber = Number16(l[11]);
  s.ComPort = Number16(l[12]);
  s.BaudRate = TrimBlanksAndTabs(l[13]) == "0" ? "LOCAL" : l[13];
  s.PortSpeed = TrimBlanksAndTabs(l[14]) == "0" ? s.BaudRate : l[14];
  s.ErrorCorrected = TrimBlanksAndTabs(l[16]) == "Y";
  s.HostBbsName = l[17];
  s.SysopName = TrimBlanksAndTabs(l[18]);
  space = s.SysopName.find(' ');
  if (space != std::string::npos) {
    s.SysopFirstName = s.SysopName.substr(0, space);
    s.SysopLastName = s.SysopName.substr(space + 1);
  }
  session::SetDisplayShown(s, true);
  SetStartTime(s);
  s.TimesOn = 1;
  s.LastDate = "01-01-80";
  return Done{};
}

Status WriteTribbs(Session& s) {
  // A local visit always runs in ANSI: the caller's own flag goes back.
  std::string ansi = session::IsLocal(s) ? KeptLine(s, 6) : YesNo(session::SendsAnsi(s));
  Lines l = {"",
             NumberBack(s, 1, s.UserRecord),
             s.UserName,
             s.Password,
             NumberBack(s, 4, s.SecurityLevel),
             s.ExpertMode,
             ansi,
             std::to_string(s.MinutesLeft.count()),
             s.HomePhone,
             s.City,
             s.BirthDate,
             NumberBack(s, 11, s.NodeNumber),
             NumberBack(s, 12, s.ComPort),
             s.BaudRate == "LOCAL" ? "0" : s.BaudRate,
             s.PortSpeed == "LOCAL" ? "0" : s.PortSpeed,
             KeptLine(s, 15),
             YesNo(s.ErrorCorrected),
             s.HostBbsName,
             s.SysopName};
  return WriteLines(s, s.DropFilePath, l, kWhereWriteTribbs);
}

}  // namespace dropfiles
