// The window's update: plan, question, the steps run in this process
// through the unattended ports, and its summary.
#include "UpdateAction.h"

#include "UnattendedPorts.h"
#include "UpdateRun.h"
#include "UpdateSteps.h"

#include "flow/FlowMonitor.h"
#include "record/TimeText.h"
#include "steps/HeadlessSteps.h"
#include "steps/StepTable.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/RunObserver.h"
#include "core/StepStop.h"
#include "core/UserPort.h"
#include "core/WaitState.h"
#include "project/ProjectLock.h"

#include <map>

namespace kelt::flow {
namespace {

constexpr const char* kTitle = "Bring Up to Date";

UpdatePlanDialog g_dialog;

bool Listed(const PlannedStep& step) {
  return step.verdict != Verdict::NotApplicable &&
         step.verdict != Verdict::NotAsked;
}

// The ports of the window for as long as the update runs, then the window's
// own again.
class PortsScope {
public:
  PortsScope(UserPort& user, LauncherPort& launcher)
      : m_user(User()), m_launcher(Launcher()) {
    SetUserPort(&user);
    SetLauncherPort(&launcher);
  }
  ~PortsScope() {
    SetLauncherPort(&m_launcher);
    SetUserPort(&m_user);
  }
  PortsScope(const PortsScope&) = delete;
  PortsScope& operator=(const PortsScope&) = delete;

private:
  UserPort& m_user;
  LauncherPort& m_launcher;
};

// The monitor judges again once the update is over.
struct MonitorScope {
  explicit MonitorScope(FlowMonitor* monitor) : m(monitor) {
    if (m != nullptr)
      m->SetUpdateRunning(true);
  }
  ~MonitorScope() {
    if (m != nullptr) {
      m->SetUpdateRunning(false);
      m->Refresh();
    }
  }
  MonitorScope(const MonitorScope&) = delete;
  MonitorScope& operator=(const MonitorScope&) = delete;
  FlowMonitor* m;
};

} // namespace

std::vector<PlannedStep> CurrentUpdatePlan() {
  RunRecord* record = Monitor() != nullptr ? &Monitor()->Record() : nullptr;
  UpdateJudge judge({CurrentDesignFiles(), record, false}, &LocalTimeText);
  std::vector<PlannedStep> plan = judge.Plan();
  judge.NameRestores(plan);
  return plan;
}

void SetUpdatePlanDialog(UpdatePlanDialog dialog) {
  g_dialog = std::move(dialog);
}

const char* PlanAction(const PlannedStep& step) {
  switch (step.verdict) {
  case Verdict::OutOfDate:
    return step.restore.empty() ? "run" : "restore";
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

void BringUpToDate() {
  if (!StepMayStart())
    return;
  const DesignFiles design = CurrentDesignFiles();
  if (design.designName.empty()) {
    ShowBox("Please select design using Scriba Button", Icon::Information,
            Buttons::Ok, kTitle);
    return;
  }
  FlowMonitor* monitor = Monitor();
  // Opens the project's record (saying so once when it cannot be used).
  if (monitor != nullptr)
    monitor->Refresh();
  const std::vector<PlannedStep> plan = CurrentUpdatePlan();
  // Cancel is an outcome, not an error: nothing is said.
  if (!g_dialog || !g_dialog(plan))
    return;
  // One step at a time on a project: the update holds it for all its steps.
  ProjectLock lock(ResolvePath(design.projectDirectory));
  if (!lock.Held() && lock.Problem().empty()) {
    ShowBox(ProjectBusyText(lock), Icon::Exclamation, Buttons::Ok, kTitle);
    return;
  }
  // No chart button starts a step under the update.
  const StepWait busy;
  steps::InstallHeadlessSteps();
  RunRecord* record = monitor != nullptr ? &monitor->Record() : nullptr;
  UpdateJudge judge({design, record, false}, &LocalTimeText);

  std::string log;
  auto say = [&log](const std::string& line) {
    log += "kelt: " + line + "\r\n";
  };
  std::map<UpdateStage, Verdict> planned;
  std::vector<PlannedStep> steps = judge.Plan();
  judge.NameRestores(steps);
  for (const PlannedStep& step : steps) {
    planned[step.node->stage] = step.verdict;
    if (Listed(step))
      say(std::string(step.node->name) + ": " + step.reason);
  }

  UnattendedUser user(User());
  UnattendedLauncher launcher(Launcher());
  const MonitorScope monitorScope(monitor);
  std::vector<std::string> ends; // each step's end, for the summary box
  std::vector<std::string> answered;
  bool stopped = false;
  std::string stoppedLine;
  UpdateSummary summary;
  {
    const PortsScope ports(user, launcher);
    std::string why; // the failed step's reason or what it needed
    UpdateActions actions;
    actions.runStep = [&](const UpdateNode& node) {
      if (ProgramEnding())
        return RunVerdict::Stopped;
      const std::string windowBefore = launcher.WindowProgramAsked();
      say(std::string(node.name) + ": running");
      launcher.SetStepTitle(node.title);
      ShowMessage(std::string(node.title) + ": running");
      steps::StepReport report;
      bool stop = false;
      {
        RunStepScope runs(node.chartStep);
        report = RunUpdateNode(node, design);
        runs.Judged(report.outcome == StepOutcome::Failed ? report.reason : "");
        if (!report.said.empty())
          say(report.said);
        stop = StepStopped() || ProgramEnding();
        if (stop)
          stoppedLine = User().MessageLine();
      }
      launcher.SetStepTitle({});
      const bool windowAsked = launcher.WindowProgramAsked() != windowBefore;
      // A step that needs a window says what for in its reason.
      why = windowAsked ? "the window program " + launcher.WindowProgramAsked()
                        : report.reason;
      for (std::string& box : user.TakeAnswered())
        answered.push_back(std::string(node.title) + ": " + box);
      return VerdictOf(report, windowAsked, stop);
    };
    actions.stepJudged = [&](const PlannedStep& step) {
      // Said again when it changed since the plan: up to date after all
      // (the step before made the same files), or blocked.
      if (Listed(step) && step.verdict != planned[step.node->stage] &&
          step.verdict != Verdict::OutOfDate) {
        say(std::string(step.node->name) + ": " + step.reason);
        ends.push_back(std::string(step.node->title) + ": " + step.reason);
      }
    };
    actions.stepRan = [&](const UpdateNode& node, RunVerdict verdict) {
      std::string line;
      switch (verdict) {
      case RunVerdict::Succeeded:
        line = "succeeded";
        break;
      case RunVerdict::Failed:
        line = "failed" + (why.empty() ? std::string() : ": " + why);
        break;
      case RunVerdict::Stopped:
        line = "was stopped";
        stopped = true;
        break;
      case RunVerdict::NeedsWindow:
        line = "needs " + why + ": run it from its button";
        break;
      }
      say(std::string(node.name) + ": " + line);
      ends.push_back(std::string(node.title) + ": " + line);
    };
    actions.stepRestored = [&](const UpdateNode& node,
                               const std::string& words) {
      say(std::string(node.name) + ": " + words);
      ends.push_back(std::string(node.title) + ": " + words);
    };
    summary = RunUpdate(judge, actions);
  }
  const std::string summaryText = SummaryText(summary);
  say(summaryText);
  const std::string logPath = JoinPath(design.projectDirectory, kUpdateLogName);
  RewriteFile(logPath, log);
  ClearDosError();
  // After a Stop the line keeps the Stop's words ("Stopped: snl ...").
  ShowMessage(
      (stopped && !stoppedLine.empty() ? stoppedLine + "; " : std::string()) +
      std::string(kTitle) + ": " + summaryText);
  // A failure shows each step's end and the questions the steps were
  // answered; a Stop is the user's own doing and the message line says it.
  if ((summary.failed > 0 || summary.needsWindow) && !stopped) {
    std::string lines;
    for (const std::string& end : ends)
      lines += end + "\n";
    if (!answered.empty()) {
      lines += "\nAnswered with the default button:\n";
      for (const std::string& box : answered)
        lines += box + "\n";
    }
    ShowBox(lines + "\n" + summaryText, Icon::Exclamation, Buttons::Ok, kTitle);
  }
}

} // namespace kelt::flow
