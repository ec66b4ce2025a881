// The steps a run without windows can take, on the modules' own logic with
// the remembered or default options: the two simulations (up to the
// simulator, a window program, which is not started), synthesis and the
// implementation run. Every dialog such a step would open is answered by
// NoDialogs, which notes that the step needs a window.
#pragma once

#include "StepTable.h"

#include "simulate/FSIM01M.h"

namespace kelt::steps {

class NoDialogs final : public SimulationDialogHost {
public:
  NoDialogs();
  ~NoDialogs() override;
  NoDialogs(const NoDialogs&) = delete;
  NoDialogs& operator=(const NoDialogs&) = delete;
  void ShowPartSelection() override;
};

// Registers funcsim, timesim, synth and implement with SetHeadlessStep.
void InstallHeadlessSteps();

// The implementation of a VHDL or ABEL design whose synthesis has just been
// brought up to date, without synthesising again.
StepReport RunSynthesizedImplementation();

} // namespace kelt::steps
