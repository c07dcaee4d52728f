// CALLINFO.BBS: 36 lines; read at start and rewritten whole at exit, its
// unused lines carried back as they were read.
#include "dropfiles/formats.h"

namespace dropfiles {
namespace {

// Speed codes of line 2 and the speeds they stand for.
struct SpeedCode {
  const char* code;
  const char* speed;
};
constexpr SpeedCode kSpeeds[] = {{"0", "2400"}, {"1", "300"},   {"2", "1200"},
                                 {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"}};

std::string SpeedOfCode(const std::string& code) {
  for (const SpeedCode& c : kSpeeds) {
    if (code == c.code) return c.speed;
  }
  return code;
}

std::string CodeOfSpeed(const std::string& speed) {
  for (const SpeedCode& c : kSpeeds) {
    if (speed == c.speed) return c.code;
  }
  return speed;
}

// COM1 to COM4, with or without the colon; 0 for anything else.
int16_t CallinfoPort(const std::string& text) {
  for (int n = 1; n <= 4; ++n) {
    std::string com = "COM" + std::to_string(n);
    if (text == com || text == com + ":") return static_cast<int16_t>(n);
  }
  return 0;
}

}  // namespace

void ReadCallinfo(Session& s) {
  s.DropFileType = 4;
  Lines l = ReadLines(s, s.DropFilePath, 36, kWhereCallinfo, kWhereCallinfoRead);
  s.KeptLines = l;
  s.NodeNumber = 1;
  s.UserName = l[1];
  s.BaudRate = SpeedOfCode(l[2]);
  s.City = l[3];
  s.SecurityLevel = Number32(l[4]);
  s.TimeLeft = Number16(l[5]);
  s.GraphicsLetter = l[6];
  s.GraphicsMode = l[6] == "COLOR" ? -1 : 0;
  s.Password = l[7];
  s.UserRecord = Number16(l[8]);
  s.MinutesUsed = Number16(l[9]);
  s.LogonTime = Trim(Left(l[11], 5));
  s.LogonMinute = TimeToMinute(s.LogonTime);
  s.ConferencesRegistered = l[12];
  s.FilesToday = Number32(l[13]);
  s.MaxDailyDownloadK = Number32(l[14]);
  s.DailyDownloadK = Number32(l[15]);
  s.HomePhone = l[17];
  s.LastDate = Left(l[18], 8);
  for (char& c : s.LastDate) {
    if (c == '/') c = '-';
  }
  s.ExpertMode = l[19];
  s.Protocol = l[20];
  s.LastScanDate = l[21];
  s.TimesOn = Number16(l[22]);
  s.PageLength = Number16(l[23]);
  s.Uploads = Number32(l[25]);
  s.Downloads = Number32(l[26]);
  if (Upper(l[28]) == "LOCAL") s.BaudRate = "LOCAL";
  s.ComPortText = l[29];
  s.ComPort = CallinfoPort(l[29]);
  if (s.ComPort == 0) s.BaudRate = "LOCAL";
  s.BirthDate = l[30];
  if (!l[31].empty()) s.PortSpeed = l[31];
  if (Contains(l[33], "MNP")) s.ErrorCorrected = -1;
  if (!l[35].empty()) {
    s.NodeNumber = Number16(l[35]);
    if (s.NodeNumber <= 0) s.NodeNumber = 1;
  }
  s.DisplayOn = -1;
}

void WriteCallinfo(Session& s) {
  auto num = [](long v) { return std::to_string(v); };
  auto kept = [&](size_t n) { return KeptLine(s, n); };
  Lines l = {"",
             s.UserName,
             CodeOfSpeed(s.BaudRate),
             s.City,
             num(s.SecurityLevel),
             num(s.MinutesLeft),
             s.GraphicsLetter,
             s.Password,
             num(s.UserRecord),
             num(s.MinutesUsed),
             kept(10),
             kept(11),
             s.ConferencesRegistered,
             num(s.FilesToday),
             num(s.MaxDailyDownloadK),
             num(s.DailyDownloadK),
             num(Number32(kept(16))),
             s.HomePhone,
             kept(18),
             s.ExpertMode,
             s.Protocol,
             s.LastScanDate,
             num(s.TimesOn),
             num(s.PageLength),
             kept(24),
             num(s.Uploads),
             num(s.Downloads),
             kept(27),
             kept(28),
             s.ComPortText,
             s.BirthDate,
             s.PortSpeed,
             kept(32),
             kept(33),
             kept(34),
             num(s.NodeNumber),
             kept(36)};
  WriteLines(s, s.DropFilePath, l, kWhereWriteCallinfo);
}

}  // namespace dropfiles
