// CHAIN.TXT: 29 lines, read at start; never written back.
#include <chrono>

#include "dropfiles/formats.h"
#include "platform/loop/clock.h"
#include "session/switches.h"

namespace dropfiles {
namespace {

// Seconds to whole minutes, the remainder dropped.
minutes Minutes(const std::string& seconds) {
  const int32_t whole = Number32(seconds) / 60;
  return minutes(Clamp16(whole));
}

// The file gives the logon time only as seconds since midnight; within one
// day they give LogonTime and LogonMinute, otherwise the door's start time
// stands in.
void LogonFromSeconds(Session& s) {
  if (s.LogonSeconds < 0 || std::chrono::seconds{s.LogonSeconds} >= platform::kDay) {
    SetStartTime(s);
    return;
  }
  auto two = [](int32_t v) {
    return std::string{static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
  };
  s.LogonTime = two(s.LogonSeconds / 3600) + ":" + two(s.LogonSeconds / 60 % 60);
  s.LogonMinute = TimeToMinute(s.LogonTime);
}

}  // namespace

Status ReadChainTxt(Session& s) {
  s.DropFileType = DropKind::kChainTxt;
  Result<Lines> read = ReadLines(s, s.DropFilePath, {29, 21, kWhereChain, kWhereChainRead});
  if (!read.Ok()) return read.Failed();
  const Lines& l = *read;
  s.UserRecord = Number16(l[1]);
  s.Alias = l[2];
  s.UserName = l[3];
  s.LastDate = l[8];
  s.PageLength = Number16(l[10]);
  s.SecurityLevel = Number32(l[11]);
  if (Contains(l[14], "1")) session::SetInColour(s, true);
  s.TimeLeft = Minutes(l[16]);
  s.BaudLineText = l[20];
  s.BaudRate = Contains(l[20], "KB") ? "LOCAL" : l[20];
  s.ComPort = Number16(l[21]);
  s.HostBbsName = l[22];
  s.LogonSeconds = Number32(l[24]);
  s.MinutesUsed = Minutes(l[25]);
  s.UploadK = Number32(l[26]);
  s.Uploads = Number32(l[27]);
  s.DownloadK = Number32(l[28]);
  s.Downloads = Number32(l[29]);
  session::SetDisplayShown(s, true);
  s.NodeNumber = 1;
  LogonFromSeconds(s);
  return Done{};
}

}  // namespace dropfiles
