// The flow steps that the main window's buttons and Tools menu hand over to
// their modules. Each module installs the function that runs its step (its
// dialog, shown with ShowDialog over the main window, and the launch that
// follows) at program set-up. The main window does what comes before and
// after: the design check, the simulation mode, and after design entry the
// flow buttons for the design type and the message line.
//
// A step whose module has not installed its function tells the user that the
// feature is not available (FeatureStatus).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace kelt {

enum class FlowStep {
  DesignEntry =
      0, // Design Entry button: the design-entry dialog and editor start
  FunctionalSimulation, // after the design check and simulation mode 2
  TimingSimulation,     // after the design check and simulation mode 4
  FunctionalWaveform,   // after the design check (title "Wavel")
  TimingWaveform,       // after the design check (title "Wavel")
  ImplementationDialog, // Tools, Implementation..., after its design check
  DownloadDialog,       // Tools, Download Cable...
};
inline constexpr int kFlowStepCount = 7;

using FlowHook = std::function<void()>;

// Installs a step's function; an empty one brings back the feature notice.
void SetFlowHook(FlowStep step, FlowHook hook);
bool HasFlowHook(FlowStep step);
// Runs the step's function, or the feature notice when none is installed.
void RunFlowHook(FlowStep step);
// The feature name the notice of a step without a function shows.
std::string FlowStepFeatureName(FlowStep step);

// Asked before a step runs whether it may run now. It returns what must be
// kept while the step runs (a lock), or nullptr when the step must not run
// (it has told the user why). None installed: every step runs.
using StepGate = std::function<std::shared_ptr<void>(FlowStep step)>;
void SetStepGate(StepGate gate);

} // namespace kelt
