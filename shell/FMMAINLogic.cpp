// Main window actions.
#include "FMMAINLogic.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/FlowHooks.h"
#include "core/Launcher.h"
#include "core/RunObserver.h"
#include "core/StartupHooks.h"
#include "core/UserPort.h"
#include "core/WaitState.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"
#include "simulate/SimulationSteps.h"

namespace kelt {
namespace {

// The one link from these actions to the widgets: DesignEntryButton and ApplyFlowButtonsForDesign
// both push button states through it, and both test it first, so they can run before a window has
// installed its function. It is a plain function pointer, so an installed function must find its
// window by itself.
void (*g_applyFlowButtons)(const FlowButtonStates&) = nullptr;

std::string DesignName() {
  return ProjectStatus(STATUS_DESIGN_NAME);
}

// Starts a program without waiting; a program that cannot be started is
// reported rather than ignored, since nothing else would tell the user.
void StartMaximised(const char* program, const std::string& title) {
  const StartResult result = Launcher().Start(
      Command(program), WindowStyle::Maximized, Lifetime::LeftRunning);
  if (result.started) {
    // A local that ends with this branch: the program is left running and not waited for, so the
    // record covers the start and not the program's own end.
    const ObservedRun run{Command(program)};
  } else {
    ObservedRun::FailedToStart({.command = Command(program)}, result.error);
    User().Beep();
    ShowBox(UpperCaseProgram(program) + " was not found.", Icon::Exclamation,
            Buttons::Ok, title);
  }
}

} // namespace

std::string UpperCaseProgram(const std::string& program) {
  std::string upper;
  // The cast to unsigned char keeps characters above 127 from reaching ToUpperCode as negative
  // values where char is signed.
  for (char c : program)
    upper += static_cast<char>(ToUpperCode(static_cast<unsigned char>(c)));
  return upper;
}

bool DesignCheck(const std::string& title) {
  // Trailing blanks are cut first, so a stored name of blanks alone counts as no design.
  if (!RTrim(DesignName()).empty())
    return true;
  ShowBox("Please select design using Scriba Button", Icon::Information,
          Buttons::Ok, title);
  return false;
}

FlowButtonStates FlowButtonsForDesignType(const std::string& designType) {
  // Each waveform button goes with its simulation.
  const SimulationSteps steps = SimulationStepsFor(designType);
  // Filled by position, in the order of the fields of FlowButtonStates: both functional buttons,
  // then both timing ones. A type with functional simulation only gives {true, true, false,
  // false}. Reordering the fields would swap buttons without a compile error.
  return {steps.functional, steps.functional, steps.timing, steps.timing};
}

void ApplyFlowButtonsForDesign() {
  const std::string type = RTrim(ProjectStatus(STATUS_DESIGN_TYPE));
  // Before any project is known the chart stays as it was built.
  if (type.empty() || g_applyFlowButtons == nullptr)
    return;
  g_applyFlowButtons(FlowButtonsForDesignType(type));
}

std::string DownloadBitFile(const std::string& projectDirectory,
                            const std::string& designName) {
  // The first dot counts, not the last: "adder.v2.sch" gives "adder.BIT". A name with no dot
  // leaves the stem empty, so the file is plain "BIT".
  const std::size_t dot = designName.find('.');
  const std::string stem =
      dot == std::string::npos ? std::string() : designName.substr(0, dot + 1);
  return JoinPath(projectDirectory, stem + "BIT");
}

Command DownloadCommand(const std::string& projectDirectory,
                        const std::string& designName) {
  const std::string bitFile = DownloadBitFile(projectDirectory, designName);
  // The file is looked up at each call, so a bit file made since the last press is picked up.
  if (Exist(bitFile))
    return Command("kdebug -d ").Arg(ResolvePath(bitFile));
  return Command("kdebug");
}

// Replaces the function installed before; nullptr turns the button updates off again.
void SetFlowButtonsApplier(void (*apply)(const FlowButtonStates&)) {
  g_applyFlowButtons = apply;
}

void DesignEntryButton() {
  if (!StepMayStart())
    return;
  // The hook runs before the design type is read, so the buttons follow the type as it stands
  // after the step.
  RunFlowHook(FlowAction::DesignEntry);
  if (g_applyFlowButtons != nullptr)
    g_applyFlowButtons(
        FlowButtonsForDesignType(ProjectStatus(STATUS_DESIGN_TYPE)));
  ShowMessage(kUseMouseMessage);
}

void FunctionalSimulationButton() {
  if (!StepMayStart())
    return;
  if (!DesignCheck("Functional Simulation"))
    return;
  // Set only after both checks, so a refused press leaves the mode as it was, and before the hook,
  // so the step finds the mode already in place.
  SetSimulationMode(SIM_MODE_FUNCTIONAL);
  User().ProcessEvents();
  RunFlowHook(FlowAction::FunctionalSimulation);
}

void TimingSimulationButton() {
  if (!StepMayStart())
    return;
  if (!DesignCheck("Timing Simulation"))
    return;
  // As in FunctionalSimulationButton, the mode must be set before the hook runs; the two buttons
  // differ in mode, title and hook.
  SetSimulationMode(SIM_MODE_TIMING);
  User().ProcessEvents();
  RunFlowHook(FlowAction::TimingSimulation);
}

void FunctionalWaveformButton() {
  if (!StepMayStart())
    return;
  if (!DesignCheck("Wavel"))
    return;
  // Unlike the simulation buttons, this leaves the simulation mode untouched.
  RunFlowHook(FlowAction::FunctionalWaveform);
}

void TimingWaveformButton() {
  if (!StepMayStart())
    return;
  if (!DesignCheck("Wavel"))
    return;
  RunFlowHook(FlowAction::TimingWaveform);
  ShowMessage(kUseMouseMessage);
}

void CorvatImplementationButton() {
  if (!StepMayStart())
    return;
  const char* title = "Corvat Implementation";
  if (!DesignCheck(title))
    return;
  ShowMessage("You are now in Corvat setup.");
  // Lives to the end of the function, so it also covers the early return after a failed netlist.
  const RunStepScope runs(ChartStep::Implementation);
  if (ProjectStatus(STATUS_FAMILY) == "QF1810") {
    // Without the netlist there is nothing to set up: the step ends with
    // the writer's failure (the run record's end message says the same).
    const ToolResult netlist =
        ShellAndWait(Command("edifout.exe -l corvat ").Arg(DesignName()),
                     WindowStyle::Maximized);
    // Returning here keeps the failure text from being replaced by the closing message below, and
    // the editor is not opened.
    if (netlist.Failed()) {
      ShowMessage(netlist.FailureText());
      return;
    }
    StartMaximised("notepad.exe", title);
  } else {
    StartMaximised("kdesk.exe", title);
    User().ProcessEvents();
  }
  ShowMessage("Use the mouse to click a command.");
}

// Makes no design check: with no matching bit file DownloadCommand falls back to plain "kdebug",
// so the tool can be opened without a design.
void DownloadButton() {
  if (!StepMayStart())
    return;
  const RunStepScope runs(ChartStep::Download);
  const Command command =
      DownloadCommand(ProjectStatus(STATUS_PROJECT), DesignName());
  const ToolResult cable =
      ToolLaunch(command, WindowStyle::Normal, "", true, true);
  // A run that did not fail leaves the message line alone.
  if (cable.Failed())
    ShowMessage(cable.FailureText());
}

void ImplementationMenu() {
  if (!StepMayStart())
    return;
  if (!DesignCheck("Corvat Implementation"))
    return;
  RunFlowHook(FlowAction::ImplementationDialog);
}

void DownloadCableMenu() {
  if (!StepMayStart())
    return;
  RunFlowHook(FlowAction::DownloadDialog);
}

// An exact comparison: any other text, an empty family included, allows the download.
bool DownloadAllowed(const std::string& family) {
  return family != "QF1700";
}

bool WindowModeChangeAllowed(bool windowIsNormal) {
  if (windowIsNormal)
    return true;
  ShowBox("The Window should be in its normal position for proper "
          "functionality of this option.",
          Icon::Stop, Buttons::Ok, "Resize Not Possible");
  return false;
}

bool ConfirmExit() {
  User().Beep();
  // Any answer other than Yes keeps the program open.
  return ShowBox("Leave Corvat Quillon?", Icon::Question, Buttons::YesNo,
                 "KELT Exit") == Answer::Yes;
}

} // namespace kelt
