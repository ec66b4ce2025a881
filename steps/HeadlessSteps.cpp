// The headless steps over the simulation, synthesis and implementation
// logic.
#include "HeadlessSteps.h"

#include "core/FileLayer.h"
#include "core/StartupHooks.h"
#include "core/UserPort.h"
#include "entry/FamilySelection.h"
#include "implement/CORK01M.h"
#include "implement/ImplementationRun.h"
#include "project/BRSL01M.h"
#include "project/DeviceLists.h"
#include "project/ProjectStatus.h"
#include "simulate/SimulationOptions.h"
#include "simulate/SimulationSteps.h"
#include "simulate/SimulatorScript.h"
#include "synth/Synthesis.h"

namespace kelt::steps {
namespace {

// The step's report from its verdict and whether its own rules let the
// flow go on; a step that stopped short without a reason names what it
// could not do.
StepReport Judged(const StepVerdict& verdict, bool goesOn,
                  const std::string& otherwise) {
  if (verdict.Failed())
    return {StepOutcome::Failed, verdict.Reason()};
  if (!goesOn)
    return {StepOutcome::Failed, otherwise};
  return {StepOutcome::Succeeded, {}};
}

StepReport RunSimulation(bool timing) {
  // The chart offers no such step for the design: neither does the run.
  const std::string notUsed =
      SimulationNotUsedText(ProjectStatus(STATUS_DESIGN_TYPE), timing);
  if (!notUsed.empty())
    return {StepOutcome::Failed,
            notUsed + " (" + ProjectStatus(STATUS_DESIGN_NAME) + ")"};
  SetSimulationMode(timing ? SIM_MODE_TIMING : SIM_MODE_FUNCTIONAL);
  NoDialogs host;
  SimulationDialogState state = NewSimulationDialog(timing);
  SetupSimulationDialog(state);
  const DialogOutcome outcome = RunSimulationSetup(state, host);
  if (!host.WindowNeeded().empty())
    return {StepOutcome::NeedsWindow, host.WindowNeeded()};
  // The verdict says whether the data were made; a dialog left open made
  // none.
  const StepReport report =
      Judged(state.verdict, outcome == DialogOutcome::Close,
             "the simulation data were not made");
  if (report.outcome != StepOutcome::Succeeded)
    return report;
  // The simulator is a window program: the run ends with its data ready.
  StepReport ready = report;
  ready.said = "ready for " + SimulatorProgram() +
               "with the keys: " + SimulatorKeyScript();
  return ready;
}

StepReport RunSynthesis() {
  if (UpperCase(ProjectStatus(STATUS_DESIGN_TYPE)) == "SCHEMATIC") {
    return {StepOutcome::NeedsWindow,
            "a VHDL or ABEL design (synthesis does not take a schematic)"};
  }
  std::string name = ProjectStatus(STATUS_DESIGN_NAME);
  name = LowerCase(name.substr(0, name.find('.')));
  StepVerdict verdict;
  const int result = Synthesize(ProjectStatus(STATUS_PROJECT), name,
                                ProjectStatus(STATUS_FAMILY), &verdict);
  return Judged(verdict, result == 1, "synthesis did not complete");
}

// The full part name the implementation run makes of the dialog's choice.
std::string FullPart(const CorvatDialog& d, bool epld) {
  return epld ? "QF" + DialogPart(d) + DialogSpeed(d) + DialogPackage(d)
              : DialogPart(d) + DialogPackage(d) + DialogSpeed(d);
}

// Chooses in the device lists the part, package and speed whose full name
// is the project's design_part. False when the lists hold no such device.
bool ChooseDesignPart(CorvatDialog& d, const std::string& fullPart) {
  const bool epld = ProjectStatus(STATUS_FAMILY) == "QF1700";
  for (int i = 0; i < static_cast<int>(d.cmbPart.items.size()); ++i) {
    PartChosen(d, i);
    for (int j = 0; j < static_cast<int>(d.cmbPackage.items.size()); ++j) {
      PackageChosen(d, j);
      for (int k = 0; k < static_cast<int>(d.cmbSpeed.items.size()); ++k) {
        SpeedChosen(d, k);
        if (FullPart(d, epld) == fullPart)
          return true;
      }
    }
  }
  return false;
}

// The implementation dialog's OK with its remembered values, as if the
// designer had opened it and pressed OK at once. A dialog that remembers no
// device yet takes the project's part (design_part of KELT.INI).
StepReport RunImplementation(bool synthesize) {
  CorvatDialog dialog = LoadCorvatDialog();
  if (!ImplementationLoadSucceeded())
    return {StepOutcome::Failed,
            "the part, package and speed lists could not be loaded "
            "(devfam.dat)"};
  const std::string part = ProjectStatus(STATUS_PART);
  if (!dialog.cmdOK.enabled && part.find_first_not_of(' ') != std::string::npos)
    ChooseDesignPart(dialog, part);
  if (!dialog.cmdOK.enabled) {
    return {StepOutcome::NeedsWindow,
            "the implementation dialog (no part is chosen)"};
  }
  const CorvatOutcome outcome = synthesize || !dialog.cmdSynOptions.enabled
                                    ? ConfirmImplementation(dialog)
                                    : ConfirmSynthesizedImplementation(dialog);
  // The vendor tools leave reports rather than a verdict: the run's verdict
  // holds the tools' ends, the errors their reports count and the aborts.
  return Judged(dialog.verdict, outcome == CorvatOutcome::Close,
                "the implementation did not run to its end");
}

} // namespace

NoDialogs::NoDialogs() {
  SetBrowseDialogRunner(
      [this](BrowseDialog&) { Note("the file browse dialog"); });
  SetFamilyDialogRunner([this](FamilyDialogState&) {
    Note("the family selection dialog");
    return false;
  });
}

NoDialogs::~NoDialogs() {
  SetBrowseDialogRunner({});
  SetFamilyDialogRunner({});
}

void NoDialogs::ShowPartSelection() {
  Note("the part selection dialog (no part is set)");
}

void NoDialogs::Note(const std::string& what) {
  if (m_windowNeeded.empty())
    m_windowNeeded = what;
}

void InstallHeadlessSteps() {
  SetHeadlessStep("funcsim", [] { return RunSimulation(false); });
  SetHeadlessStep("timesim", [] { return RunSimulation(true); });
  SetHeadlessStep("synth", RunSynthesis);
  SetHeadlessStep("implement", [] { return RunImplementation(true); });
}

StepReport RunSynthesizedImplementation() {
  return RunImplementation(false);
}

} // namespace kelt::steps
