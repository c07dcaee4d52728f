// Wall Scrawls: the door program on top of the framework: a visit, its
// add step and its error handler.
#pragma once

#include "platform/base/errors.h"
#include "session/session.h"

namespace wall {

using session::Session;

// One whole visit, start to end; returns only by exception.
void RunDoor(Session& s);

// The wall's error handler: the local message for the failure, a local
// key, then the normal exit, with status 1. Never returns.
[[noreturn]] void WallError(Session& s, const platform::RunError& e);

// The add step: entry screen, ruler, line entry, bulletins, rotation.
void AddLine(Session& s, bool ansiTrack);

}  // namespace wall
