// The steps a run without windows can take, on the modules' own logic with
// the remembered or default options: the two simulations (up to the
// simulator, a window program, which is not started), synthesis and the
// implementation run. Every dialog such a step would open is answered by
// NoDialogs, which notes that the step needs a window.
#pragma once

#include "StepTable.h"

#include "simulate/FSIM01M.h"

#include <string>

namespace kelt::steps {

// While it lives, every dialog the checks or a step would open is answered
// "not shown", and the first of them is kept as what a window was needed
// for.
class NoDialogs final : public SimulationDialogHost {
public:
  NoDialogs();
  ~NoDialogs() override;
  NoDialogs(const NoDialogs&) = delete;
  NoDialogs& operator=(const NoDialogs&) = delete;
  void ShowPartSelection() override;

  // The first dialog asked for, empty when none was.
  const std::string& WindowNeeded() const { return m_windowNeeded; }

private:
  void Note(const std::string& what);

  std::string m_windowNeeded;
};

// Registers funcsim, timesim, synth and implement with SetHeadlessStep.
void InstallHeadlessSteps();

// The implementation of a VHDL or ABEL design whose synthesis has just been
// brought up to date, without synthesising again.
StepReport RunSynthesizedImplementation();

} // namespace kelt::steps
