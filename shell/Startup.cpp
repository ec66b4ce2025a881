// The start-up sequence.
#include "Startup.h"

#include "FMMAINLogic.h"
#include "core/CommandLineRun.h"
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/StartupHooks.h"
#include "core/UserPort.h"
#include "core/VerificationReport.h"
#include "core/WaitState.h"
#include "flow/KeptChoices.h"

#include <exception>

namespace kelt {
namespace {

// The splash stays this long, with events running.
constexpr int kSplashSeconds = 2;

// The module name of the program file, what the single-instance check
// counts.
constexpr const char* kProgramModuleName = "kelt";

// The window programs running as this user, this one included. Only
// programs of this very name count ("skelter" is not KELT), and of them only
// window programs: a step, an update or an exploration run from a command
// line (or by a window's exploration) has no window to switch to and does
// not keep a second window from its project.
int RunningWindowPrograms() {
  int count = 0;
  for (const TaskEntry& task :
       MatchingTasks(kProgramModuleName, ModuleMatch::Whole))
    if (!IsCommandLineRun(Launcher().TaskArguments(task.pid)))
      ++count;
  return count;
}

// Steps 5 to 12. False when start-up has to show the report (step 13).
bool RunChecked(StartupWindows& windows, bool& splashUp) {
  User().SetBusy(true);

  windows.ShowSplash();
  splashUp = true;
  WaitSeconds(0, 0, kSplashSeconds);
  windows.HideSplash();
  splashUp = false;

  // The dialog guard of ShowDialog starts cleared and nothing has shown a
  // dialog yet, so there is nothing to reset here.
  windows.ShowMainWindow();
  ShowMessage(kUseMouseMessage);

  StartupFacts facts;
  {
    // The checks let events run with the main window on screen: no flow
    // step may start in their middle (leaving stays possible).
    const StepWait checking;
    facts = RunStartupChecks();
    // Left while the checks waited (for the project manager): nothing more.
    if (ProgramEnding())
      return true;
    RunModuleDefaults();
    // What the project kept of the last choices (unless the user keeps
    // none), under what a variant's copy asks for. This window's session
    // starts with none of an earlier one's.
    flow::BeginWindowSession();
    flow::LoadProjectChoices();
  }
  // The chart offers the steps of the project's design, as it does after
  // a design entry.
  ApplyFlowButtonsForDesign();

  if (facts.suiteHasError || !facts.vendorToolFound)
    return false;
  User().SetBusy(false);
  return true;
}

} // namespace

std::string LocateHelpFile(const std::string& programDirectory,
                           const std::string& dataDirectory) {
  // The build tree keeps the help file beside the program; an installed
  // program finds it in its data directory. Beside the program wins, so a
  // copy put there overrides the installed one.
  const std::string path =
      ResolvePath(JoinPath(programDirectory, kHelpFileName));
  SetHelpFileSought(path);
  if (Exist(path))
    return path;
  if (!dataDirectory.empty()) {
    const std::string installed =
        ResolvePath(JoinPath(dataDirectory, kHelpFileName));
    if (Exist(installed))
      return installed;
  }
  ShowBox("KELT.HLP not found in current directory", Icon::Exclamation,
          Buttons::Ok, "Corvat Quillon help not available");
  return {};
}

StartupOutcome RunStartup(const std::string& programDirectory,
                          StartupWindows& windows,
                          const std::string& dataDirectory) {
  ClearVerificationReport();
  SetBatchNameStem(kDefaultBatchNameStem);

  SetHelpFilePath(LocateHelpFile(programDirectory, dataDirectory));

  // The launcher sees this user's programs only.
  if (RunningWindowPrograms() > 1) {
    User().Beep();
    ShowBox("KELT is already running", Icon::Stop, Buttons::Ok, "KELT Start");
    return StartupOutcome::AlreadyRunning;
  }

  // A failure anywhere from here on ends in the report and the exit
  // question. The modules report through their own boxes and return; an
  // exception that still escapes one of them is such a failure.
  bool complete = false;
  bool splashUp = false;
  try {
    complete = RunChecked(windows, splashUp);
  } catch (const std::exception& failure) {
    // The report is where the designer looks: it says what broke.
    AppendReportLine(std::string(kIndentB) +
                     "ERROR: START-UP FAILED: " + failure.what());
    complete = false;
  }
  if (ProgramEnding()) {
    User().SetBusy(false);
    return StartupOutcome::Exit;
  }
  if (complete)
    return StartupOutcome::Running;

  User().SetBusy(false);
  if (splashUp)
    windows.HideSplash();
  windows.ShowReport();
  return windows.CloseMainWindow() ? StartupOutcome::Exit
                                   : StartupOutcome::Running;
}

} // namespace kelt
