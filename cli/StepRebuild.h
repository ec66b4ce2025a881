// A step rebuilt and compared from the command line:
//   kelt --rebuild STEP [--project DIR] [--design NAME]
// "reproducible" on standard output, or "not reproducible" and each
// differing product with its first differing byte.
#pragma once

#include <string>

namespace kelt::cli {

// Rebuilds the step for the open project's current design, which the
// caller holds (its lock); the exit status: 0 reproducible, 1 not or the
// rebuild failed, 2 an unknown step or one that does not apply.
int RebuildFromCommandLine(const std::string& step,
                           const std::string& keltProgram);

} // namespace kelt::cli
