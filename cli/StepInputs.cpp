// The lists of `kelt --inputs`, from the run record's facts of the step.
#include "StepInputs.h"

#include "Console.h"

#include "flow/ContentJudge.h"
#include "flow/FlowMonitor.h"
#include "record/ObservedInputs.h"
#include "record/TimeText.h"

#include <string_view>

namespace kelt::cli {
namespace {

const flow::UpdateNode* NodeNamed(const std::string& step) {
  for (const flow::UpdateNode& node : flow::UpdateGraph())
    if (step == node.name)
      return &node;
  return nullptr;
}

void Line(std::string& out, std::string_view text) {
  out += TerminalText(text, false);
  out += '\n';
}

void List(std::string& out, const char* title,
          const std::vector<const flow::FileFacts*>& files,
          const std::string& project) {
  if (files.empty())
    return;
  Line(out, title);
  for (const flow::FileFacts* f : files)
    Line(out, "  " + flow::ShownName(f->path, project) +
                  (f->by.empty() ? std::string() : " (" + f->by + ")"));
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
  if (!facts) {
    Say(std::string("no good ") + node->title + " run of " + design.designName +
        " is recorded");
    return kExitFailed;
  }
  const std::string& project = design.projectDirectory;
  std::vector<const flow::FileFacts*> read, missing, wrote;
  for (const flow::FileFacts& f : facts->inputs)
    (f.exists ? read : missing).push_back(&f);
  for (const flow::FileFacts& f : facts->written)
    wrote.push_back(&f);
  std::string out;
  Line(out, std::string(node->title) + " of " + design.designName +
                ", last good run " +
                flow::LocalTimeText(flow::FromNs(facts->startedNs)) +
                (facts->observed ? ": as its tools were observed"
                                 : ": its tools were not observed; the "
                                   "files its rule names"));
  List(out, facts->observed ? "read or ran:" : "inputs:", read, project);
  List(out, facts->observed ? "looked for, missing:" : "missing:", missing,
       project);
  List(out, "wrote:", wrote, project);
  ConsoleWrite(stdout, out);
  return kExitSucceeded;
}

} // namespace kelt::cli
