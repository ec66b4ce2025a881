// The lists of `kelt --inputs`, from the run record's facts of the step.
#include "StepInputs.h"

#include "Console.h"

#include "flow/ContentJudge.h"
#include "flow/FlowMonitor.h"
#include "flow/StepInputsText.h"
#include "record/TimeText.h"

namespace kelt::cli {
namespace {

// Prints what the last good run of a step of the current design used and made. ShowStepInputs
// finds the step in the update graph, refreshes the monitor, takes the facts from its run record
// and prints them as one text. It works on whatever project is open, so the caller must open that
// first.
const flow::UpdateNode* NodeNamed(const std::string& step) {
  for (const flow::UpdateNode& node : flow::UpdateGraph())
    if (step == node.name)
      return &node;
  return nullptr;
}

} // namespace

int ShowStepInputs(const std::string& step) {
  const flow::UpdateNode* node = NodeNamed(step);
  if (node == nullptr) {
    Say("unknown step '" + step + "' (funcsim, synth, implement or timesim)");
    return kExitUsage;
  }
  const flow::DesignFiles design = flow::CurrentDesignFiles();
  flow::FlowMonitor* monitor = flow::Monitor();
  if (monitor == nullptr) {
    Say("the run record is not available in this program");
    return kExitFailed;
  }
  // Refresh before reading the record, so that the facts looked up below are not those of an
  // earlier state.
  monitor->Refresh();
  flow::RunRecord& record = monitor->Record();
  if (!record.KeepsFacts()) {
    Say("the run record of " + design.projectDirectory +
        " keeps no facts of runs" +
        (record.Error().empty() ? std::string() : ": " + record.Error()));
    return kExitFailed;
  }
  const std::optional<flow::StepFacts> facts =
      record.GoodFacts(design.designName, node->name);
  // The step's name is valid here, so a missing good run counts as a failure and not as bad usage.
  if (!facts) {
    Say(std::string("no good ") + node->title + " run of " + design.designName +
        " is recorded");
    return kExitFailed;
  }
  std::string out;
  for (const std::string& line :
       flow::StepInputLines(*node, design.designName, *facts,
                            design.projectDirectory, &flow::LocalTimeText))
    out += TerminalText(line, false) + "\n";
  ConsoleWrite(stdout, out);
  return kExitSucceeded;
}

} // namespace kelt::cli
