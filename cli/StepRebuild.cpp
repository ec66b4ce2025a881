// kelt --rebuild: the rebuild's answer on the console.
#include "StepRebuild.h"

#include "Console.h"

#include "flow/FlowMonitor.h"
#include "rebuild/Rebuild.h"

namespace kelt::cli {

// Rebuilds one step of the current design in a copy of the project and reports whether the
// products came out the same. The step must exist and apply to the design before RebuildStep is
// started. The verdict and the differences are written to standard output, while progress,
// failures and the closing summary go through Say.
int RebuildFromCommandLine(const std::string& step,
                           const std::string& keltProgram) {
  const flow::UpdateNode* node = flow::RebuildNode(step);
  if (node == nullptr) {
    Say("unknown step '" + step + "' (funcsim, synth, implement or timesim)");
    return kExitUsage;
  }
  const flow::DesignFiles design = flow::CurrentDesignFiles();
  if (!flow::NodeApplies(*node, design)) {
    Say(std::string(node->title) + " is no step of " + design.designName +
        " (" + design.designType + ", " + design.family + ")");
    return kExitUsage;
  }
  flow::FlowMonitor* monitor = flow::Monitor();
  // Stays null when there is no monitor; the rebuild goes ahead without a record, unlike
  // ShowStepInputs, which has to stop.
  flow::RunRecord* record = nullptr;
  if (monitor != nullptr) {
    monitor->Refresh();
    record = &monitor->Record();
  }
  Say("rebuilding " + std::string(node->title) + " of " + design.designName +
      " in a copy of " + design.projectDirectory);
  const flow::Reproducibility r =
      flow::RebuildStep({design, node, keltProgram}, record);
  using Result = flow::Reproducibility::Result;
  // A failed rebuild gives no verdict on standard output, though its exit status is the same as
  // for "not reproducible".
  if (r.result == Result::Failed) {
    Say(std::string(node->name) + " rebuild failed: " + r.failure);
    return kExitFailed;
  }
  std::string out = r.result == Result::Reproducible ? "reproducible\n"
                                                     : "not reproducible\n";
  for (const flow::ProductDifference& d : r.differences)
    out += "  " + TerminalText(flow::DifferenceText(d), false) + "\n";
  ConsoleWrite(stdout, out);
  Say(std::string(node->name) + ": " + ReproducibilityText(r));
  return r.result == Result::Reproducible ? kExitSucceeded : kExitFailed;
}

} // namespace kelt::cli
