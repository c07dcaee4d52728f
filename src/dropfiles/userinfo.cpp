// USERINFO.DAT: 19 lines read after the DOOR.SYS beside it; its values
// replace DOOR.SYS's, and that DOOR.SYS is what goes back at exit.
#include "dropfiles/formats.h"

namespace dropfiles {

Status ReadUserinfo(Session& s) {
  s.DropFileType = DropKind::kUserinfo;
  Result<Lines> read = ReadLines(s, s.DropFilePath, {19, 1, kWhereUserinfo, kWhereUserinfoRead});
  if (!read.Ok()) return read.Failed();
  const Lines& l = *read;
  // An empty or missing line says nothing: the DOOR.SYS value stays, so the
  // DOOR.SYS written back is neither blanked nor cut.
  auto given = [&](size_t n) { return !l[n].empty(); };
  if (given(1)) s.UserName = l[1];
  if (given(2)) s.BaudRate = l[2];
  if (given(4)) s.AnsiNgText = l[4];
  if (given(5)) s.ErrorCorrected = YesFlag(l[5]);
  if (given(6)) {
    s.LogonTime = TrimBlanks(Left(l[6], 5));
    s.LogonMinute = TimeToMinute(s.LogonTime);
  }
  if (given(8)) s.TimeLeft = minutes(Number16(l[8]));
  if (given(15)) s.Alias = l[15];
  if (given(19)) s.LastScanDate = l[19];
  return Done{};
}

}  // namespace dropfiles
