// The Stop of the running step.
#include "StepStop.h"

#include "ErrorReporting.h"

namespace kelt {
namespace {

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
