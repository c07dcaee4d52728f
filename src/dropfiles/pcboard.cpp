// The PCBoard family: PCBOARD.SYS (kind 1) and USERS.SYS (kind 2), fixed
// binary records read at start and kept in memory; PCBOARD.DAT names the
// host's USERS file, whose caller record is read and never written. At
// exit the kept records get the changed fields and go back whole, in place.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include "dropfiles/formats.h"
#include "platform/files/files.h"
#include "session/clock_text.h"
#include "session/switches.h"

namespace dropfiles {
namespace {

constexpr size_t kPcbSysSize = 128, kUsersSize = 400, kUsersSysSize = 258;
constexpr size_t kPcbSysSecondsSize = 144;
using platform::ErrorCode::kBadRecordNumber, platform::ErrorCode::kInputPastEnd;

int16_t Get16(const std::string& r, size_t at) {
  auto b = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(r[at + i])); };
  return static_cast<int16_t>(b(0) | b(1) << 8);
}

int32_t Get32(const std::string& r, size_t at) {
  auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(r[at + i])); };
  return static_cast<int32_t>(b(0) | b(1) << 8 | b(2) << 16 | b(3) << 24);
}

uint8_t Byte(const std::string& r, size_t at) { return static_cast<unsigned char>(r[at]); }

void Put16(std::string& r, size_t at, int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  r[at] = static_cast<char>(u & 0xFF);
  r[at + 1] = static_cast<char>(u >> 8 & 0xFF);
}

void Put32(std::string& r, size_t at, int32_t v) {
  Put16(r, at, v);
  Put16(r, at + 2, static_cast<int32_t>(static_cast<uint32_t>(v) >> 16));
}

// A text field of width characters: cut, or padded with spaces.
void PutText(std::string& r, size_t at, size_t width, const std::string& text) {
  r.replace(at, width, Left(text, width) + std::string(width - std::min(width, text.size()), ' '));
}

std::string Field(const std::string& r, size_t at, size_t width) { return r.substr(at, width); }

// "-1" is on; anything else off.
bool FlagOf(const std::string& r, size_t at) { return Field(r, at, 2) == "-1"; }

void PutFlag(std::string& r, size_t at, int16_t flag) { PutText(r, at, 2, SignedText(flag)); }

// NULs become spaces, then the spaces at both ends go.
std::string Cleaned(const std::string& r, size_t at, size_t width) {
  std::string t = Field(r, at, width);
  for (char& c : t) {
    if (c == '\0') c = ' ';
  }
  return TrimBlanks(t);
}

// A record of a file, NUL bytes where the file ends early (as a record
// read past the end comes back).
std::string Record(const std::string& file, int64_t number, size_t size) {
  if (number < 1) throw platform::RunError(kBadRecordNumber);
  size_t at = static_cast<size_t>(number - 1) * size;
  std::string r = at < file.size() ? file.substr(at, size) : std::string();
  r.resize(size, '\0');
  return r;
}

// One current host writes the extended record of 144 bytes as C strings
// (NUL-ended and NUL-padded, where the documented form pads with spaces)
// and stores seconds where the layout has minutes: the time allowed and
// the minutes left, which it makes equal. A record of that length with a
// NUL in its password field and those two fields equal is that form; a
// documented record, padded with spaces, never is.
bool InSeconds(const std::string& r) {
  return r.size() == kPcbSysSecondsSize && r.substr(40, 12).find('\0') != std::string::npos &&
         Get16(r, 61) == Get16(r, 109);
}

// A text field of the seconds form: up to its first NUL.
std::string CText(const std::string& r, size_t at, size_t width) {
  std::string t = r.substr(at, width);
  return t.substr(0, t.find('\0'));
}

// The host wrote no connect speed: the door ends without a word to the
// caller and without write-back; only the log says why.
Status RequireSpeed(const Session& s) {
  if (!s.BaudRate.empty()) return Done{};
  const std::string where = WrittenPath(s) + ": " + s.DropFileNamedBy;
  return Failure{.what = Failure::What::kNoSpeed,
                 .logged = "No connect speed in the drop file",
                 .note = where,
                 .plain = where + ": no connect speed"};
}

// The PCBOARD.SYS fields both kinds read.
void TakePcbSys(Session& s) {
  const std::string& r = s.PcbSysRecord;
  session::SetDisplayShown(s, FlagOf(r, 0));
  session::SetPrinterLogged(s, FlagOf(r, 2));
  session::SetPageBellRings(s, FlagOf(r, 4));
  session::SetCallerAlarmOn(s, FlagOf(r, 6));
  s.SysopNextFlag = TrimBlanks(Field(r, 8, 1));
  s.ErrorCorrected = FlagOf(r, 9);
  bool graphics = r[11] == 'Y';
  s.GraphicsLetter = graphics ? "Y" : "N";
  session::SetInColour(s, graphics);
  s.NodeChat = Field(r, 12, 1);
  s.UserRecord = Get16(r, 23);
  s.FirstName = TrimBlanks(Field(r, 25, 15));
  s.LogonMinute = Get16(r, 52);
  s.LogonTime = Field(r, 56, 5);
  s.TimeAllowed = minutes(Get16(r, 61));
  s.BytesAllowed = static_cast<int32_t>(Get16(r, 63)) * 1024;
  s.Conference = Field(r, 65, 1);
  s.TimeLeft = minutes(Get16(r, 109));
  if (InSeconds(r)) {
    s.TimeAllowed /= 60;
    s.TimeLeft /= 60;
  }
  s.NodeNumber = Byte(r, 111);
  s.ComPort = Number16(Field(r, 125, 1));
}

// Speeds from the record; the connect speed upper-cased.
void TakeSpeeds(Session& s) {
  const std::string& r = s.PcbSysRecord;
  s.BaudRate = Upper(TrimBlanks(Field(r, 18, 5)));
  s.PortSpeed = TrimBlanks(Field(r, 13, 5));
  if (!InSeconds(r)) return;
  // The seconds form cuts the connect rate to four digits and a NUL; its
  // port rate is the same rate whole.
  std::string connect = TrimBlanks(CText(r, 18, 5));
  s.PortSpeed = TrimBlanks(CText(r, 13, 5));
  s.BaudRate =
      connect.size() == 4 && s.PortSpeed.starts_with(connect) ? s.PortSpeed : Upper(connect);
}

// The caller's record of the host's USERS file.
Result<std::string> UsersRecord(const Session& s) {
  std::string r;
  Status read = Trapped(s, kWhereUsersFile, [&] {
    r = Record(platform::ReadWholeFile(OnDisk(s, s.UsersFilePath)), s.UserRecord, kUsersSize);
  });
  if (!read.Ok()) return read.Failed();
  return r;
}

// YYMMDD as MM-DD-YY.
std::string DateOf(const std::string& r, size_t at) {
  std::string d = TrimBlanks(Field(r, at, 6));
  return Mid(d, 3, 2) + "-" + Mid(d, 5, 2) + "-" + Mid(d, 1, 2);
}

// The four switches as flag texts.
void PutSwitches(Session& s, std::string& r) {
  PutFlag(r, 0, s.DisplayOn);
  PutFlag(r, 2, s.PrinterOn);
  PutFlag(r, 4, s.PageBell);
  PutFlag(r, 6, s.CallerAlarm);
}

std::string PcbSysPathOfUsers(const Session& s) {
  return ReplaceTail(s.DropFilePath, 9, "PCBOARD.SYS");
}

// The kept record, whole even if start-up never filled it.
std::string& Kept(std::string& record, size_t size) {
  if (record.size() < size) record.resize(size, '\0');
  return record;
}

// USERS.SYS's PCBOARD.SYS missing, or shorter than a record: said on the
// local screen and in the log, and the door ends.
Failure PcbSysMissing(const Session& s, const std::string& pcbSys) {
  std::optional<platform::RunError> why = platform::ReadFailure(OnDisk(s, pcbSys));
  Failure f{.what = Failure::What::kBesideMissing,
            .message = "Error reading PCBOARD.SYS",
            .logged = "Error reading PCBOARD.SYS"};
  if (why) {
    f.error = Named(s, *why);
    f.note = platform::Describe(f.error, false);
    f.plain = platform::Describe(f.error);
  } else {
    f.error.path = pcbSys;
    f.error.detail = "shorter than a PCBOARD.SYS record";
    f.note = f.plain = pcbSys + ": " + f.error.detail;
  }
  return f;
}

// PCBOARD.SYS beside USERS.SYS, whole.
Result<std::string> PcbSysBesideUsers(const Session& s) {
  std::string pcbSys = PcbSysPathOfUsers(s);
  std::string file;
  Status read = Trapped(s, kWhereUsersPcbSys, [&] {
    if (!platform::ReadFailure(OnDisk(s, pcbSys)))
      file = platform::ReadWholeFile(OnDisk(s, pcbSys));
  });
  if (!read.Ok()) return read.Failed();
  if (file.size() < kPcbSysSize) return PcbSysMissing(s, pcbSys);
  return file;
}

// The caller's fields of the USERS.SYS record.
void TakeUsersSys(Session& s) {
  const std::string& r = s.UsersSysRecord;
  s.UserName = Cleaned(r, 40, 26);
  s.City = Cleaned(r, 66, 25);
  s.Password = Cleaned(r, 91, 13);
  s.DataPhone = TrimBlanks(Field(r, 104, 14));
  s.HomePhone = TrimBlanks(Field(r, 118, 14));
  s.ExpertMode = Byte(r, 140) == 1 ? "Y" : "N";
  s.Protocol = Field(r, 141, 1);
  s.SecurityLevel = Get16(r, 145);
  s.TimesOn = Get16(r, 147);
  s.PageLength = Byte(r, 149);
  s.Uploads = Get16(r, 150);
  s.Downloads = Get16(r, 152);
  s.DailyDownloadBytes = Get32(r, 154);
  s.Comment = Cleaned(r, 158, 31);
  s.ElapsedTimeOn = minutes(Get16(r, 220));
  s.LastConference = Get16(r, 226);
  s.TotalDownloadBytes = Get32(r, 228);
  s.TotalUploadBytes = Get32(r, 232);
  s.DeleteFlag = Byte(r, 236);
  s.MessagesRead = Clamp16(Get32(r, 250));
  s.MessagesLeft = Clamp16(Get32(r, 254));
}

// The caller's fields of the USERS file's record that a PCBOARD.SYS
// session reads.
void TakeUsersFile(Session& s, const std::string& u) {
  s.City = TrimBlanks(Field(u, 25, 24));
  s.DataPhone = TrimBlanks(Field(u, 61, 13));
  s.HomePhone = TrimBlanks(Field(u, 74, 13));
  s.LastDate = DateOf(u, 87);
  s.ExpertMode = Field(u, 98, 1);
  s.Protocol = Field(u, 99, 1);
  s.LastScanDate = Field(u, 101, 6);
  s.SecurityLevel = Byte(u, 107);
  s.TimesOn = Get16(u, 108);
  s.PageLength = Byte(u, 110);
  s.Uploads = Get16(u, 111);
  s.Downloads = Get16(u, 113);
  s.Comment = Field(u, 123, 30);
  s.ElapsedTimeOn = minutes(Get16(u, 183));
  s.ExpirationDate = Field(u, 185, 6);
}

}  // namespace

Status ReadPcboardSys(Session& s) {
  s.DropFileType = DropKind::kPcboardSys;
  if (Status there = CheckDropFile(s, s.DropFilePath, kWherePcbSys); !there.Ok()) return there;
  std::string file;
  Status read = Trapped(s, kWherePcbSysRead,
                        [&] { file = platform::ReadWholeFile(OnDisk(s, s.DropFilePath)); });
  if (!read.Ok()) return read;
  if (file.size() < kPcbSysSize) return DropFileUnreadable(s, kInputPastEnd, kWherePcbSys);
  // The extended record of the seconds form stays whole, so its last bytes
  // go back as they came.
  s.PcbSysRecord = file.substr(0, InSeconds(file) ? kPcbSysSecondsSize : kPcbSysSize);
  TakeSpeeds(s);
  if (Status speed = RequireSpeed(s); !speed.Ok()) return speed;
  TakePcbSys(s);
  const std::string& r = s.PcbSysRecord;
  s.Password = TrimBlanks(Field(r, 40, 12));
  s.MinutesUsed = minutes(Get16(r, 54));
  s.Language = Field(r, 80, 4);
  s.UserName = TrimBlanks(Field(r, 84, 25));
  if (Status dat = ReadPcboardDat(s); !dat.Ok()) return dat;
  Result<std::string> u = UsersRecord(s);
  if (!u.Ok()) return u.Failed();
  TakeUsersFile(s, *u);
  return Done{};
}

Status ReadUsersSys(Session& s) {
  s.DropFileType = DropKind::kUsersSys;
  Result<std::string> pcbSys = PcbSysBesideUsers(s);
  if (!pcbSys.Ok()) return pcbSys.Failed();
  s.PcbSysRecord = (*pcbSys).substr(0, kPcbSysSize);
  TakeSpeeds(s);
  if (Status speed = RequireSpeed(s); !speed.Ok()) return speed;
  TakePcbSys(s);
  if (Status dat = ReadPcboardDat(s); !dat.Ok()) return dat;
  Result<std::string> u = UsersRecord(s);
  if (!u.Ok()) return u.Failed();
  s.LastScanDate = Field(*u, 101, 6);
  s.ExpirationDate = Field(*u, 185, 6);
  s.LastDate = DateOf(*u, 87);
  Status read = Trapped(s, kWhereUsersSys, [&] {
    s.UsersSysRecord = platform::ReadWholeFile(OnDisk(s, s.DropFilePath));
  });
  if (!read.Ok()) return read;
  if (s.UsersSysRecord.size() < kUsersSysSize)
    return DropFileUnreadable(s, kInputPastEnd, kWhereUsersSys);
  s.UsersSysRecord.resize(kUsersSysSize);
  TakeUsersSys(s);
  return Done{};
}

Status ReadPcboardDat(Session& s) {
  const char* env = std::getenv("PCBDAT");
  s.PcbDatPath = env ? env : "";
  if (s.PcbDatPath.empty()) {
    s.PcbDatPath = s.DropFileType == DropKind::kPcboardSys
                       ? ReplaceTail(TrimBlanks(s.DropFilePath), 3, "DAT")
                       : ReplaceTail(s.DropFilePath, 9, "PCBOARD.DAT");
  }
  return Trapped(s, kWherePcbDat, [&] {
    platform::TextReader dat = platform::TextReader::Open(OnDisk(s, s.PcbDatPath));
    for (int n = 1; n <= 119; ++n) {
      std::string line = dat.ReadLine();
      if (n == 29) s.UsersFilePath = line;
    }
  });
}

Status WritePcboardSys(Session& s) {
  std::string& r = Kept(s.PcbSysRecord, kPcbSysSize);
  bool seconds = InSeconds(r);
  PutSwitches(s, r);
  const auto left = static_cast<int32_t>(s.MinutesLeft.count());
  Put16(r, 109, seconds ? Clamp16(left * 60.0) : left);
  s.BytesAllowed /= 1024;
  Put16(r, 63, Clamp16(s.BytesAllowed));
  Put16(r, 54, static_cast<int32_t>(s.MinutesUsed.count()));
  PutText(r, 11, 1, s.GraphicsLetter);
  PutText(r, 8, 1, s.SysopNextFlag);
  PutText(r, 12, 1, s.NodeChat);
  PutText(r, 80, 4, TrimBlanks(s.Language));
  return Trapped(s, kWhereWritePcbSys, [&] { platform::WriteAt(OnDisk(s, s.DropFilePath), 0, r); });
}

Status WriteUsersSys(Session& s) {
  std::string& r = Kept(s.PcbSysRecord, kPcbSysSize);
  PutSwitches(s, r);
  PutText(r, 8, 1, s.SysopNextFlag);
  PutText(r, 11, 1, s.GraphicsLetter);
  PutText(r, 12, 1, s.NodeChat);
  s.BytesAllowed /= 1024;
  Put16(r, 63, Clamp16(s.BytesAllowed));
  Put16(r, 54, static_cast<int32_t>(s.MinutesUsed.count()));
  Put16(r, 109, static_cast<int32_t>(s.MinutesLeft.count()));
  Status pcbSys = Trapped(s, kWhereWriteUsersPcbSys,
                          [&] { platform::WriteAt(OnDisk(s, PcbSysPathOfUsers(s)), 0, r); });
  if (!pcbSys.Ok()) return pcbSys;

  std::string& u = Kept(s.UsersSysRecord, kUsersSysSize);
  u[39] = 1;
  PutText(u, 134, 6, Left(session::ClockText(s), 5));
  PutText(u, 141, 1, s.Protocol);
  Put16(u, 145, s.SecurityLevel);
  u[149] = static_cast<char>(std::clamp<int>(s.PageLength, 0, 255));
  Put16(u, 150, s.Uploads);
  Put16(u, 152, s.Downloads);
  Put32(u, 154, s.DailyDownloadBytes);
  Put16(u, 220, session::Within16(s.TimeAdjust + s.ElapsedTimeOn).count());
  Put16(u, 226, s.LastConference);
  Put32(u, 228, s.TotalDownloadBytes);
  Put32(u, 232, s.TotalUploadBytes);
  u[236] = static_cast<char>(std::clamp<int>(s.DeleteFlag, 0, 255));
  // The counts are 32-bit on disk: the stored value goes back unless the
  // session changed it.
  if (s.MessagesRead != Clamp16(Get32(u, 250))) Put32(u, 250, s.MessagesRead);
  if (s.MessagesLeft != Clamp16(Get32(u, 254))) Put32(u, 254, s.MessagesLeft);
  return Trapped(s, kWhereWriteUsersSys,
                 [&] { platform::WriteAt(OnDisk(s, s.DropFilePath), 0, u); });
}

}  // namespace dropfiles
