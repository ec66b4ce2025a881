// What a program run to its end with its output captured gives back: how it
// ended, as every start reports it, and what it wrote on its standard output
// and error. KELT runs the programs it drives as a client this way (a
// cluster's sbatch, squeue and scancel), whose answer is their output.
#pragma once

#include "ToolResult.h"

#include <string>

namespace kelt {

struct CapturedRun {
  // NotStarted (with why), Exited, Signalled, or LeftRunning when KELT
  // began to leave before the program ended.
  ToolResult result;
  std::string output; // standard output, as written
  std::string errors; // standard error, as written
};

} // namespace kelt
