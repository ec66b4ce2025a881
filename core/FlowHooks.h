// The flow actions that the main window's buttons and Tools menu hand over
// to their modules. Each module installs the function that runs its action
// (its dialog, shown with ShowDialog over the main window, and the launch
// that follows) at program set-up. The main window does what comes before and
// after: the design check, the simulation mode, and after design entry the
// flow buttons for the design type and the message line.
//
// An action whose module has not installed its function tells the user that
// the feature is not available (FeatureStatus).
//
// An action is what a button or menu entry starts, not a step of the chart:
// the waveform viewers belong to no step, and the Tools menu's dialogs run
// the Implementation and Download steps. The steps are ChartStep
// (RunObserver.h); RunFlowHook opens the action's step for its runs.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kelt {

enum class FlowAction {
  DesignEntry =
      0, // Design Entry button: the design-entry dialog and editor start
  FunctionalSimulation, // after the design check and simulation mode 2
  TimingSimulation,     // after the design check and simulation mode 4
  FunctionalWaveform,   // after the design check (title "Wavel")
  TimingWaveform,       // after the design check (title "Wavel")
  ImplementationDialog, // Tools, Implementation..., after its design check
  DownloadDialog,       // Tools, Download Cable...
};
inline constexpr int kFlowActionCount = 7;

using FlowHook = std::function<void()>;
// An action's function that gives its step's own verdict: why the step
// failed beyond its programs' ends (a file it needed, a log it judged), empty
// when it did not. The run record keeps it with the step's runs.
using JudgedFlowHook = std::function<std::string()>;

// Installs an action's function; an empty one brings back the feature
// notice.
void SetFlowHook(FlowAction action, FlowHook hook);
void SetJudgedFlowHook(FlowAction action, JudgedFlowHook hook);
bool HasFlowHook(FlowAction action);
// Runs the action's function within its chart step, or the feature notice
// when none is installed.
void RunFlowHook(FlowAction action);
// The feature name the notice of an action without a function shows.
std::string FlowActionFeatureName(FlowAction action);

// Asked before an action runs whether its step may run now. It returns what
// must be kept while the step runs (a lock), or nullptr when the step must not
// run (it has told the user why). None installed: every step runs.
using StepGate = std::function<std::shared_ptr<void>(FlowAction action)>;
void SetStepGate(StepGate gate);

} // namespace kelt
