// TRIBBS.SYS: 18 lines kept exactly as read; read at start and rewritten
// at exit.
#include "dropfiles/formats.h"

namespace dropfiles {

void ReadTribbs(Session& s) {
  s.DropFileType = 10;
  Lines l = ReadLines(s, s.DropFilePath, 18, kWhereTribbs, kWhereTribbsRead, false);
  s.KeptLines = l;
  s.UserRecord = Number16(l[1]);
  s.UserName = l[2];
  size_t space = l[2].find(' ');
  if (space != std::string::npos) s.FirstName = l[2].substr(0, space);
  s.Password = l[3];
  s.SecurityLevel = Number32(l[4]);
  s.ExpertMode = Trim(l[5]);
  s.AnsiMode = Trim(l[6]) == "Y" ? -1 : 0;
  s.TimeLeft = Number16(l[7]);
  s.HomePhone = l[8];
  s.City = l[9];
  s.BirthDate = l[10];
  s.NodeNumber = Number16(l[11]);
  s.ComPort = Number16(l[12]);
  s.BaudRate = l[13] == "0" ? "LOCAL" : l[13];
  s.PortSpeed = l[14] == "0" ? s.BaudRate : l[14];
  s.ErrorCorrected = Trim(l[16]) == "Y" ? -1 : 0;
  s.HostBbsName = l[17];
  s.SysopName = Trim(l[18]);
  space = s.SysopName.find(' ');
  if (space != std::string::npos) {
    s.SysopFirstName = s.SysopName.substr(0, space);
    s.SysopLastName = s.SysopName.substr(space + 1);
  }
  s.DisplayOn = -1;
  SetStartTime(s);
  s.TimesOn = 1;
  s.LastDate = "01-01-80";
}

void WriteTribbs(Session& s) {
  auto num = [](long v) { return std::to_string(v); };
  Lines l = {"",
             num(s.UserRecord),
             s.UserName,
             s.Password,
             num(s.SecurityLevel),
             s.ExpertMode,
             YesNo(s.AnsiMode == -1),
             num(s.MinutesLeft),
             s.HomePhone,
             s.City,
             s.BirthDate,
             num(s.NodeNumber),
             num(s.ComPort),
             s.BaudRate == "LOCAL" ? "0" : s.BaudRate,
             s.PortSpeed == "LOCAL" ? "0" : s.PortSpeed,
             KeptLine(s, 15),
             YesNo(s.ErrorCorrected == -1),
             s.HostBbsName,
             s.SysopName};
  WriteLines(s, s.DropFilePath, l, kWhereWriteTribbs);
}

}  // namespace dropfiles
