// The simulation dialog's remembered record: its options per mode and
// whether its last OK made the simulation data, which the main window reads
// after the dialog has closed to start the simulator.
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
  // False when OK starts (and after Cancel), true when OK ends without
  // error. Whether the step failed is the dialog state's verdict, not this.
  bool ready = false;

  ModeOptions& For(bool timingMode) { return timingMode ? timing : functional; }
};

// Process-wide, for the whole run; not stored on disk.
SimulationOptionsRecord& SimulationOptions();
// The start-up defaults: no command files, modules clear, reset ticked,
// not ready.
void InitSimulationOptions();

// The record's ready field.
bool SimulationReady();
void SetSimulationReady(bool ready);

} // namespace kelt
