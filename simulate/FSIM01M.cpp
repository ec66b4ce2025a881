// Simulation dialog logic: layout, remembered options, part selection and
// the OK routine's preamble and functional run.
#include "FSIM01M.h"

#include "NetlistBranch.h"
#include "SimulationOptions.h"
#include "SimulatorScript.h"
#include "TimingRun.h"
#include "core/BatchRun.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/StartupHooks.h"
#include "core/StepRestoreHook.h"
#include "core/UserPort.h"
#include "project/BRSL01M.h"
#include "project/BrowseReceiver.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

#include <algorithm>

namespace kelt {
namespace {

constexpr const char* kSimprepOut = "simprep.out";
constexpr const char* kSnlLog = "snl.log";

// Geometry is in twips. The visible and enabled flags keep their default of true, so later code
// only has to switch things off.
DialogControl Control(std::string text, int left, int top, int width,
                      int height, int value = 0) {
  DialogControl c;
  c.text = std::move(text);
  c.left = left;
  c.top = top;
  c.width = width;
  c.height = height;
  c.value = value;
  return c;
}

// Trailing blanks do not count as text, so an entry made only of spaces is treated as missing.
bool Blank(const std::string& text) {
  return RTrim(text).empty();
}

void FailureBox(const std::string& text, const std::string& title) {
  User().Beep();
  ShowBox(text, Icon::Stop, Buttons::Ok, title);
}

// The part for a simprep command line: KELT.INI's design_part into the status
// table, and what the table then holds.
std::string TakeIniPart() {
  // An empty text makes ProjectStatus read the entry instead of replacing it, so a blank
  // design_part leaves the part stored before in place and returns that one.
  return ProjectStatus(STATUS_PART, IniDesignPart());
}

// Whether the netlist was restored from the result cache instead of made:
// asked just before the netlister starts, once its old report is gone.
bool NetlistRestored() {
  return RestoredInsteadOfRun("funcsim").has_value();
}

RunNext RunFunctionalSimulation(SimulationRun& run,
                                const SimulationDialogState& state,
                                SimulationDialogHost& host) {
  const std::string& design = run.designName;
  if (run.designType == "VHDL") {
    if (run.runNetlister) {
      User().SetBusy(true);
      // The compile's end decides nothing here (the simulator starts
      // anyway), but a compile that failed fails the step.
      run.verdict.Take(ToolLaunch({.command = Command("vhdl -v ").Arg(design),
                                   .style = WindowStyle::Normal,
                                   .observe = true}));
    }
  } else if (run.family == "QF1700" && run.runNetlister) {
    if (!EnsurePartSelected(host)) {
      run.Fail(kNoPart);
    } else {
      User().SetBusy(true);
      const std::string part = TakeIniPart();
      if (!DeleteIfPresent(kSimprepOut)) {
        run.verdict.Fail(std::string(kSimprepOut) + " could not be deleted");
        return RunNext::CloseNow;
      }
      const Command simprep =
          Command("simprep -f vef6 -p ").Arg(part).Fixed(" ").Arg(design);
      // A restored report is shown as a made one is.
      if (!NetlistRestored()) {
        const std::optional<ToolResult> ran = RunThroughBatch(
            {simprep, {}}, WindowStyle::Maximized, kPldErrorFileName);
        if (!ran) {
          run.Fail(kBatchNotWritten);
        } else {
          // Its report is shown, not judged; its end still counts.
          run.verdict.Take(*ran);
        }
      }
    }
    if (Exist(kSimprepOut)) {
      ShowLogInNotepad(kSimprepOut);
    }
  } else if (state.cbxDesign.value == 0) {
    if (run.runNetlister) {
      User().SetBusy(true);
      if (!DeleteIfPresent(kSnlLog)) {
        run.verdict.Fail(std::string(kSnlLog) + " could not be deleted");
        return RunNext::CloseNow;
      }
      // A restored log is judged and shown as the netlister's own.
      if (NetlistRestored()) {
        WriteIni(kSettingsSection, "FUNCSIM", "SNL:" + run.stem,
                 ProjectIniPath());
        return JudgeToolLog(kSnlLog, run);
      }
      const std::optional<ToolResult> snl =
          RunThroughBatch(Redirected(Command("snl ").Arg(design), kSnlLog),
                          WindowStyle::Maximized, kPldErrorFileName);
      if (!snl) {
        // The netlister never ran: nothing to record or judge.
        run.Fail(kBatchNotWritten);
        return RunNext::Continue;
      }
      WriteIni(kSettingsSection, "FUNCSIM", "SNL:" + run.stem,
               ProjectIniPath());
      return JudgeToolRun(*snl, kSnlLog, run);
    }
  } else {
    if (!EnsurePartSelected(host)) {
      run.Fail(kNoPart);
    } else {
      const std::string netlist =
          state.cbxDesign.value == 1 ? run.baseName : design;
      if (run.runNetlister) {
        const std::string part = TakeIniPart();
        // An old report must not speak for a run that did not happen.
        if (!DeleteIfPresent(kSimprepOut)) {
          run.verdict.Fail(std::string(kSimprepOut) + " could not be deleted");
          return RunNext::CloseNow;
        }
        if (NetlistRestored()) {
          WriteIni(kSettingsSection, "FUNCSIM", "TNL:" + run.stem,
                   ProjectIniPath());
          return JudgeToolLog(kSimprepOut, run);
        }
        const ToolResult simprep = ToolLaunch(
            Command("simprep -f VFF -r -p ").Arg(part).Fixed(" ").Arg(netlist),
            WindowStyle::Maximized, {}, true, false);
        WriteIni(kSettingsSection, "FUNCSIM", "TNL:" + run.stem,
                 ProjectIniPath());
        return JudgeToolRun(simprep, kSimprepOut, run);
      }
    }
  }
  return RunNext::Continue;
}

void PrepareSimulator(const SimulationRun& run,
                      const SimulationDialogState& state) {
  KeyScriptInputs inputs;
  inputs.family = run.family;
  inputs.baseName = run.baseName;
  inputs.designStem = run.stem;
  inputs.funcsim =
      ReadIni(kSettingsSection, "FUNCSIM", "", 100, ProjectIniPath());
  inputs.modulesTicked = state.cbxDesign.value == 1;
  inputs.resetTicked = state.cbxExecute.value == 1;
  inputs.commandFileTicked = state.cbxCmdFile.value == 1;
  inputs.commandFile = state.txtCmdFile.text;
  SetSimulatorLaunch(kSimulatorCommandLine, BuildSimulatorKeyScript(inputs));
}

} // namespace

SimulationDialogState DesignTimeSimulationDialog() {
  SimulationDialogState s;
  s.cbxCmdFile = Control("  Co&mmand File", 240, 180, 2085, 375);
  s.txtCmdFile = Control("", 2460, 180, 2130, 375);
  s.cmdCmdBrowse = Control("Browse...", 4560, 180, 1272, 372);
  s.cbxDesign = Control("  &Design Contains KMODS, RAM, ROM or ABELIX Modules",
                        240, 600, 5232, 492);
  s.cbxExecute = Control("  Execute Power On &Reset", 228, 1080, 4035, 435);
  // The only box ticked by default. Its value is not among the remembered options, so a state
  // built here starts with the netlister on.
  s.Mh3dExeNet = Control("  Execute &Netlister", 240, 1560, 4035, 435, 1);
  s.cmdOK = Control("&OK", 240, 2040, 1200, 432);
  s.cmdCancel = Control("&Cancel", 1680, 2040, 1200, 432);
  s.cmdHelp = Control("&Help", 3120, 2040, 1200, 432);
  s.CmdSelectPart = Control("Select &Part", 4560, 2040, 1200, 432);
  return s;
}

SimulationDialogState NewSimulationDialog(bool timingMode) {
  SimulationDialogState s = DesignTimeSimulationDialog();
  s.timingMode = timingMode;
  if (timingMode) {
    s.CmdSelectPart.enabled = false;
  }
  return s;
}

void SetupSimulationDialog(SimulationDialogState& state) {
  // Both start disabled; RestoreSimulationOptions enables them again when a command file is
  // remembered for this mode.
  state.txtCmdFile.enabled = false;
  state.cmdCmdBrowse.enabled = false;
  if (state.timingMode) {
    state.cbxDesign.visible = false;
    state.cbxCmdFile.top = 180;
    state.txtCmdFile.top = 120;
    state.cmdCmdBrowse.top = 120;
    state.cbxExecute.top = 750;
    state.Mh3dExeNet.top = 1350;
    state.caption = "Timing Simulation";
    state.helpContext = HELP_TIMING_SIMULATION;
  } else {
    state.caption = "Functional Simulation";
    state.helpContext = HELP_FUNCTIONAL_SIMULATION;
  }
  SetBrowseHelpContext(state.helpContext);
  SetCurrentHelpContext(state.helpContext);

  // Must come before the design type and family rules below, since it writes the same check boxes
  // and would undo what they force.
  RestoreSimulationOptions(state, state.timingMode);

  // The design type overrides the remembered power-on-reset flag.
  const bool vhdl = ProjectStatus(STATUS_DESIGN_TYPE) == "VHDL";
  // Only a functional run of a VHDL design clears and locks the box. VHDL in timing mode, or
  // another design type in either mode, gets it ticked and enabled.
  const bool reset = !vhdl || state.timingMode;
  state.cbxExecute.value = reset ? 1 : 0;
  state.cbxExecute.enabled = reset;

  const std::string family = SimulationFamily();
  const bool qf1810 = family == "QF1810" || family == "qf1810";
  // Clearing and locking the box keeps these families out of the modules branch of the functional
  // run.
  if (qf1810 || family == "QF1700" || family == "qf1700") {
    state.cbxDesign.value = 0;
    state.cbxDesign.enabled = false;
  }
  if (qf1810) {
    // The netlister is not optional for this family, so its box is ticked and hidden;
    // RunSimulationSetup tests the family again and does not rely on the box alone.
    state.Mh3dExeNet.value = 1;
    state.Mh3dExeNet.visible = false;
    state.cmdOK.top = 1550;
    state.cmdCancel.top = 1550;
    state.cmdHelp.top = 1550;
    state.height = 2500;
  }
  User().ProcessEvents();
}

void RestoreSimulationOptions(SimulationDialogState& state, bool timingMode) {
  const ModeOptions& options = SimulationOptions().For(timingMode);
  // No separate flag is kept for the tick: a non-empty file name is what ticks the box and enables
  // its row.
  const bool hasFile = !options.commandFile.empty();
  state.cbxCmdFile.value = hasFile ? 1 : 0;
  state.cmdCmdBrowse.enabled = hasFile;
  state.txtCmdFile.enabled = hasFile;
  state.txtCmdFile.text = hasFile ? options.commandFile : std::string();
  state.cbxDesign.value = options.modulesFlag;
  state.cbxExecute.value = options.resetFlag;
}

// Reached only when OK runs through to its normal end, so Cancel and an early close leave the
// remembered options as they were. Each mode has its own record.
void SaveSimulationOptions(const SimulationDialogState& state) {
  ModeOptions& options = SimulationOptions().For(state.timingMode);
  options.commandFile = state.txtCmdFile.text;
  options.modulesFlag = state.cbxDesign.value;
  options.resetFlag = state.cbxExecute.value;
}

void ToggleCommandFile(SimulationDialogState& state) {
  const bool ticked = state.cbxCmdFile.value == 1;
  if (!ticked) {
    // Dropping the name also makes the box come back unticked next time, because the tick is
    // derived from the saved text.
    state.txtCmdFile.text.clear();
  }
  state.txtCmdFile.enabled = ticked;
  state.cmdCmdBrowse.enabled = ticked;
}

void BrowseCommandFile(SimulationDialogState& state, bool setHelpTopic) {
  if (setHelpTopic) {
    SetBrowseHelpContext(HELP_COMMAND_FILES);
  }
  {
    // The receiver must live exactly as long as the browse dialog: its callback holds a reference
    // to state, and the inner block ends it before this function returns.
    ScopedBrowseReceiver receiver(
        BROWSE_COMMAND_FILES,
        [&state](const std::string& name) { state.txtCmdFile.text = name; });
    BRSL01MExec(BROWSE_COMMAND_FILES);
  }
  state.helpContext = CurrentHelpContext();
}

DialogOutcome RunSimulationSetup(SimulationDialogState& state,
                                 SimulationDialogHost& host) {
  SimulationRun run;
  run.project = ProjectStatus(STATUS_PROJECT);
  run.designName = ProjectStatus(STATUS_DESIGN_NAME);
  run.designType = ProjectStatus(STATUS_DESIGN_TYPE);
  run.designPart = IniDesignPart();
  run.family = SimulationFamily();
  run.stem = DesignStemCutFromEnd(run.designName);
  run.baseName = DesignBaseName(run.designName);
  state.verdict = {};

  if (state.cbxCmdFile.value == 1 && Blank(state.txtCmdFile.text)) {
    BrowseCommandFile(state, false);
    if (Blank(state.txtCmdFile.text)) {
      state.verdict.Fail("no command file is given");
      return DialogOutcome::StayOpen;
    }
  }

  run.runNetlister = state.Mh3dExeNet.value == 1 || run.family == "QF1810";
  SetSimulationReady(false);
  run.error = false;

  RunNext next = RunNext::Continue;
  if (state.timingMode) {
    next = RunTimingSimulation(run, host);
  } else {
    if (run.designPart.empty() &&
        (state.cbxDesign.value == 1 || run.family == "QF1700")) {
      FailureBox(
          "You must specify a parttype to create functional simulation data "
          "for EPLD designs, and FPGA designs that contain KMODS, RAM, ROM, "
          "ABELIX modules, or other non-schematic-based components. Use the "
          "Select Part button to specify the current design's parttype.",
          "Select Part");
      state.verdict.Fail("no part type is set (design_part in KELT.INI)");
      return DialogOutcome::StayOpen;
    }
    // The choice is remembered only after the run; the netlist's key and
    // judgement meanwhile take the one it runs with.
    const FunctionalRunChoice choice(state.cbxDesign.value);
    next = RunFunctionalSimulation(run, state, host);
  }
  if (run.error || next == RunNext::CloseNow)
    run.verdict.Fail("the simulation data were not made");
  state.verdict = run.verdict;
  if (next == RunNext::CloseNow) {
    SetSimulationReady(false);
    User().SetBusy(false);
    return DialogOutcome::Close;
  }
  if (!run.error) {
    SetSimulationReady(true);
    PrepareSimulator(run, state);
  }
  SaveSimulationOptions(state);
  User().SetBusy(false);
  return DialogOutcome::Close;
}

DialogOutcome CancelSimulationDialog() {
  SetSimulationReady(false);
  return DialogOutcome::Close;
}

} // namespace kelt
