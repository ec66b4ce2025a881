// What every wait of the program looks at: whether the user has chosen to
// leave, and whether a step is waiting for a program (or for time) to pass.
//
// Leaving is a state, not a jump: once it is set, every wait returns at once,
// nothing more is started and no box or dialog is shown, so whatever was
// running unwinds to the event loop, which then ends. The programs KELT
// started keep running; every file KELT writes is written whole before the
// next event can run, so nothing is left half written.
//
// While a step waits the windows keep painting, but no step may start (the
// user port holds the input of the windows that were on screen), so a step
// cannot run twice over itself.
#pragma once

namespace kelt {

// The user has confirmed leaving (or chosen File, Exit): sets the state and
// asks the event loop, and every loop nested in it, to end.
void SetProgramEnding();
bool ProgramEnding();

// Marks a step as waiting for as long as it lives; nests.
class StepWait {
public:
  StepWait();
  ~StepWait();
  StepWait(const StepWait&) = delete;
  StepWait& operator=(const StepWait&) = delete;
};

// True while a StepWait lives.
bool StepWaiting();

// True when a step may start now: no step waits and the program is not
// ending.
bool StepMayStart();

// For tests: forgets that the program was ending.
void ResetProgramEndingForTest();

} // namespace kelt
