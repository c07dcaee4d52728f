// The one assertion of the fuzz targets: a broken rule ends the run, so the
// fuzzer keeps the input that broke it. Needs nothing but the C library.
#pragma once

#include <cstdlib>

namespace fuzzing {

inline void Check(bool ok) {
  if (!ok) abort();
}

}  // namespace fuzzing
