// The chain of the flow, taken from the update graph.
#include "StepChain.h"

#include "UpdateGraph.h"

#include <string>

namespace kelt::flow {
namespace {

std::size_t Index(ChartStep step) {
  return static_cast<std::size_t>(step);
}

// Why a step after `before` cannot be done; empty when `before` does not
// hold it back.
std::string HeldBackBy(ChartStep before, const StepStatus& status,
                       bool stopped) {
  const std::string title = StepTitle(before);
  switch (status.state) {
  case StepState::Done:
  case StepState::NotApplicable:
  case StepState::Running:
    return {};
  case StepState::OutOfDate:
    return title + " is out of date";
  case StepState::Failed:
    return title + (stopped ? " was stopped" : " failed");
  case StepState::NotRun:
    return title + " has not run";
  }
  return {};
}

} // namespace

void FollowTheChain(std::array<StepStatus, kChartStepCount>& states,
                    const std::array<bool, kChartStepCount>& stopped,
                    const DesignFiles& design) {
  // The graph lists the steps in the order they run: a step's state is
  // final before any step after it is looked at.
  for (const UpdateNode& node : UpdateGraph()) {
    if (!NodeApplies(node, design))
      continue;
    StepStatus& status = states[Index(node.chartStep)];
    if (status.state != StepState::Done)
      continue;
    for (UpdateStage stage : node.after) {
      const UpdateNode& before = NodeOf(stage);
      if (before.chartStep == node.chartStep || !NodeApplies(before, design))
        continue;
      const std::string why =
          HeldBackBy(before.chartStep, states[Index(before.chartStep)],
                     stopped[Index(before.chartStep)]);
      if (!why.empty()) {
        status = {StepState::OutOfDate, "out of date: " + why};
        break;
      }
    }
  }
}

} // namespace kelt::flow
