// The update without a window, over the update plan and the headless steps.
#include "HeadlessUpdate.h"

#include "Console.h"
#include "HeadlessLauncher.h"
#include "RunInterruption.h"

#include "core/ErrorReporting.h"
#include "core/RunObserver.h"
#include "flow/FlowMonitor.h"
#include "record/TimeText.h"
#include "steps/StepTable.h"
#include "update/UpdateRun.h"
#include "update/UpdateSteps.h"

#include <map>

namespace kelt::cli {

using steps::StepReport;

namespace {

bool Listed(const flow::PlannedStep& step) {
  return step.verdict != flow::Verdict::NotApplicable &&
         step.verdict != flow::Verdict::NotAsked;
}

} // namespace

int RunHeadlessUpdate(const HeadlessRequest& request,
                      HeadlessLauncher& launcher,
                      const RunInterruption& interruption) {
  const flow::DesignFiles design = flow::CurrentDesignFiles();
  flow::FlowMonitor* monitor = flow::Monitor();
  flow::RunRecord* record = nullptr;
  if (monitor != nullptr) {
    // The update judges the steps and keeps their facts itself.
    monitor->SetUpdateRunning(true);
    // Opens the project's record (saying so once when it cannot be used).
    monitor->Refresh();
    record = &monitor->Record();
    // Said once: a step that restores the message line must not say it
    // again.
    ShowMessage("");
  }
  flow::UpdateScope scope{design, record, request.download};
  flow::UpdateJudge judge(scope, &flow::LocalTimeText);

  bool anyOutOfDate = false;
  const bool readableBefore = record == nullptr || record->FactsReadable();
  std::map<flow::UpdateStage, flow::Verdict> planned;
  std::vector<flow::PlannedStep> plan = judge.Plan();
  judge.NameRestores(plan);
  for (const flow::PlannedStep& step : plan) {
    planned[step.node->stage] = step.verdict;
    if (!Listed(step))
      continue;
    anyOutOfDate = anyOutOfDate || step.verdict != flow::Verdict::UpToDate;
    Say(std::string(step.node->name) + ": " + step.reason);
  }
  if (readableBefore && record != nullptr && !record->FactsReadable())
    Say(record->Error());
  if (request.dryRun)
    return anyOutOfDate ? kExitFailed : kExitSucceeded;

  std::string windowNeeded;
  std::string failure; // the failed step's reason
  flow::UpdateActions actions;
  actions.runStep = [&](const flow::UpdateNode& node) {
    if (interruption.Happened())
      return flow::RunVerdict::Stopped;
    const std::string windowBefore = launcher.WindowProgramAsked();
    Say(std::string(node.name) + ": running");
    StepReport report;
    {
      RunStepScope runs(node.chartStep);
      report = flow::RunUpdateNode(node, design);
      runs.Judged(report.outcome == StepOutcome::Failed ? report.reason : "");
      if (!report.said.empty())
        Say(report.said);
    }
    const bool windowAsked = launcher.WindowProgramAsked() != windowBefore;
    if (windowAsked)
      windowNeeded = "the window program " + launcher.WindowProgramAsked();
    else if (report.outcome == StepOutcome::NeedsWindow)
      windowNeeded = report.reason;
    failure = report.reason;
    return flow::VerdictOf(report, windowAsked, interruption.Happened());
  };
  actions.stepJudged = [&planned](const flow::PlannedStep& step) {
    // Said again when it changed since the plan: up to date after all
    // (the step before made the same files), or blocked.
    if (Listed(step) && step.verdict != planned[step.node->stage] &&
        step.verdict != flow::Verdict::OutOfDate)
      Say(std::string(step.node->name) + ": " + step.reason);
  };
  actions.stepRan = [&](const flow::UpdateNode& node,
                        flow::RunVerdict verdict) {
    switch (verdict) {
    case flow::RunVerdict::Succeeded:
      Say(std::string(node.name) + ": succeeded");
      break;
    case flow::RunVerdict::Failed:
      Say(std::string(node.name) + ": failed" +
          (failure.empty() ? std::string() : ": " + failure));
      break;
    case flow::RunVerdict::Stopped:
      Say(std::string(node.name) + ": was stopped");
      break;
    case flow::RunVerdict::NeedsWindow:
      Say(std::string(node.name) + ": needs " + windowNeeded +
          ": run it from KELT's window");
      break;
    }
  };
  actions.stepRestored = [](const flow::UpdateNode& node,
                            const std::string& words) {
    Say(std::string(node.name) + ": " + words);
  };
  const std::string problemBefore =
      record != nullptr ? record->Error() : std::string();
  const flow::UpdateSummary summary = RunUpdate(judge, actions);
  // A record that stopped taking the steps' facts says so once.
  if (record != nullptr && !record->Error().empty() &&
      record->Error() != problemBefore)
    Say(record->Error());
  Say(flow::SummaryText(summary));
  if (summary.needsWindow && summary.failed == 0)
    return kExitUsage;
  return summary.failed > 0 ? kExitFailed : kExitSucceeded;
}

} // namespace kelt::cli
