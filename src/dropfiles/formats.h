// Inside the drop-file layer: the readers and writers of each kind, the
// location numbers their error trap reports, and the small text helpers they
// share.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "dropfiles/dropfiles.h"
#include "platform/base/errors.h"
#include "platform/base/text.h"

namespace dropfiles {

// Location numbers of the failures, the error report's line: one per kind
// for its existence check (the number the error log has always shown for a
// missing file of that kind), and one for each later step of a reader and
// for each writer.
enum Where : int {
  kWhereConfigLines = 44,
  kWhereCallinfo = 20,
  kWhereCallinfoRead = 21,
  kWhereDoorSys = 30,
  kWhereDoorSysRead = 31,
  kWhereDorinfo = 40,
  kWhereDorinfoRead = 41,
  kWhereGtuser = 45,
  kWhereGtuserRead = 46,
  kWhereGtuserWords = 47,
  kWherePcbSys = 50,
  kWherePcbSysRead = 51,
  kWherePcbDat = 52,
  kWhereUsersFile = 53,
  kWhereUsersPcbSys = 55,
  kWhereUsersSys = 56,
  kWhereTribbs = 73,
  kWhereTribbsRead = 74,
  kWhereUserinfo = 75,
  kWhereUserinfoRead = 76,
  kWhereSfdoors = 120,
  kWhereSfdoorsRead = 121,
  kWhereChain = 130,
  kWhereChainRead = 131,
  kWhereDoor32 = 140,
  kWhereDoor32Read = 141,
  kWhereWritePcbSys = 201,
  kWhereWriteUsersPcbSys = 202,
  kWhereWriteDoorSys = 203,
  kWhereWriteCallinfo = 204,
  kWhereWriteDorinfo = 206,
  kWhereWriteSfdoors = 207,
  kWhereWriteUserinfo = 208,
  kWhereWriteTribbs = 210,
  kWhereWriteUsersSys = 212,
};

// One row per drop-file kind: how GetSys knows it by DropFilePath, the
// reader that fills the session and the writer PutSys runs at exit. Adding
// a kind is a row in kinds.cpp, its reader (and writer), and its code in
// session/drop_kind.h.
struct Kind {
  enum class Match {
    kEnd,      // the path ends with the name
    kInLast12  // the name is within the path's last 12 characters
  };
  std::string_view name;
  Match match;
  DropKind kind;
  Status (*read)(Session&);
  Status (*write)(Session&);  // null: the host's file is not written back
};
// The first row, in table order, whose name matches the path; null for none.
const Kind* KindByPath(std::string_view path);
// The row of a kind; null for kNone or a code no row has.
const Kind* KindOf(DropKind kind);

// Readers, one per kind; each sets DropFileType first.
Status ReadPcboardSys(Session& s);
Status ReadUsersSys(Session& s);
Status ReadPcboardDat(Session& s);
Status ReadDoorSys(Session& s);
Status ReadCallinfo(Session& s);
Status ReadChainTxt(Session& s);
Status ReadDorinfo(Session& s);
// The node a DORINFOx.DEF path names.
int16_t DorinfoNode(const std::string& path);
Status ReadSfdoors(Session& s);
Status ReadUserinfo(Session& s);
Status ReadGtuser(Session& s);
Status ReadTribbs(Session& s);
Status ReadDoor32(Session& s);

// Writers, run by PutSys.
Status WritePcboardSys(Session& s);
Status WriteUsersSys(Session& s);
Status WriteDoorSys(Session& s);
Status WriteCallinfo(Session& s);
Status WriteDorinfo(Session& s);
Status WriteSfdoors(Session& s);
Status WriteTribbs(Session& s);

// Runs one step of a reader or writer under the drop-file error trap: a
// run-time failure (or running out of memory) comes back as kTrapped with
// the step's location.
template <class Fn>
Status Trapped(const Session& s, int location, Fn&& step);
// A trapped failure, its file named in the sysop's terms.
Failure TrapFailure(const Session& s, const platform::RunError& e);

// A drop file's path on disk: resolved with the sysop's own spelling of
// the drop file tried first, so that it and the files beside it are found
// in a folder that may be entered but not listed.
std::string OnDisk(const Session& s, const std::string& path);
// The failure said in the sysop's terms: which of the drop file's files it
// concerns and that file's path (the drop file as written).
platform::RunError Named(const Session& s, platform::RunError e);
// The drop file's path as the sysop wrote it (DropFilePath when unknown).
std::string WrittenPath(const Session& s);

// Lines of a line drop file, 1-based: entry 0 is unused and entries past
// the end of a short file are empty.
using Lines = std::vector<std::string>;
using LineForm = Session::LineForm;
using session::minutes;
// How one kind's lines are read.
struct LineKind {
  int capacity;      // lines read; any further lines are only kept
  int minimum;       // fewer lines than this: the file is empty or cut short
  int location;      // of the existence check and of the too-short report
  int readLocation;  // of the read itself
  bool trim = true;  // blanks removed at both ends of every line
};
// Checks the file, then reads its lines under the trap. A leading UTF-8
// byte-order mark and a Ctrl-Z that ends the file are no part of any line.
// A file with fewer lines than the kind's minimum is unreadable. When form
// is given, it gets the host's line end, line count, extra lines, mark and
// Ctrl-Z for the write-back.
Result<Lines> ReadLines(const Session& s, const std::string& path, const LineKind& kind,
                        LineForm* form = nullptr);
// Replaces the file with the lines under the trap, in the form of the file
// that was read (DropForm): its line end, its number of lines (the lines
// cut or padded with empty ones, then its extra lines), its mark and its
// Ctrl-Z. Without a form read, each line ends with CR LF.
Status WriteLines(const Session& s, const std::string& path, Lines lines, int location);
// An unreadable drop file: the local message, then the error report. The
// first is a file cut short at location.
Failure DropFileUnreadable(const Session& s, platform::ErrorCode code, int location);
Failure DropFileUnreadable(const Session& s, const platform::RunError& e);

// The stored line n of the kept lines, or empty.
const std::string& KeptLine(const Session& s, size_t n);
// A number for line n of the write-back: the host's own text when the
// value is the one that text was clamped to on reading (a 16-bit field
// read from 40000 goes back as 40000), else the value in decimal.
std::string NumberBack(const Session& s, size_t n, long value);

// Conversions.
double NumberValue(std::string_view text);  // unrounded
int16_t Clamp16(double v);
int32_t Clamp32(double v);
bool YesFlag(const std::string& text);          // exactly "Y"
int16_t TimeToMinute(const std::string& time);  // "HH:MM" to minutes
// LogonTime and LogonMinute from the clock's hours and minutes.
void SetStartTime(Session& s);
// Today's date as MM-DD-YY.
std::string TodayShort(Session& s);

// Text helpers with the forgiving bounds of the hosts' BASIC.
using platform::TrimBlanks;  // spaces only, both ends
using platform::TrimBlanksAndTabs;
using platform::TrimLeft;
using platform::TrimRight;
using platform::Upper;
std::string Left(std::string_view t, size_t n);
std::string Right(std::string_view t, size_t n);
std::string Mid(std::string_view t, size_t start1, size_t n);  // 1-based
bool EndsWith(std::string_view t, std::string_view tail);
bool Contains(std::string_view t, std::string_view part);
// Replaces the last n characters of t by tail.
std::string ReplaceTail(std::string_view t, size_t n, std::string_view tail);
// Decimal with a sign position: " 5" and "-5".
std::string SignedText(long v);
std::string YesNo(bool on);

template <class Fn>
Status Trapped(const Session& s, int location, Fn&& step) {
  if (auto failed = platform::Trap(location, step)) {
    failed->location = static_cast<int16_t>(location);  // the step's own number
    return TrapFailure(s, *failed);
  }
  return Done{};
}

}  // namespace dropfiles
