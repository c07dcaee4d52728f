// The kinds of drop file the door reads, as DropFileType records them, and
// the status-line family each belongs to. The table that recognises, reads
// and writes each kind is dropfiles/kinds.cpp.
#pragma once

#include <cstdint>

namespace session {

// The codes the hosts' own door kits have always used; kNone until a
// reader ran.
enum class DropKind : int16_t {
  kNone = 0,
  kPcboardSys = 1,
  kUsersSys = 2,
  kDoorSys = 3,
  kCallinfo = 4,
  kChainTxt = 5,
  kDorinfo = 6,
  kSfdoors = 7,
  kUserinfo = 8,  // USERINFO.DAT with the DOOR.SYS beside it
  kGtuser = 9,
  kTribbs = 10,
  kDoor32 = 11,  // the host's to write: never written back
};

// Which status lines and sysop keys a kind gets. PCBoard's own files carry
// the "sysop next" flag: the status line shows it, Alt-X and Alt-N set it,
// and the key legend names them. Every other kind is general.
enum class StatusFamily { kGeneral, kPcboard };

// Decided here, below the terminal layer that draws the status lines: the
// drop-file table sits above it.
constexpr StatusFamily FamilyOf(DropKind kind) {
  return kind == DropKind::kPcboardSys || kind == DropKind::kUsersSys ? StatusFamily::kPcboard
                                                                      : StatusFamily::kGeneral;
}

}  // namespace session
