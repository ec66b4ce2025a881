// Which command lines of the program run without a window: a step, an
// update, an exploration (and the variants' runs it starts). Such a run is
// no instance of the window program, so the window's single-instance check
// leaves it out.
#pragma once

#include <string>
#include <vector>

namespace kelt {

// True when the arguments after the program name hold a switch that picks
// a run without a window (--run, --update, --dry-run, --download,
// --explore), the same the program's entry looks for.
bool IsCommandLineRun(const std::vector<std::string>& arguments);

} // namespace kelt
