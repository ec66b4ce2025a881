// The update graph's steps over the step table.
#include "UpdateSteps.h"

#include "steps/HeadlessSteps.h"

namespace kelt::flow {

// Picks the runner for a step's stage and reduces what the run left to a single verdict, which
// RunUpdate uses to go on or halt.
steps::StepReport RunUpdateNode(const UpdateNode& node,
                                const DesignFiles& design) {
  using steps::RunHeadlessStep;
  switch (node.stage) {
  case UpdateStage::Netlist:
  case UpdateStage::Synthesis:
  case UpdateStage::TimingData:
    return RunHeadlessStep(node.name);
  case UpdateStage::Implementation:
    // A VHDL or ABEL design has had its synthesis as the step before.
    return design.designType == "SCHEMATIC"
               ? RunHeadlessStep("implement")
               : steps::RunSynthesizedImplementation();
  // Starts nothing: the outcome alone makes VerdictOf answer NeedsWindow.
  case UpdateStage::Download:
    return {StepOutcome::NeedsWindow,
            "the download cable program, a window program",
            {}};
  }
  return {StepOutcome::Failed, {}, {}};
}

RunVerdict VerdictOf(const steps::StepReport& report, bool windowAsked,
                     bool stopped) {
  // The order matters: a Stop outranks everything, and a window program asked for outranks the
  // step's own outcome, so a Succeeded report with windowAsked true still gives NeedsWindow.
  if (stopped)
    return RunVerdict::Stopped;
  if (windowAsked || report.outcome == StepOutcome::NeedsWindow)
    return RunVerdict::NeedsWindow;
  return report.outcome == StepOutcome::Succeeded ? RunVerdict::Succeeded
                                                  : RunVerdict::Failed;
}

} // namespace kelt::flow
