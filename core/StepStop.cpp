// The Stop of the running step.
#include "StepStop.h"

#include "ErrorReporting.h"

namespace kelt {
namespace {

// Not a verdict: how a stopped tool ended is its ToolResult (Stopped), and
// a step's verdict is made from those. This only keeps the launcher from
// starting the step's next program after a Stop, and it must hold outside a
// RunStepScope too: a Stop of a tool started outside any step, and the
// update's batch run, which clears it and ends it (StepOver) itself. So it
// is the Stop's own state, not a field of the step's session.
std::string g_stoppedCommand;
bool g_stopped = false;

} // namespace

void MarkStepStopped(const std::string& command) {
  g_stopped = true;
  g_stoppedCommand = command;
}

bool StepStopped() {
  return g_stopped;
}

void ClearStepStopped() {
  g_stopped = false;
}

void StepOver() {
  if (g_stopped)
    ShowMessage(StoppedMessage(g_stoppedCommand));
  g_stopped = false;
}

std::string StoppedMessage(const std::string& command) {
  return "Stopped: " + command;
}

} // namespace kelt
