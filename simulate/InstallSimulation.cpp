// Installing the simulation and waveform steps.
#include "InstallSimulation.h"

#include "simulate/FSIM01F.h"
#include "simulate/SimulationOptions.h"
#include "simulate/SimulatorScript.h"
#include "simulate/Waveform.h"

#include "shell/FlowHooks.h"
#include "shell/Launcher.h"
#include "shell/StartupHooks.h"
#include "shell/WindowUtilities.h"

#include <QApplication>
#include <QWidget>

namespace kelt {
namespace {

// The main window the dialog is shown over.
QWidget* MainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == "FMMAIN") {
      return widget;
    }
  }
  return QApplication::activeWindow();
}

} // namespace

void RunSimulationStep(bool timingMode) {
  QWidget* parent = MainWindow();
  FSIM01F dialog(parent, timingMode);
  if (ShowDialog(parent, &dialog) == -1) {
    return; // another dialog is open: nothing was confirmed
  }
  if (SimulationReady()) {
    WinLaunch2(APP_SIMORA, Command(SimulatorProgram()), WindowStyle::Normal,
               SimulatorKeyScript(), false);
  }
}

void InstallSimulation() {
  SetModuleDefaultsHook(ModuleDefaults::Simulation, InitSimulationOptions);
  SetModuleDefaultsHook(ModuleDefaults::Waveform, InitWaveform);
  SetFlowHook(FlowStep::FunctionalSimulation, [] { RunSimulationStep(false); });
  SetFlowHook(FlowStep::TimingSimulation, [] { RunSimulationStep(true); });
  SetFlowHook(FlowStep::FunctionalWaveform, RunWaveformStep);
  SetFlowHook(FlowStep::TimingWaveform, RunWaveformStep);
}

} // namespace kelt
