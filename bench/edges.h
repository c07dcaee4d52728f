// The edges of a visit: the first screen on a socket, the start, the
// sysop's short commands, each beside a reference in the same run.
#pragma once

#include "report.h"
#include "visits.h"

namespace bench {

void MeasureEdges(const Paths& paths, Report& report);

}  // namespace bench
