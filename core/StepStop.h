// Whether the user stopped the step that runs: from a Stop until the step is
// over the launcher starts nothing more, and the step's end says so on the
// message line. The Stop itself (ToolWatch.h) marks it; a step's start
// (RunObserver.h) forgets the Stop of the last one.
#pragma once

#include <string>

namespace kelt {

// True from a Stop until the step is over.
bool StepStopped();
// A step begins: forgets the Stop of the last one.
void ClearStepStopped();
// A step is over: after a Stop the message line says so (whatever the
// step's own exits restored), and the Stop is forgotten.
void StepOver();

// "Stopped: snl cpu.1 > snl.log" - what the message line shows.
std::string StoppedMessage(const std::string& command);
// The Stop of the waited program `command`.
void MarkStepStopped(const std::string& command);

} // namespace kelt
