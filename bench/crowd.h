// The crowd on one wall: many nodes pressing ENTER on their line at the
// same moment, beside a blocking reference measured in the same run.
#pragma once

#include <string>

#include "report.h"
#include "visits.h"

namespace bench {

// 200 nodes adding at once on a disk whose every flush is 10 ms slower, 50
// and 300 nodes on tmpfs, and one node adding alone: the door against
// processes that take an F_SETLKW lock and make five writes each, one add
// after another.
void MeasureCrowd(const Paths& paths, Report& report);

}  // namespace bench
