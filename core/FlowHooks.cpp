// Storage of the flow-step functions.
#include "FlowHooks.h"

#include "ErrorReporting.h"

#include <array>
#include <cstddef>
#include <utility>

namespace kelt {
namespace {

std::array<FlowHook, kFlowStepCount>& Hooks() {
  static std::array<FlowHook, kFlowStepCount> hooks;
  return hooks;
}

std::size_t Index(FlowStep step) {
  return static_cast<std::size_t>(step);
}

} // namespace

void SetFlowHook(FlowStep step, FlowHook hook) {
  Hooks().at(Index(step)) = std::move(hook);
}

bool HasFlowHook(FlowStep step) {
  return static_cast<bool>(Hooks().at(Index(step)));
}

void RunFlowHook(FlowStep step) {
  // A copy, so a step that replaces its own function keeps running safely.
  FlowHook hook = Hooks().at(Index(step));
  if (hook)
    hook();
  else
    FeatureStatus(FlowStepFeatureName(step));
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
