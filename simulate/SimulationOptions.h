// The simulation dialog's remembered options per mode and the ready flag the
// main window reads after the dialog has closed.
#pragma once

#include <string>

namespace kelt {

struct ModeOptions {
  std::string commandFile; // txtCmdFile; cbxCmdFile ticked when non-empty
  int modulesFlag = 0;     // cbxDesign
  int resetFlag = 1;       // cbxExecute
};

struct SimulationOptionsRecord {
  ModeOptions timing;
  ModeOptions functional;

  ModeOptions& For(bool timingMode) { return timingMode ? timing : functional; }
};

// Process-wide, for the whole run; not stored on disk.
SimulationOptionsRecord& SimulationOptions();
// The start-up defaults: no command files, modules clear, reset ticked.
void InitSimulationOptions();

// False when OK starts (and after Cancel), true when OK ends without error.
bool SimulationReady();
void SetSimulationReady(bool ready);

} // namespace kelt
