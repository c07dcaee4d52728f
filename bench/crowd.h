// The crowd on one wall: many nodes pressing ENTER on their line at the
// same moment, beside a blocking reference measured in the same run.
#pragma once

#include <string>

#include "report.h"
#include "visits.h"

namespace bench {

// 110 nodes adding at once and one node adding alone, the door against
// processes that take an F_SETLKW lock and make the same five writes.
void MeasureCrowd(const Paths& paths, Report& report);

}  // namespace bench
