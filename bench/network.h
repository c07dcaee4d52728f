// The inter-board wall's figures: scrawl --sync over a large echo area
// with a few new posts, and what the feature adds to a visit's start.
#pragma once

#include "report.h"
#include "visits.h"

namespace bench {

void MeasureNetwork(const Paths& paths, Report& report);

}  // namespace bench
