// The signals the door acts on. Handlers only set flags and wake the
// waiting loop through a self-pipe: SIGHUP is the caller hanging up,
// SIGTERM and SIGINT ask the door to end, SIGPIPE is ignored (a write to a
// dead line fails with EPIPE instead).
#pragma once

namespace platform {

// Installs the handlers and creates the wake pipe. Safe to call again.
void InstallSignalHandlers();

bool HangupReceived();     // SIGHUP arrived
bool TerminateReceived();  // SIGTERM or SIGINT arrived

// Readable after a handled signal arrived; -1 before InstallSignalHandlers.
int SignalWakeFd();
// Empties the wake pipe; the flags stay as they are.
void DrainSignalWakeFd();

// Clears both flags and the wake pipe (for tests).
void ResetSignalFlags();

}  // namespace platform
