// Storage of the flow actions' functions.
#include "FlowHooks.h"

#include "ErrorReporting.h"
#include "RunObserver.h"

#include <array>
#include <cstddef>
#include <utility>

namespace kelt {
namespace {

// One slot per action, empty until a function is installed. The array is built on the first call,
// so a hook may be installed even during static initialisation.
std::array<JudgedFlowHook, kFlowActionCount>& Hooks() {
  static std::array<JudgedFlowHook, kFlowActionCount> hooks;
  return hooks;
}

StepGate& Gate() {
  static StepGate gate;
  return gate;
}

// The enumerators run from 0 to 6 and so fit the 7 slots. An action added without raising
// kFlowActionCount makes at() throw std::out_of_range.
std::size_t Index(FlowAction action) {
  return static_cast<std::size_t>(action);
}

// The chart step whose runs a hook starts; the waveform viewers belong to
// none.
ChartStep ChartStepOf(FlowAction action) {
  switch (action) {
  case FlowAction::DesignEntry:
    return ChartStep::DesignEntry;
  case FlowAction::FunctionalSimulation:
    return ChartStep::FunctionalSimulation;
  case FlowAction::TimingSimulation:
    return ChartStep::TimingSimulation;
  case FlowAction::ImplementationDialog:
    return ChartStep::Implementation;
  case FlowAction::DownloadDialog:
    return ChartStep::Download;
  case FlowAction::FunctionalWaveform:
  case FlowAction::TimingWaveform:
    break;
  }
  return ChartStep::None;
}

} // namespace

void SetFlowHook(FlowAction action, FlowHook hook) {
  // Tested before wrapping, because the lambda below is never empty: HasFlowHook would report true
  // and running the action would throw std::bad_function_call.
  if (!hook) {
    Hooks().at(Index(action)) = {};
    return;
  }
  Hooks().at(Index(action)) = [hook = std::move(hook)] {
    hook();
    // A plain hook gives no verdict, and the empty text counts as no failure.
    return std::string();
  };
}

void SetJudgedFlowHook(FlowAction action, JudgedFlowHook hook) {
  Hooks().at(Index(action)) = std::move(hook);
}

bool HasFlowHook(FlowAction action) {
  return static_cast<bool>(Hooks().at(Index(action)));
}

void RunFlowHook(FlowAction action) {
  // A copy, so a step that replaces its own function keeps running safely.
  JudgedFlowHook hook = Hooks().at(Index(action));
  // Declared before the step scope and so destroyed after it: what the gate handed out is held
  // until the step has closed.
  std::shared_ptr<void> admitted;
  // The gate is asked only for an installed function, so the feature notice appears even when the
  // gate would refuse.
  if (hook && Gate()) {
    admitted = Gate()(action);
    if (!admitted)
      return;
  }
  RunStepScope runs(ChartStepOf(action));
  if (hook)
    runs.Judged(hook());
  else
    FeatureStatus(FlowActionFeatureName(action));
}

void SetStepGate(StepGate gate) {
  Gate() = std::move(gate);
}

std::string FlowActionFeatureName(FlowAction action) {
  switch (action) {
  case FlowAction::DesignEntry:
    return "Design Entry";
  case FlowAction::FunctionalSimulation:
    return "Functional Simulation";
  case FlowAction::TimingSimulation:
    return "Timing Simulation";
  case FlowAction::FunctionalWaveform:
  case FlowAction::TimingWaveform:
    return "Waveform Analysis";
  case FlowAction::ImplementationDialog:
    return "Implementation";
  case FlowAction::DownloadDialog:
    return "Download Cable";
  }
  return {};
}

} // namespace kelt
