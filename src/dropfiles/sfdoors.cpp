// SFDOORS.DAT: 33 lines; read at start and rewritten at exit, its unused
// lines carried back as they were read.
#include "dropfiles/formats.h"
#include "session/switches.h"

namespace dropfiles {

Status ReadSfdoors(Session& s) {
  s.DropFileType = DropKind::kSfdoors;
  session::SetDisplayShown(s, true);
  s.LastDate = TodayShort(s);
  SetStartTime(s);
  s.TimesOn = 1;
  Result<Lines> read =
      ReadLines(s, s.DropFilePath, {33, 7, kWhereSfdoors, kWhereSfdoorsRead}, &s.DropForm);
  if (!read.Ok()) return read.Failed();
  const Lines& l = *read;
  s.KeptLines = l;
  s.UserRecord = Number16(l[1]);
  s.UserName = l[2];
  s.Password = l[3];
  s.FirstName = l[4];
  s.BaudRate = Number32(l[5]) != 0 ? l[5] : "LOCAL";
  s.ComPort = Number16(l[6]);
  s.TimeLeft = minutes(Number16(l[7]));
  if (Upper(l[10]) == "TRUE") {
    session::SetSendsAnsi(s, true);
    session::SetInColour(s, true);
  }
  s.SecurityLevel = Number32(l[11]);
  s.Uploads = Number32(l[12]);
  s.Downloads = Number32(l[13]);
  s.TimeAllowed = minutes(Number16(l[14]));
  // LogonTime as hours and minutes without padding; LogonMinute keeps the
  // start time.
  s.LogonSeconds = Number32(l[15]);
  s.LogonTime =
      std::to_string(s.LogonSeconds / 3600) + ":" + std::to_string(s.LogonSeconds % 3600 / 60);
  if (Upper(l[21]) == "TRUE") s.ErrorCorrected = true;
  s.NodeNumber = Number16(l[24]);
  s.FilesToday = Number32(l[26]);
  s.MaxDailyDownloadK = Number32(l[27]);
  s.DailyDownloadK = Number32(l[28]);
  s.UploadK = Number32(l[29]);
  s.DownloadK = Number32(l[30]);
  s.HomePhone = l[31];
  s.City = l[32];
  if (!l[33].empty()) s.FinalLineText = l[33];
  return Done{};
}

Status WriteSfdoors(Session& s) {
  // Numbers the session only carries go back as the host wrote them when
  // they were clamped on reading.
  auto back = [&](size_t n, long v) { return NumberBack(s, n, v); };
  auto kept = [&](size_t n) { return KeptLine(s, n); };
  Lines l = {"",
             back(1, s.UserRecord),
             s.UserName,
             s.Password,
             s.FirstName,
             s.BaudRate == "LOCAL" ? "0" : s.BaudRate,
             back(6, s.ComPort),
             std::to_string(s.MinutesLeft.count()),
             back(8, Number32(kept(8))),
             kept(9),
             kept(10),
             back(11, s.SecurityLevel),
             back(12, s.Uploads),
             back(13, s.Downloads),
             back(14, static_cast<long>(s.TimeAllowed.count())),
             back(15, s.LogonSeconds),
             back(16, Number16(kept(16))),
             kept(17),
             kept(18),
             kept(19),
             kept(20),
             s.ErrorCorrected ? "TRUE" : "FALSE",
             kept(22),
             kept(23),
             back(24, s.NodeNumber),
             back(25, Number32(kept(25))),
             back(26, s.FilesToday),
             back(27, s.MaxDailyDownloadK),
             back(28, s.DailyDownloadK),
             back(29, s.UploadK),
             back(30, s.DownloadK),
             s.HomePhone,
             s.City};
  if (!s.FinalLineText.empty()) l.push_back(s.FinalLineText);
  return WriteLines(s, s.DropFilePath, l, kWhereWriteSfdoors);
}

}  // namespace dropfiles
