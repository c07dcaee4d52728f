// USERINFO.DAT: 19 lines read after the DOOR.SYS beside it; its values
// replace DOOR.SYS's, and that DOOR.SYS is what goes back at exit.
#include "dropfiles/formats.h"

namespace dropfiles {

void ReadUserinfo(Session& s) {
  s.DropFileType = 8;
  Lines l = ReadLines(s, s.DropFilePath, 19, kWhereUserinfo, kWhereUserinfoRead);
  s.UserName = l[1];
  s.BaudRate = l[2];
  s.AnsiNgText = l[4];
  s.ErrorCorrected = YesFlag(l[5]) ? 1 : 0;
  s.LogonTime = Trim(Left(l[6], 5));
  s.LogonMinute = TimeToMinute(s.LogonTime);
  s.TimeLeft = Number16(l[8]);
  s.Alias = l[15];
  s.LastScanDate = l[19];
}

}  // namespace dropfiles
