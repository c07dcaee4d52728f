// The table of drop-file kinds, and the two kinds whose reading or writing
// takes a second file or the configuration file along.
#include <iterator>

#include "dropfiles/formats.h"

namespace dropfiles {
namespace {

// DOOR.SYS beside the USERINFO.DAT, then USERINFO.DAT itself; the values
// of USERINFO.DAT win.
Status ReadUserinfoPair(Session& s) {
  std::string kept = s.DropFilePath;
  s.DropFilePath = ReplaceTail(kept, 12, "DOOR.SYS");
  Status beside = ReadDoorSys(s);
  s.DropFilePath = kept;
  if (!beside.Ok()) return beside;
  return ReadUserinfo(s);
}

// The DOOR.SYS beside the USERINFO.DAT; USERINFO.DAT stays as it is.
Status WriteUserinfoPair(Session& s) {
  std::string kept = s.DropFilePath;
  s.DropFilePath = ReplaceTail(kept, 12, "DOOR.SYS");
  Status written = WriteDoorSys(s);
  s.DropFilePath = kept;
  return written;
}

// GTUSER.BBS: the port and node come from the configuration file's lines
// 5 and 6 when it has them.
Status ReadGtuserPair(Session& s) {
  Status config = Trapped(s, kWhereConfigLines, [&] {
    if (s.ConfigOpen && !s.Config.AtEnd()) {
      s.ComPortText = s.Config.ReadLine();
      s.ComPort = Number16(s.ComPortText);
      if (!s.Config.AtEnd()) s.NodeNumber = Number16(s.Config.ReadLine());
    }
  });
  if (!config.Ok()) return config;
  if (s.ComPort <= 0) s.ComPort = 1;
  if (s.NodeNumber <= 0) s.NodeNumber = 1;
  return ReadGtuser(s);
}

using M = Kind::Match;

// GetSys tries the rows in this order and takes the first that matches.
constexpr Kind kKinds[] = {
    {"PCBOARD.SYS", M::kEnd, DropKind::kPcboardSys, ReadPcboardSys, WritePcboardSys},
    {"USERS.SYS", M::kEnd, DropKind::kUsersSys, ReadUsersSys, WriteUsersSys},
    {"DOOR.SYS", M::kEnd, DropKind::kDoorSys, ReadDoorSys, WriteDoorSys},
    {"CALLINFO.BBS", M::kEnd, DropKind::kCallinfo, ReadCallinfo, WriteCallinfo},
    {"CHAIN.TXT", M::kEnd, DropKind::kChainTxt, ReadChainTxt, nullptr},
    {"DORINFO", M::kInLast12, DropKind::kDorinfo, ReadDorinfo, WriteDorinfo},
    {"SFDOORS.DAT", M::kEnd, DropKind::kSfdoors, ReadSfdoors, WriteSfdoors},
    {"USERINFO.DAT", M::kEnd, DropKind::kUserinfo, ReadUserinfoPair, WriteUserinfoPair},
    {"GTUSER.BBS", M::kEnd, DropKind::kGtuser, ReadGtuserPair, nullptr},
    {"TRIBBS.SYS", M::kEnd, DropKind::kTribbs, ReadTribbs, WriteTribbs},
    {"DOOR32.SYS", M::kEnd, DropKind::kDoor32, ReadDoor32, nullptr},
};

bool Matches(const Kind& k, std::string_view path) {
  return k.match == M::kEnd ? EndsWith(path, k.name) : Contains(Right(path, 12), k.name);
}

}  // namespace

const Kind* KindByPath(std::string_view path) {
  for (const Kind& k : kKinds)
    if (Matches(k, path)) return &k;
  return nullptr;
}

const Kind* KindOf(DropKind kind) {
  for (const Kind& k : kKinds)
    if (k.kind == kind) return &k;
  return nullptr;
}

}  // namespace dropfiles
