// The run without windows: arguments, project and design, the step, the
// tools' output passed through, Ctrl-C as Stop, and the exit status.
#include "HeadlessRun.h"

#include "flow/StepCacheHook.h"

#include "core/TextLines.h"

#include "CacheCommands.h"
#include "Console.h"
#include "ConsoleUserPort.h"
#include "HeadlessLauncher.h"
#include "HeadlessUpdate.h"
#include "ProvenanceCommands.h"
#include "RunInterruption.h"
#include "StepInputs.h"
#include "StepRebuild.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/LogProblems.h"
#include "core/RunObserver.h"
#include "core/StartupHooks.h"
#include "core/ToolWatch.h"
#include "core/VerificationReport.h"
#include "core/WaitState.h"
#include "flow/KeptChoices.h"
#include "platform/LogFollower.h"
#include "project/ProjectIni.h"
#include "project/ProjectLock.h"
#include "project/ProjectStatus.h"
#include "steps/HeadlessSteps.h"
#include "steps/StepTable.h"
#include "verify/Verification.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <system_error>
#include <vector>

namespace kelt::cli {

using steps::HasHeadlessStep;
using steps::InstallHeadlessSteps;
using steps::NoDialogs;
using steps::RunHeadlessStep;
using steps::StepReport;

namespace {

// Passes the output of every waited tool through while it is written, says
// when each starts and ends, and counts the problems its log reports for
// the run's summary.
class PassThrough final : public ToolWatcher {
public:
  explicit PassThrough(HeadlessLauncher& launcher) : m_launcher(launcher) {}

  void ToolStarted(const WatchedTool& tool) override {
    // A file Notepad would show is passed through by the launcher.
    if (tool.pid < 0)
      return;
    Say("running " + tool.command);
    if (tool.outputFile.empty())
      return;
    m_followers[tool.pid] = std::make_unique<flow::LogFollower>(
        tool.outputFile,
        [](std::string_view bytes) { ConsoleWrite(stdout, bytes); });
  }

  void ToolEnded(const WatchedTool& tool, const ToolResult& end) override {
    if (tool.pid < 0)
      return;
    if (const auto it = m_followers.find(tool.pid); it != m_followers.end()) {
      it->second->Drain();
      if (!it->second->OnDisk().empty()) {
        m_launcher.MarkPassedThrough(it->second->OnDisk());
        Count(it->second->OnDisk());
      }
      m_followers.erase(it);
    }
    using Ending = ToolResult::Ending;
    // A stopped tool: the message line has said so.
    if (end.ending == Ending::Signalled)
      Say(tool.command + " ended on signal " + std::to_string(end.signal));
    else if (end.ending == Ending::Exited)
      Say(tool.command + " ended with exit status " +
          std::to_string(end.exitStatus));
    else if (end.ending == Ending::Abandoned)
      Say(tool.command + " was stopped as KELT ended");
  }

  // "3 errors, 1 warning (/p/snl.log)" over the logs followed; empty when
  // none was.
  std::string Summary() const {
    if (m_logs.empty())
      return {};
    auto counted = [](int n, const char* what) {
      return std::to_string(n) + " " + what + (n == 1 ? "" : "s");
    };
    std::string logs;
    for (const std::string& log : m_logs)
      logs += (logs.empty() ? "" : ", ") + log;
    return counted(m_errors, "error") + ", " + counted(m_warnings, "warning") +
           " (" + logs + ")";
  }

private:
  void Count(const std::string& onDisk) {
    const auto counted = CountLogFileProblems(onDisk);
    if (!counted)
      return;
    m_errors += counted->first;
    m_warnings += counted->second;
    std::error_code ignored;
    const std::string full =
        std::filesystem::absolute(onDisk, ignored).lexically_normal().string();
    if (std::find(m_logs.begin(), m_logs.end(), full) == m_logs.end())
      m_logs.push_back(full);
  }

  HeadlessLauncher& m_launcher;
  std::map<std::int64_t, std::unique_ptr<flow::LogFollower>> m_followers;
  int m_errors = 0;
  int m_warnings = 0;
  std::vector<std::string> m_logs;
};

ChartStep ChartStepOf(const std::string& step) {
  if (step == "funcsim")
    return ChartStep::FunctionalSimulation;
  if (step == "timesim")
    return ChartStep::TimingSimulation;
  return ChartStep::Implementation; // synthesis runs for the implementation
}

// The design named on the command line, of the type its name says; empty
// text when it is there.
std::string UseDesign(const std::string& name) {
  const std::string upper = UpperCase(name);
  std::string type = "SCHEMATIC";
  if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".VHD")
    type = "VHDL";
  else if (upper.size() > 4 && upper.substr(upper.size() - 4) == ".ABL")
    type = "ABEL";
  const std::string project = ProjectStatus(STATUS_PROJECT);
  const std::string file = type == "SCHEMATIC"
                               ? JoinPath(JoinPath(project, "SCH"), upper)
                               : JoinPath(project, upper);
  const bool found = Exist(file);
  ClearDosError();
  if (!found)
    return "the design " + name + " is not in the project " + project;
  ProjectStatus(STATUS_DESIGN_TYPE, type);
  ProjectStatus(STATUS_DESIGN_NAME, upper);
  return {};
}

// The verification report for a terminal: the report splits the PATH after
// a fixed width for its window, which may cut a directory in two; here the
// continuation goes back onto the PATH line, so the line can be copied.
std::string ReportForTerminal(const std::string& report) {
  const std::string pathLine = std::string(kIndentB) + "PATH = ";
  const std::string continuation = std::string(kIndentB) + "     ";
  std::string out;
  bool afterPath = false;
  for (const TextLine& read : SplitLines(report, LineRule{false, false})) {
    std::string line = std::string(read.text) + std::string(read.end);
    if (afterPath && line.rfind(continuation, 0) == 0 &&
        line.size() > continuation.size() && line[continuation.size()] != ' ') {
      // Onto the PATH line, in place of its line end.
      while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
      line.erase(0, continuation.size());
    }
    afterPath = line.rfind(pathLine, 0) == 0;
    out += line;
  }
  return out;
}

} // namespace

void StopForInterrupt(bool atOnce) {
  // No tool the run waits for outlives it, even one no Stop can reach yet.
  Launcher().StopWaitedAtEnd();
  if (atOnce)
    SetProgramEnding();
  // Nothing to stop (or a second interrupt while a tool is being stopped):
  // the run leaves as the window's Exit does, starting nothing more and
  // ending every wait.
  if (!StopWaitedTool())
    SetProgramEnding();
}

int OpenHeadlessProject(const std::string& project, const std::string& design,
                        const std::string& what) {
  if (!project.empty()) {
    const bool isDirectory = IsDirectory(project);
    ClearDosError();
    if (!isDirectory) {
      Say("no project directory " + project);
      return kExitUsage;
    }
    // Absolute: the checks change into the project, and every path made
    // from it afterwards must still name it.
    std::error_code ignored;
    SetProjectDirectoryOverride(std::filesystem::absolute(project, ignored)
                                    .lexically_normal()
                                    .string());
  }

  const NoDialogs checksAskNothing;
  const StartupFacts facts = RunVerificationChecks();
  RunModuleDefaults();
  // What the command asks for (a variant's options in its copy) over what
  // the project keeps over the defaults, for the steps and for the update's
  // judgement alike: as the window's start-up reads them.
  flow::LoadProjectChoices();
  if (facts.suiteHasError || !facts.vendorToolFound)
    ConsoleWrite(stderr,
                 ConsoleLines(ReportForTerminal(VerificationReportText())));
  if (!checksAskNothing.WindowNeeded().empty()) {
    Say("the project checks need " + checksAskNothing.WindowNeeded() +
        ": run KELT with its window");
    return kExitUsage;
  }
  if (!facts.projectVerified) {
    // A directory without the suite's SKETCHER.INI is no project at all: the
    // command line named the wrong place, which is bad usage, not a step
    // that failed.
    if (!project.empty() && !Exist(JoinPath(project, "sketcher.ini"))) {
      ClearDosError();
      Say("no project in " + project +
          " (it has no SKETCHER.INI): give a project directory with "
          "--project DIR");
      return kExitUsage;
    }
    // What the step would miss next (a design, a part) follows from this.
    const std::string checked = ProjectStatus(STATUS_PROJECT);
    Say(what + " failed: the project " +
        (checked.find_first_not_of(' ') == std::string::npos ? std::string()
                                                             : checked + " ") +
        "did not pass verification: " +
        (facts.projectProblem.empty() ? std::string("see the report above")
                                      : facts.projectProblem));
    return kExitFailed;
  }
  if (!design.empty()) {
    const std::string problem = UseDesign(design);
    if (!problem.empty()) {
      Say(problem);
      return kExitUsage;
    }
  }
  if (ProjectStatus(STATUS_DESIGN_NAME).find_first_not_of(' ') ==
      std::string::npos) {
    Say("no design is selected: give one with --design NAME");
    return kExitUsage;
  }

  return kExitSucceeded;
}

namespace {

// The open project's directory, as its lock names it.
std::string OpenProjectDirectory() {
  std::string project = ProjectStatus(STATUS_PROJECT);
  project.erase(project.find_last_not_of(' ') + 1);
  return ResolvePath(project);
}

// One step at a time on a project: a second run waits for the first.
void WaitForProject(flow::ProjectLock& lock,
                    const RunInterruption& interruption) {
  if (!lock.Held() && lock.Problem().empty() && !interruption.Happened()) {
    Say(flow::ProjectWaitText(lock));
    lock.Wait();
  }
}

// The rebuild holds the project while it copies and compares, so that no
// step writes the products meanwhile.
int RebuildHeld(const flow::ProjectLock& lock, const std::string& step,
                const RunInterruption& interruption) {
  if (interruption.Happened() || (!lock.Held() && lock.Problem().empty())) {
    Say("the rebuild was stopped");
    return kExitFailed;
  }
  const int status = RebuildFromCommandLine(
      step, QCoreApplication::applicationFilePath().toStdString());
  if (interruption.Happened()) {
    Say("the rebuild was stopped");
    return kExitFailed;
  }
  return status;
}

} // namespace

int RunHeadless(const HeadlessRequest& request, HeadlessLauncher& launcher,
                RunInterruption& interruption) {
  const RunInterruption::Reacting stopsTheTool(interruption, StopForInterrupt);
  OnOutputGone([&interruption] { interruption.Interrupt(); });
  struct Unhook {
    ~Unhook() { OnOutputGone({}); }
  } unhook;
  InstallHeadlessSteps();
  if (AsksForStatement(request) && !request.verifyRebuild)
    return RunStatementCommand(
        request,
        [](const std::string& project, const std::string& design) {
          return OpenHeadlessProject(project, design, "the check");
        },
        {});
  if (request.cacheStats)
    return ShowCacheStats(request.project);
  if (!request.update && request.inputs.empty() && request.rebuild.empty() &&
      request.cacheExplain.empty() && !request.verifyRebuild &&
      !HasHeadlessStep(request.step)) {
    Say("the step " + request.step + " is not available in this program");
    return kExitUsage;
  }
  PassThrough passThrough(launcher);
  SetToolWatcher(&passThrough);
  struct Unwatch {
    ~Unwatch() { SetToolWatcher(nullptr); }
  } unwatch;

  // A check that rebuilds what it checked holds the project for the
  // rebuild only: the check itself reads.
  if (request.verifyRebuild)
    return RunStatementCommand(
        request,
        [](const std::string& project, const std::string& design) {
          return OpenHeadlessProject(project, design, "the check");
        },
        [&interruption](const std::string& step) {
          flow::ProjectLock lock(OpenProjectDirectory());
          WaitForProject(lock, interruption);
          return RebuildHeld(lock, step, interruption);
        });
  if (const int status = OpenHeadlessProject(
          request.project, request.design,
          request.update                  ? std::string("the update")
          : !request.rebuild.empty()      ? "the rebuild"
          : !request.cacheExplain.empty() ? "the explanation"
          : request.inputs.empty()        ? request.step
                                          : "the list of inputs");
      status != kExitSucceeded)
    return status;
  // Only reads the record: no lock.
  if (!request.inputs.empty())
    return ShowStepInputs(request.inputs);
  if (!request.cacheExplain.empty())
    return ExplainCacheMiss(request.cacheExplain);

  flow::SetCacheBypassed(request.noCache);

  // One step at a time on a project: a second run waits for the first.
  flow::ProjectLock lock(OpenProjectDirectory());
  WaitForProject(lock, interruption);
  // Where no lock can be made (a read-only project) the step runs and
  // meets the project's own problem.
  // The update holds the project for all its steps.
  if (request.update) {
    if (interruption.Happened() || (!lock.Held() && lock.Problem().empty())) {
      Say("the update was stopped");
      return kExitFailed;
    }
    return RunHeadlessUpdate(request, launcher, interruption);
  }
  if (!request.rebuild.empty())
    return RebuildHeld(lock, request.rebuild, interruption);
  StepReport report;
  report.outcome = StepOutcome::Failed;
  if (!interruption.Happened() && (lock.Held() || !lock.Problem().empty())) {
    RunStepScope runs(ChartStepOf(request.step));
    report = RunHeadlessStep(request.step);
    runs.Judged(report.outcome == StepOutcome::Failed ? report.reason : "");
    if (!report.said.empty())
      Say(report.said);
  }
  if (interruption.Happened()) {
    Say(request.step + " was stopped");
    return kExitFailed;
  }
  if (!launcher.WindowProgramAsked().empty()) {
    Say(request.step + " needs the window program " +
        launcher.WindowProgramAsked() + ": run it from KELT's window");
    return kExitUsage;
  }
  if (report.outcome == StepOutcome::NeedsWindow) {
    Say(request.step + " needs " + report.reason +
        ": run it from KELT's window");
    return kExitUsage;
  }
  if (report.outcome == StepOutcome::Succeeded) {
    const std::string summary = passThrough.Summary();
    Say(request.step + " succeeded" + (summary.empty() ? "" : ": " + summary));
    return kExitSucceeded;
  }
  Say(request.step + " failed: " +
      (report.reason.empty() ? std::string("see the messages above")
                             : report.reason));
  return kExitFailed;
}

} // namespace kelt::cli
