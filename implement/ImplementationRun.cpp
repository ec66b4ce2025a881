// The implementation run: confirmation sequence, FPGA and EPLD runs.
#include "ImplementationRun.h"

#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"
#include "implement/VendorProfiles.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "core/LogProblems.h"
#include "core/RunObserver.h"
#include "core/StepRestoreHook.h"
#include "core/UserPort.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"
#include "synth/Synthesis.h"

#include <exception>

namespace kelt {
namespace {

// Carries out OK of the implementation dialog: optional synthesis, then the vendor tools of the
// design's family, then the part name saved to the project's INI file. The chosen device goes into
// the status table first, and the commands and the INI entry read the full part name back from
// there. Tool results gather in the dialog's verdict, while the returned outcome only says whether
// the dialog closes, so a closed dialog does not mean success.
constexpr const char* kTitle = "Corvat Implementation";

// Every vendor tool: maximised, no keys, waited for, main window raised;
// its result goes into the run's verdict.
void RunTool(CorvatDialog& d, const Command& command) {
  d.verdict.Take(ToolLaunch({.command = command,
                             .style = WindowStyle::Maximized,
                             .raiseMain = true,
                             .observe = true}));
}

// A make tool that ended well has made its product: one that is not there
// fails the run, as the steps after it would find it missing.
void ExpectMade(CorvatDialog& d, const std::string& product) {
  if (d.verdict.Failed())
    return;
  const std::string path =
      ResolvePath(JoinPath(ProjectStatus(STATUS_PROJECT), product));
  if (!Exist(path))
    d.verdict.FileMissing(path);
}

void Abort(CorvatDialog& d, const std::string& text) {
  d.verdict.Fail(text);
  User().Beep();
  ShowBox(text, Icon::Stop, Buttons::Ok, kTitle);
}

// Part, package and speed into the status table; returns the design stem.
std::string StoreDevice(const CorvatDialog& d, const std::string& fullPart) {
  // Stored before any tool starts, because the command lines and the INI entry take STATUS_PART
  // from the table.
  ProjectStatus(STATUS_DEVICE, DialogPart(d));
  ProjectStatus(STATUS_PACKAGE, DialogPackage(d));
  ProjectStatus(STATUS_SPEED, DialogSpeed(d));
  ProjectStatus(STATUS_PART, fullPart);
  // The stem ends at the first dot, so "adder.v2.vhd" gives "adder".
  return CutAtFirstDot(ProjectStatus(STATUS_DESIGN_NAME));
}

// Whether the chain's products were restored instead of made, its option
// files written. The part goes into KELT.INI first, as the run leaves it:
// the step is known by the project's part, and one chosen in the dialog
// just now must not find the products of the part before.
bool Restored() {
  const std::string ini = ProjectIniPath();
  if (Exist(ini))
    WriteIni(kSettingsSection, "design_part", ProjectStatus(STATUS_PART), ini);
  ClearDosError();
  return RestoredInsteadOfRun("implement").has_value();
}

// Runs one of the family runs; a failure that none of its steps reports
// itself is shown instead of ending the run silently.
CorvatOutcome Guarded(CorvatOutcome (*run)(CorvatDialog&), CorvatDialog& d) {
  // Catches here so that ImplementationOK still reaches its INI step after an exception. The busy
  // state is cleared because the run may have thrown while it was set. Unlike an option file that
  // can't be written, which keeps the dialog open, this path closes it.
  try {
    return run(d);
  } catch (const std::exception& failure) {
    User().SetBusy(false);
    Abort(d, std::string("Corvat tool chain aborted: ") + failure.what());
  } catch (...) {
    User().SetBusy(false);
    Abort(d, "Corvat tool chain aborted: unknown failure");
  }
  return CorvatOutcome::Close;
}

} // namespace

Command QbuildCommand(bool bSwitch, const std::string& fullPart,
                      const std::string& stem, bool produceConfig) {
  // The stem is passed twice, as input and as the base of the output name: part "P1", stem
  // "adder", no switch and no configuration give "qbuild -p P1 adder adder.qbt".
  Command command(bSwitch ? "qbuild -b -p " : "qbuild -p ");
  command.Arg(fullPart).Fixed(" ").Arg(stem).Fixed(" ").Arg(stem);
  command.Fixed(produceConfig ? ".bit" : ".qbt");
  return command;
}

Command EpfitCommand(const std::string& fullPart, const std::string& stem,
                     bool produceConfig, const std::string& signature) {
  Command command("epfit -p ");
  command.Arg(fullPart).Fixed(" -u epfit.opt ");
  // The signature and the output name are passed only when a configuration is wanted; otherwise
  // the line ends with the stem alone.
  if (produceConfig) {
    command.Fixed("-s ").Arg(signature).Fixed(" ").Arg(stem).Fixed(" ");
    command.Arg(stem).Fixed(".prg");
  } else {
    command.Arg(stem);
  }
  return command;
}

bool QbuildBSwitch() {
  const ImplementationOptionsRecord& options = ImplementationOptions();
  return (options.MergeFFIO == 1 || options.UseGlobalBuffers == 1) &&
         CreateRPMsBoxOn();
}

CorvatOutcome RunFpgaImplementation(CorvatDialog& d) {
  const std::string stem =
      StoreDevice(d, DialogPart(d) + DialogPackage(d) + DialogSpeed(d));
  const std::string project = ProjectStatus(STATUS_PROJECT);
  if (d.cbxRunSynthesisOnly.value == 1)
    return CorvatOutcome::Close;
  if (!GenZPFPROFile({RTrim(d.txtGuideFile.text), RTrim(d.txtConFile.text)})) {
    Abort(d, "Problem updating ZPF.PRO file. Corvat tool chain aborted");
    return CorvatOutcome::StayOpen;
  }
  if (!Restored())
    RunTool(d, QbuildCommand(QbuildBSwitch(), ProjectStatus(STATUS_PART), stem,
                             d.cbxProduceConfig.value == 1));
  ExpectMade(d, stem + (d.cbxProduceConfig.value == 1 ? ".bit" : ".qbt"));
  const std::string report = ResolvePath(JoinPath(project, stem + ".OUT"));
  if (Exist(report)) {
    // The report is shown, not judged, in the dialog; errors it counts
    // still fail the run, as the run record counts them.
    if (CountLogErrors(report).value_or(0) > 0)
      d.verdict.LogReportsErrors(report);
    User().SetBusy(true);
    (void)ToolLaunch({.command = Command("notepad ").Arg(report),
                      .raiseMain = true,
                      .viewer = true});
    User().SetBusy(false);
  }
  SaveCorvatDialog(d);
  return CorvatOutcome::Close;
}

CorvatOutcome RunEpldImplementation(CorvatDialog& d) {
  const std::string stem =
      StoreDevice(d, "QF" + DialogPart(d) + DialogSpeed(d) + DialogPackage(d));
  if (d.cbxRunSynthesisOnly.value == 1)
    return CorvatOutcome::Close;
  if (!GenEPFITOPTFile()) {
    Abort(d, "Problem creating EPFIT.OPT file. Corvat tool chain aborted");
    return CorvatOutcome::StayOpen;
  }
  const EpldOptionsRecord& options = EpldOptions();
  const std::string made =
      stem + (d.cbxProduceConfig.value == 1 ? ".prg" : ".jed");
  // A restored fit brings what the whole chain made.
  if (Restored()) {
    ExpectMade(d, made);
    SaveCorvatDialog(d);
    return CorvatOutcome::Close;
  }
  RunTool(d, EpfitCommand(ProjectStatus(STATUS_PART), stem,
                          d.cbxProduceConfig.value == 1, options.Signature));
  ExpectMade(d, made);
  if (options.ProduceStaticTimRep == 1)
    RunTool(d, Command("tanlz ").Arg(stem));
  if (options.ProducePinFreezeFile == 1)
    RunTool(d, Command("pinkeep ").Arg(stem));
  if (options.ProduceDeviceProgData == 1)
    RunTool(d,
            Command("mkimage ").Arg(stem).Fixed(" -s ").Arg(options.Signature));
  SaveCorvatDialog(d);
  return CorvatOutcome::Close;
}

CorvatOutcome ImplementationOK(CorvatDialog& d, int synthesisResult) {
  CorvatOutcome outcome = CorvatOutcome::StayOpen;
  if (synthesisResult != 0) {
    outcome = ProjectStatus(STATUS_FAMILY) == "QF1700"
                  ? Guarded(&RunEpldImplementation, d)
                  : Guarded(&RunFpgaImplementation, d);
  }
  // Comes after the run, since the run is what updates STATUS_PART; when synthesisResult is 0, the
  // part already in the table is written.
  const std::string ini = ProjectIniPath();
  if (Exist(ini))
    WriteIni(kSettingsSection, "design_part", ProjectStatus(STATUS_PART), ini);
  return outcome;
}

CorvatOutcome ConfirmImplementation(CorvatDialog& d) {
  // Clears the previous OK's results, as the verdict otherwise accumulates.
  d.verdict = {};
  AcceptEPLDOptions();
  int result = 1;
  // The state of the synthesis options button decides whether the design is synthesised; when
  // disabled, result keeps its 1 and the vendor run goes ahead.
  if (d.cmdSynOptions.enabled) {
    std::string name = ProjectStatus(STATUS_DESIGN_NAME);
    // "TOP.VHD" becomes "top"; a name without a dot is kept whole, as find then returns npos.
    name = LowerCase(name.substr(0, name.find('.')));
    result = Synthesize(ProjectStatus(STATUS_PROJECT), name,
                        ProjectStatus(STATUS_FAMILY), &d.verdict);
    if (result == 0)
      return CorvatOutcome::StayOpen;
  }
  // Returns before ImplementationOK, so neither the device entries nor the INI file are touched.
  if (d.cbxRunSynthesisOnly.value == 1)
    return CorvatOutcome::StayOpen;
  return ImplementationOK(d, result);
}

CorvatOutcome ConfirmSynthesizedImplementation(CorvatDialog& d) {
  d.verdict = {};
  AcceptEPLDOptions();
  if (d.cbxRunSynthesisOnly.value == 1)
    return CorvatOutcome::StayOpen;
  // The 1 stands for a successful synthesis, which ImplementationOK needs to start the vendor run.
  return ImplementationOK(d, 1);
}

} // namespace kelt
