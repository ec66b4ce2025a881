// Times of runs and files as the user's locale writes them.
#pragma once

#include "RunRow.h"

namespace kelt::flow {

// The time of day with seconds; a moment of another day also gets its
// date.
std::string LocalTimeText(RunClock::time_point time);

} // namespace kelt::flow
