// CALLINFO.BBS: 36 lines, or 31 as one host writes it; read at start and
// rewritten at exit with the host's number of lines, its unused lines
// carried back as they were read.
#include "dropfiles/formats.h"
#include "session/switches.h"

namespace dropfiles {
namespace {

// Speed codes of line 2 and the speeds they stand for.
struct SpeedCode {
  const char* code;
  const char* speed;
};
constexpr SpeedCode kSpeeds[] = {{"0", "2400"}, {"1", "300"},   {"2", "1200"},
                                 {"3", "9600"}, {"4", "19200"}, {"5", "LOCAL"}};

const SpeedCode* FindCode(const std::string& code) {
  for (const SpeedCode& c : kSpeeds) {
    if (code == c.code) return &c;
  }
  return nullptr;
}

std::string CodeOfSpeed(const std::string& speed) {
  for (const SpeedCode& c : kSpeeds) {
    if (speed == c.speed) return c.code;
  }
  return speed;
}

bool WholeNumber(const std::string& t) {
  return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos;
}

// The connection from the speed code of line 2. Hosts write their own codes
// past the table for 38400 and faster, and one host writes a 31-line file
// whose codes stop at 19200 (faster callers get the 9600 code) and whose
// line 31 is the connect rate: there the rate of line 31 is the real one.
std::string SpeedOfLines(const Lines& l, size_t count) {
  const SpeedCode* code = FindCode(l[2]);
  bool rate = WholeNumber(l[31]) && Number32(l[31]) > 0;
  if (code && std::string(code->speed) == "LOCAL") return code->speed;
  if (rate && (!code || count == 31)) return l[31];
  return code ? code->speed : l[2];
}

// COM1 to COM4, with or without the colon, or the bare number that the
// 31-line form writes; 0 for anything else.
int16_t CallinfoPort(const std::string& text) {
  std::string port = Upper(text);
  for (int n = 1; n <= 4; ++n) {
    std::string digit = std::to_string(n), com = "COM" + digit;
    if (port == com || port == com + ":" || port == digit) return static_cast<int16_t>(n);
  }
  return 0;
}

}  // namespace

Status ReadCallinfo(Session& s) {
  s.DropFileType = DropKind::kCallinfo;
  Result<Lines> read =
      ReadLines(s, s.DropFilePath, {36, 29, kWhereCallinfo, kWhereCallinfoRead}, &s.DropForm);
  if (!read.Ok()) return read.Failed();
  const Lines& l = *read;
  s.KeptLines = l;
  s.NodeNumber = 1;
  s.UserName = l[1];
  s.BaudRate = SpeedOfLines(l, s.DropForm.Count);
  s.City = l[3];
  s.SecurityLevel = Number32(l[4]);
  s.TimeLeft = minutes(Number16(l[5]));
  s.GraphicsLetter = l[6];
  session::SetInColour(s, l[6] == "COLOR");
  s.Password = l[7];
  s.UserRecord = Number16(l[8]);
  s.MinutesUsed = minutes(Number16(l[9]));
  s.LogonTime = TrimBlanks(Left(l[11], 5));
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
  if (Contains(l[33], "MNP")) s.ErrorCorrected = true;
  if (!l[35].empty()) {
    s.NodeNumber = Number16(l[35]);
    if (s.NodeNumber <= 0) s.NodeNumber = 1;
  }
  session::SetDisplayShown(s, true);
  return Done{};
}

Status WriteCallinfo(Session& s) {
  // Numbers the session only carries go back as the host wrote them when
  // they were clamped on reading.
  auto back = [&](size_t n, long v) { return NumberBack(s, n, v); };
  auto kept = [&](size_t n) { return KeptLine(s, n); };
  // The host's own code goes back while the connection is the one it gave.
  bool read = s.KeptLines.size() > 36;
  std::string speed = read && s.BaudRate == SpeedOfLines(s.KeptLines, s.DropForm.Count)
                          ? kept(2)
                          : CodeOfSpeed(s.BaudRate);
  Lines l = {"",
             s.UserName,
             speed,
             s.City,
             back(4, s.SecurityLevel),
             std::to_string(s.MinutesLeft.count()),
             s.GraphicsLetter,
             s.Password,
             back(8, s.UserRecord),
             std::to_string(s.MinutesUsed.count()),
             kept(10),
             kept(11),
             s.ConferencesRegistered,
             back(13, s.FilesToday),
             back(14, s.MaxDailyDownloadK),
             back(15, s.DailyDownloadK),
             back(16, Number32(kept(16))),
             s.HomePhone,
             kept(18),
             s.ExpertMode,
             s.Protocol,
             s.LastScanDate,
             back(22, s.TimesOn),
             back(23, s.PageLength),
             kept(24),
             back(25, s.Uploads),
             back(26, s.Downloads),
             kept(27),
             kept(28),
             s.ComPortText,
             s.BirthDate,
             s.PortSpeed,
             kept(32),
             kept(33),
             kept(34),
             back(35, s.NodeNumber),
             kept(36)};
  return WriteLines(s, s.DropFilePath, l, kWhereWriteCallinfo);
}

}  // namespace dropfiles
