// DOOR.SYS: one value per line, 31 to 52 lines; read at start and
// rewritten at exit with as many lines as the host wrote.
#include "dropfiles/formats.h"
#include "session/switches.h"

namespace dropfiles {
namespace {

// COM1: to COM4: give the port number, in any case and with or without
// the colon (one current host writes COM1); anything else 0.
int16_t DoorSysPort(const std::string& text) {
  std::string port = Upper(text);
  for (int n = 1; n <= 4; ++n) {
    std::string com = "COM" + std::to_string(n);
    if (port == com || port == com + ":") return static_cast<int16_t>(n);
  }
  return 0;
}

// Lines 1 to 9: the port, the speeds, the node and the sysop's switches.
void ReadLineAndSwitches(Session& s, const Lines& l) {
  s.ConnectText = l[2];
  s.BaudRate = l[2];
  s.ComPortText = l[1];
  s.ComPort = DoorSysPort(l[1]);
  if (s.ComPort == 0) s.BaudRate = "LOCAL";
  s.DataBits = Number16(l[3]);
  s.NodeNumber = Number16(l[4]);
  s.PortSpeed = l[5];
  session::SetDisplayShown(s, YesFlag(l[6]));
  session::SetPrinterLogged(s, YesFlag(l[7]));
  session::SetPageBellRings(s, YesFlag(l[8]));
  session::SetCallerAlarmOn(s, YesFlag(l[9]));
}

// Lines 10 to 32: the caller's record.
void ReadCaller(Session& s, const Lines& l) {
  s.UserName = l[10];
  s.City = l[11];
  s.HomePhone = l[12];
  s.DataPhone = l[13];
  s.Password = l[14];
  s.SecurityLevel = Number32(l[15]);
  s.TimesOn = Number16(l[16]);
  s.LastDate = Left(l[17], 2) + "-" + Mid(l[17], 4, 2) + "-" + Right(l[17], 2);
  s.SecondsLeftText = l[18];
  s.TimeLeft = minutes(Number16(l[19]));
  s.GraphicsLetter = l[20];
  session::SetInColour(s, l[20] == "GR");
  s.PageLength = Number16(l[21]);
  s.ExpertMode = l[22];
  s.ConferencesRegistered = l[23];
  s.Conference = l[24];
  s.ExpirationDate = l[25];
  s.UserRecord = Number16(l[26]);
  s.Protocol = l[27];
  s.Uploads = Number32(l[28]);
  s.Downloads = Number32(l[29]);
  s.DailyDownloadK = Number32(l[30]);
  s.MaxDailyDownloadK = Number32(l[31]);
  s.BirthDate = l[32];
}

// Lines 33 to 52: the extended part.
void ReadExtended(Session& s, const Lines& l) {
  s.MainDirPath = l[33];
  s.GenDirPath = l[34];
  s.HostSysopName = l[35];
  s.Alias = l[36];
  s.EventTime = l[37];
  s.ErrorCorrected = YesFlag(l[38]);
  s.AnsiNgText = l[39];
  s.NetworkFlag = l[40];
  s.DefaultColor = Number16(l[41]);
  s.TimeCredits = Number16(l[42]);
  s.LastScanDate = l[43];
  s.LogonTime = l[44];
  s.LogonMinute = TimeToMinute(l[44]);
  s.LastCallTime = l[45];
  s.MaxDailyFiles = Number16(l[46]);
  s.FilesToday = Number32(l[47]);
  s.UploadK = Number32(l[48]);
  s.DownloadK = Number32(l[49]);
  s.Comment = l[50];
  s.DoorsOpened = Number16(l[51]);
  s.MessagesLeft = Number16(l[52]);
}

// Lines 1 to 32 as the session holds them (entry 0 unused). Numbers the
// session only carries go back as the host wrote them when they were
// clamped on reading.
Lines WrittenBase(const Session& s) {
  auto back = [&](size_t n, long v) { return NumberBack(s, n, v); };
  return {"",
          s.ComPortText,
          s.ConnectText,
          back(3, s.DataBits),
          back(4, s.NodeNumber),
          s.PortSpeed,
          YesNo(session::DisplayShown(s)),
          YesNo(session::PrinterLogged(s)),
          YesNo(session::PageBellRings(s)),
          YesNo(session::CallerAlarmOn(s)),
          s.UserName,
          s.City,
          s.HomePhone,
          s.DataPhone,
          s.Password,
          back(15, s.SecurityLevel),
          back(16, s.TimesOn),
          s.LastDate,
          s.SecondsLeftText,
          std::to_string(s.MinutesLeft.count()),
          s.GraphicsLetter,
          back(21, s.PageLength),
          s.ExpertMode,
          s.ConferencesRegistered,
          TrimLeft(s.Conference),
          s.ExpirationDate,
          back(26, s.UserRecord),
          s.Protocol,
          back(28, s.Uploads),
          back(29, s.Downloads),
          back(30, s.DailyDownloadK),
          back(31, s.MaxDailyDownloadK),
          s.BirthDate};
}

// Lines 33 to 52, the extended part.
void AppendExtended(const Session& s, Lines& l) {
  auto back = [&](size_t n, long v) { return NumberBack(s, n, v); };
  for (const std::string& t : {s.MainDirPath,
                               s.GenDirPath,
                               s.HostSysopName,
                               s.Alias,
                               s.EventTime,
                               YesNo(s.ErrorCorrected),
                               s.AnsiNgText,
                               s.NetworkFlag,
                               back(41, s.DefaultColor),
                               back(42, s.TimeCredits),
                               s.LastScanDate,
                               s.LogonTime,
                               s.LastCallTime,
                               back(46, s.MaxDailyFiles),
                               back(47, s.FilesToday),
                               back(48, s.UploadK),
                               back(49, s.DownloadK),
                               s.Comment,
                               back(51, s.DoorsOpened),
                               back(52, s.MessagesLeft)}) {
    l.push_back(t);
  }
}

}  // namespace

Status ReadDoorSys(Session& s) {
  s.DropFileType = DropKind::kDoorSys;
  Result<Lines> read =
      ReadLines(s, s.DropFilePath, {52, 19, kWhereDoorSys, kWhereDoorSysRead}, &s.DropForm);
  if (!read.Ok()) return read.Failed();
  const Lines& l = *read;
  s.KeptLines = l;
  ReadLineAndSwitches(s, l);
  ReadCaller(s, l);
  ReadExtended(s, l);
  if (s.LogonTime.empty()) SetStartTime(s);
  return Done{};
}

Status WriteDoorSys(Session& s) {
  Lines l = WrittenBase(s);
  // The extended part too: the write-back keeps as many lines as the host
  // wrote.
  AppendExtended(s, l);
  return WriteLines(
      s, s.DropFilePath, l,
      s.DropFileType == DropKind::kUserinfo ? kWhereWriteUserinfo : kWhereWriteDoorSys);
}

}  // namespace dropfiles
