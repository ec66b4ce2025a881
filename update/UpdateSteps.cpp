// The update graph's steps over the step table.
#include "UpdateSteps.h"

#include "steps/HeadlessSteps.h"

namespace kelt::flow {

steps::StepReport RunUpdateNode(const UpdateNode& node,
                                const DesignFiles& design) {
  using steps::RunHeadlessStep;
  switch (node.step) {
  case UpdateStep::Netlist:
  case UpdateStep::Synthesis:
  case UpdateStep::TimingData:
    return RunHeadlessStep(node.name);
  case UpdateStep::Implementation:
    // A VHDL or ABEL design has had its synthesis as the step before.
    return design.designType == "SCHEMATIC"
               ? RunHeadlessStep("implement")
               : steps::RunSynthesizedImplementation();
  case UpdateStep::Download:
    steps::NoteWindowNeeded("the download cable program, a window program");
    return {steps::StepOutcome::NeedsWindow, {}, {}};
  }
  return {steps::StepOutcome::Failed, {}, {}};
}

RunVerdict VerdictOf(const steps::StepReport& report, bool windowAsked,
                     bool stopped) {
  if (stopped)
    return RunVerdict::Stopped;
  if (windowAsked || report.outcome == steps::StepOutcome::NeedsWindow)
    return RunVerdict::NeedsWindow;
  return report.outcome == steps::StepOutcome::Succeeded ? RunVerdict::Succeeded
                                                         : RunVerdict::Failed;
}

} // namespace kelt::flow
