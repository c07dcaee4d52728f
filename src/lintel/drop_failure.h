// The one place that tells what went wrong with the drop file: at start-up
// and at the write-back, whatever the reader or writer found.
#pragma once

#include "dropfiles/failure.h"
#include "session/session.h"

namespace lintel {

// Shows the failure on the local screen, logs it in LINTEL.ERR and on
// standard error, waits as the failure's kind does and ends the door with
// status 1. A write-back with no drop file read is only shown, logged and
// waited on; the exit goes on.
void ReportDropFileFailure(session::Session& s, const dropfiles::Failure& f);

}  // namespace lintel
