// Installing the simulation and waveform steps.
#include "InstallSimulation.h"

#include "simulate/FSIM01F.h"
#include "simulate/SimulationOptions.h"
#include "simulate/SimulatorScript.h"
#include "simulate/Waveform.h"

#include "core/FlowHooks.h"
#include "core/Launcher.h"
#include "core/StartupHooks.h"
#include "ui/FlowWindow.h"
#include "ui/WindowUtilities.h"

#include <QWidget>

namespace kelt {
// The step's own verdict: the dialog's, which judged the data it made.
std::string RunSimulationStep(bool timingMode) {
  QWidget* parent = FlowWindow();
  FSIM01F dialog(parent, timingMode);
  if (ShowDialog(parent, &dialog) == -1) {
    return {}; // another dialog is open: nothing was confirmed
  }
  if (SimulationReady()) {
    // The simulator is left to the designer; a failed start has had its
    // box.
    (void)WinLaunch2(APP_SIMORA, Command(SimulatorProgram()),
                     WindowStyle::Normal, SimulatorKeyScript(), false);
  }
  return dialog.State().verdict.Reason();
}

void InstallSimulation() {
  SetModuleDefaultsHook(ModuleDefaults::Simulation, InitSimulationOptions);
  SetModuleDefaultsHook(ModuleDefaults::Waveform, InitWaveform);
  SetJudgedFlowHook(FlowAction::FunctionalSimulation,
                    [] { return RunSimulationStep(false); });
  SetJudgedFlowHook(FlowAction::TimingSimulation,
                    [] { return RunSimulationStep(true); });
  SetFlowHook(FlowAction::FunctionalWaveform, RunWaveformStep);
  SetFlowHook(FlowAction::TimingWaveform, RunWaveformStep);
}

} // namespace kelt
