// Storage of the flow-step functions.
#include "FlowHooks.h"

#include "ErrorReporting.h"
#include "RunObserver.h"

#include <array>
#include <cstddef>
#include <utility>

namespace kelt {
namespace {

// Keeps one replaceable function per flow step and one optional gate, each in a function-local
// static built on first use, so set-up code can install them in any order. RunFlowHook ties them
// together: it looks up the step's function, asks the gate, then runs the function under the
// matching chart step or shows the feature notice.
std::array<FlowHook, kFlowStepCount>& Hooks() {
  static std::array<FlowHook, kFlowStepCount> hooks;
  return hooks;
}

StepGate& Gate() {
  static StepGate gate;
  return gate;
}

std::size_t Index(FlowStep step) {
  return static_cast<std::size_t>(step);
}

// The chart step whose runs a hook starts; the waveform viewers belong to
// none.
ChartStep ChartStepOf(FlowStep step) {
  switch (step) {
  case FlowStep::DesignEntry:
    return ChartStep::DesignEntry;
  case FlowStep::FunctionalSimulation:
    return ChartStep::FunctionalSimulation;
  case FlowStep::TimingSimulation:
    return ChartStep::TimingSimulation;
  case FlowStep::ImplementationDialog:
    return ChartStep::Implementation;
  case FlowStep::DownloadDialog:
    return ChartStep::Download;
  case FlowStep::FunctionalWaveform:
  case FlowStep::TimingWaveform:
    break;
  }
  return ChartStep::None;
}

} // namespace

void SetFlowHook(FlowStep step, FlowHook hook) {
  // The range check of at() makes a step outside the table throw std::out_of_range, so
  // kFlowStepCount has to grow with the enum.
  Hooks().at(Index(step)) = std::move(hook);
}

bool HasFlowHook(FlowStep step) {
  return static_cast<bool>(Hooks().at(Index(step)));
}

void RunFlowHook(FlowStep step) {
  // A copy, so a step that replaces its own function keeps running safely.
  FlowHook hook = Hooks().at(Index(step));
  // Declared outside the if so that what the gate returned is held until the function returns,
  // even by an exception. A step without a function never asks the gate and goes straight to the
  // notice.
  std::shared_ptr<void> admitted;
  if (hook && Gate()) {
    admitted = Gate()(step);
    if (!admitted)
      return;
  }
  const RunStepScope runs(ChartStepOf(step));
  if (hook)
    hook();
  else
    FeatureStatus(FlowStepFeatureName(step));
}

void SetStepGate(StepGate gate) {
  Gate() = std::move(gate);
}

std::string FlowStepFeatureName(FlowStep step) {
  switch (step) {
  case FlowStep::DesignEntry:
    return "Design Entry";
  case FlowStep::FunctionalSimulation:
    return "Functional Simulation";
  case FlowStep::TimingSimulation:
    return "Timing Simulation";
  case FlowStep::FunctionalWaveform:
  case FlowStep::TimingWaveform:
    return "Waveform Analysis";
  case FlowStep::ImplementationDialog:
    return "Implementation";
  case FlowStep::DownloadDialog:
    return "Download Cable";
  }
  return {};
}

} // namespace kelt
