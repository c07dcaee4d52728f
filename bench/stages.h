// The three measuring stages. Each adds its rows to the report; a step the
// door does not reach ends the stage with a note instead of its figures.
#pragma once

#include <string>
#include <vector>

#include "report.h"
#include "visits.h"

namespace bench {

// The q-quantile (0..1) of v, and its median.
double Percentile(std::vector<double> v, double q);
double Median(const std::vector<double>& v);
// Sends keys one at a time and times each echo, in ms; with backspace,
// erases each key again (the door answers 08 20 08) so a line entry never
// fills up. A random pause of up to gapMs before each key keeps the keys
// out of step with a poller's sleep, as a typist's are.
std::vector<double> EchoTimes(Pty& pty, int keys, bool backspace, double gapMs,
                              const std::string& who);

// CPU share and wake-ups at a prompt, then keystroke-to-echo latency.
void MeasureWaitingAndEcho(const Paths& paths, Report& report);
// Time from exec to the opening screen in a local visit.
void MeasureStart(const Paths& paths, Report& report);
// Throughput of big screen files to a remote caller, and peak memory.
void MeasureThroughput(const Paths& paths, Report& report);
// The art file to a UTF-8 caller beside a CP437 caller.
void MeasureCharset(const Paths& paths, Report& report);
// The door's loop: wake-ups over a long wait, system calls a key, echo
// against a C echo, a screen against cat, a caller holding XOFF.
void MeasureLoop(const Paths& paths, Report& report);

}  // namespace bench
