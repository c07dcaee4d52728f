// The door's division of the 80x25 screen: rows 1 to 23 belong to the
// session and scroll on both screens; rows 24 and 25 of the local screen
// hold the sysop's status lines.
#pragma once

#include "screen/position.h"

namespace terminal {

inline constexpr screen::Row kTopRow{1};
inline constexpr screen::Row kSessionBottom{23};
inline constexpr screen::Row kStatusTop{24};
inline constexpr screen::Row kStatusBottom{25};
inline constexpr screen::Col kLeftCol{1};
inline constexpr screen::Col kRightCol{80};

}  // namespace terminal
