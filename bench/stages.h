// The three measuring stages. Each adds its rows to the report; a step the
// door does not reach ends the stage with a note instead of its figures.
#pragma once

#include "report.h"
#include "visits.h"

namespace bench {

// CPU share and wake-ups at a prompt, then keystroke-to-echo latency.
void MeasureWaitingAndEcho(const Paths& paths, Report& report);
// Time from exec to the opening screen in a local visit.
void MeasureStart(const Paths& paths, Report& report);
// Throughput of big screen files to a remote caller, and peak memory.
void MeasureThroughput(const Paths& paths, Report& report);
// The art file to a UTF-8 caller beside a CP437 caller.
void MeasureCharset(const Paths& paths, Report& report);

}  // namespace bench
