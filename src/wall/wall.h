// Wall Scrawls: the door program on top of the framework.
#pragma once

#include <array>
#include <string>

#include "lintel/session.h"

namespace wall {

using lintel::Session;
using WallLines = std::array<std::string, 10>;

// One whole visit, start to end; returns only by exception.
void RunDoor(Session& s);

// SCRAWL.DTA: exactly ten lines, oldest first. Throws platform::RunError
// 53 (missing) or 62 (fewer than ten lines).
WallLines ReadWall();
void ShowWall(Session& s);

// The add step: entry screen, ruler, line entry, bulletins, rotation.
void AddLine(Session& s, bool ansiTrack);

// The four bulletins for a wall (oldest first, the new line last).
struct Bulletins {
  std::string ansi, plain, atCodes, rip;  // BULLG, BULL, BULL@, BULLR
};
Bulletins BuildBulletins(const WallLines& wall);
// Writes BULLG.BLT, BULL.BLT, BULL@.BLT and BULLR.BLT.
void WriteBulletins(const WallLines& wall);

}  // namespace wall
