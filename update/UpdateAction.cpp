// The window's update: plan, question, the run without a window as the
// waited tool, and its summary.
#include "UpdateAction.h"
#include "core/TextLines.h"

#include "flow/FlowMonitor.h"
#include "record/TimeText.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/ToolWatch.h"
#include "core/UserPort.h"
#include "core/WaitState.h"

#include <map>

namespace kelt::flow {
namespace {

constexpr const char* kTitle = "Bring Up to Date";

UpdatePlanDialog g_dialog;

const UpdateNode* NodeNamed(const std::string& name) {
  for (const UpdateNode& node : UpdateGraph())
    if (name == node.name)
      return &node;
  return nullptr;
}

} // namespace

std::vector<PlannedStep> CurrentUpdatePlan() {
  RunRecord* record = Monitor() != nullptr ? &Monitor()->Record() : nullptr;
  UpdateJudge judge({CurrentDesignFiles(), record, false}, &LocalTimeText);
  return judge.Plan();
}

BatchCommand UpdateBatchCommand(const std::string& program,
                                const DesignFiles& design) {
  Command command = Command().Arg(program).Fixed(" --update --project ");
  command.Arg(design.projectDirectory).Fixed(" --design ");
  command.Arg(design.designName);
  BatchCommand batch =
      Redirected(command, JoinPath(design.projectDirectory, kUpdateLogName));
  batch.errorsToo = true;
  return batch;
}

UpdateOutcome ReadUpdateLog(const std::string& text) {
  UpdateOutcome out;
  std::map<std::string, std::string> last; // by step name, in graph order
  for (const TextLine& read : SplitLines(text, LineRule{false, false})) {
    std::string line(read.text);
    if (line.rfind("kelt: ", 0) != 0)
      continue;
    line = line.substr(6);
    const std::size_t colon = line.find(": ");
    const UpdateNode* node =
        colon == std::string::npos ? nullptr : NodeNamed(line.substr(0, colon));
    if (node != nullptr) {
      const std::string said = line.substr(colon + 2);
      if (said != "running")
        last[node->name] = said;
    } else if (line.find(" run, ") != std::string::npos &&
               line.find(" up to date, ") != std::string::npos) {
      out.summary = line;
    }
  }
  for (const UpdateNode& node : UpdateGraph()) {
    const auto it = last.find(node.name);
    if (it == last.end())
      continue;
    out.steps.push_back(std::string(node.title) + ": " + it->second);
    out.failed = out.failed || it->second.rfind("failed", 0) == 0 ||
                 it->second == "was stopped" ||
                 it->second.rfind("blocked", 0) == 0;
  }
  return out;
}

void SetUpdatePlanDialog(UpdatePlanDialog dialog) {
  g_dialog = std::move(dialog);
}

const char* PlanAction(const PlannedStep& step) {
  switch (step.verdict) {
  case Verdict::OutOfDate:
    return "run";
  case Verdict::UpToDate:
    return "skip";
  case Verdict::Blocked:
    return "blocked";
  case Verdict::NotApplicable:
  case Verdict::NotAsked:
    break;
  }
  return "";
}

void BringUpToDate(const std::string& program) {
  if (!StepMayStart())
    return;
  const DesignFiles design = CurrentDesignFiles();
  if (design.designName.empty()) {
    ShowBox("Please select design using Scriba Button", Icon::Information,
            Buttons::Ok, kTitle);
    return;
  }
  const std::vector<PlannedStep> plan = CurrentUpdatePlan();
  // Cancel is an outcome, not an error: nothing is said.
  if (!g_dialog || !g_dialog(plan))
    return;
  const BatchCommand command = UpdateBatchCommand(program, design);
  ClearStepStopped();
  const std::optional<ToolResult> result =
      RunThroughBatchFile(JoinPath(design.projectDirectory, kUpdateBatchName),
                          command, WindowStyle::Minimized);
  const bool ran = result.has_value();
  const bool stopped = ran && result->ending == ToolResult::Ending::Stopped;
  const std::string logPath = command.redirectTo;
  const bool there = ran && Exist(logPath);
  const std::string text = there ? ReadFileBytes(logPath) : std::string();
  ClearDosError();
  StepOver();
  if (Monitor() != nullptr)
    Monitor()->Refresh();
  if (!ran)
    return;
  const UpdateOutcome outcome = ReadUpdateLog(text);
  const std::string summary = outcome.summary.empty()
                                  ? std::string("the update ended without a "
                                                "summary (see Tool Output)")
                                  : outcome.summary;
  ShowMessage(
      (stopped ? StoppedMessage(command.Text()) + "; " : std::string()) +
      summary);
  // A failure shows each step's end; a Stop is the user's own doing and the
  // message line says it.
  if (outcome.failed && !stopped) {
    std::string lines;
    for (const std::string& step : outcome.steps)
      lines += step + "\n";
    ShowBox(lines + "\n" + summary, Icon::Exclamation, Buttons::Ok, kTitle);
  }
}

} // namespace kelt::flow
