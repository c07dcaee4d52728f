// The word filter's cost to an add.
#pragma once

#include "report.h"
#include "visits.h"

namespace bench {

// One remote caller's add with no filter and with a filter file of 10,000
// entries, interleaved.
void MeasureFilter(const Paths& paths, Report& report);

}  // namespace bench
