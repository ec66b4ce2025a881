// The implementation dialog's state, load logic and rules.
#include "CORK01M.h"

#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/Help.h"
#include "core/UserPort.h"
#include "project/BRSL01M.h"
#include "project/BrowseReceiver.h"
#include "project/PartTable.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

namespace kelt {
namespace {

// Holds the dialog's rules apart from any widget: they work on a CorvatDialog that the form copies
// to the screen. LoadCorvatDialog builds that state from the project status and the remembered
// choices, the click, choice and browse functions change it in place, and SaveCorvatDialog writes
// the choices back. Package depends on Part, and Speed on both, so lists are filled in that order
// and OkRule comes last. The remembered choices and the load result are function statics, shared
// by all dialogs.
bool& LoadSucceeded() {
  static bool succeeded = true;
  return succeeded;
}

// Unticking discards the file name, so ticking the box again starts with an empty text box. Only
// the value 1 counts as ticked.
void FileRule(CorvatControl& check, CorvatControl& text, CorvatControl& button,
              int value) {
  check.value = value;
  const bool on = value == 1;
  if (!on)
    text.text.clear();
  text.enabled = on;
  button.enabled = on;
}

// The controls Run Synthesis Only switches.
template <typename Action> void ForDeviceControls(CorvatDialog& d, Action act) {
  // The two file text boxes are not in this list and keep their own flags; on screen they go grey
  // with their frame, Mh3dFrame1. The device lists follow listsEnabled instead.
  for (CorvatControl* c :
       {&d.fraDevice, &d.lblPart, &d.lblPackage, &d.lblSpeed, &d.Mh3dFrame2,
        &d.cbxProduceConfig, &d.cmdImpOptions, &d.cbxGuideFile, &d.cbxConFile,
        &d.cmdGuideBrowse, &d.cmdConBrowse, &d.Mh3dFrame1})
    act(*c);
}

// Fills the three lists and selects the remembered texts; false when the
// part table could not be loaded or holds nothing to choose from.
bool FillDeviceLists(CorvatDialog& d, const ImplementationDialogState& state) {
  // Each list is selected before the next is filled, because packages are looked up for the chosen
  // part and speeds for part and package. On failure the package and speed lists are left
  // unfilled.
  FillPartList(d.cmbPart);
  if (PartTableLoadFailed() || PartTable().empty())
    return false;
  SelectListText(d.cmbPart, state.Part);
  FillPackageList(d.cmbPackage, d.cmbPart);
  SelectListText(d.cmbPackage, state.Package);
  FillSpeedList(d.cmbPackage, d.cmbPart, d.cmbSpeed);
  SelectListText(d.cmbSpeed, state.Speed);
  return true;
}

} // namespace

const OptionTable<ImplementationDialogState>& ImplementationDialogFields() {
  using R = ImplementationDialogState;
  static const OptionTable<R> table = {
      {.name = "Part",
       .key = "kept_Part",
       .produces = "ZPF.PRO Part",
       .text = &R::Part},
      {.name = "Package",
       .key = "kept_Package",
       .produces = "ZPF.PRO Part",
       .text = &R::Package},
      {.name = "Speed",
       .key = "kept_Speed",
       .produces = "ZPF.PRO Speed",
       .text = &R::Speed},
      {.name = "GuideFile",
       .produces = "HTR.PRO guide=FILE",
       .text = &R::GuideFile},
      {.name = "ConFile",
       .produces = "HTR.PRO cstfile=FILE",
       .text = &R::ConFile},
      {.name = "ProduceConfig",
       .key = "kept_ProduceConfig",
       .produces = "qbuild target STEM.bit (else .qbt)",
       .number = &R::ProduceConfig},
      {.name = "RunSynthesisOnly",
       .key = "kept_RunSynthesisOnly",
       .number = &R::RunSynthesisOnly},
  };
  return table;
}

ImplementationDialogState& ImplementationDialog() {
  static ImplementationDialogState state;
  return state;
}

void InitImplementationDialog() {
  // Assigns over the same static object, so references from ImplementationDialog() stay valid and
  // see the default values.
  ImplementationDialog() = {};
}

bool ImplementationLoadSucceeded() {
  return LoadSucceeded();
}

// Works from the name to the tick, the reverse of FileRule. A name of blanks only counts as none:
// the box is unticked and the text emptied. Any other name is kept untrimmed. The box's own
// enabled flag is not touched.
void SetFileControls(const std::string& file, CorvatControl& check,
                     CorvatControl& button, CorvatControl& text) {
  const bool named = !RTrim(file).empty();
  check.value = named ? 1 : 0;
  button.enabled = named;
  text.enabled = named;
  text.text = named ? file : std::string();
}

CorvatDialog LoadCorvatDialog() {
  // Clears a failure left by an earlier load, since the flag outlives the dialog.
  LoadSucceeded() = true;
  const ImplementationDialogState& state = ImplementationDialog();
  CorvatDialog d;
  d.family = ProjectStatus(STATUS_FAMILY);
  d.designType = ProjectStatus(STATUS_DESIGN_TYPE);
  const std::string design = ProjectStatus(STATUS_DESIGN_NAME);
  d.caption = "Corvat Implementation [" + CutAtFirstDot(design) + "]";

  // Keeps the message shown before, which is put back below. The code from here to there has no
  // early return, so the busy state and the message are restored even when filling fails.
  const std::string previous =
      SwapMessage("Loading Part/Package/Speed information for " + d.family +
                  ". Please wait...");
  User().SetBusy(true);

  if (d.family == "QF1700") {
    for (CorvatControl* c :
         {&d.cbxGuideFile, &d.cmdGuideBrowse, &d.txtGuideFile, &d.cbxConFile,
          &d.cmdConBrowse, &d.txtConFile})
      c->enabled = false;
  } else {
    SetFileControls(state.GuideFile, d.cbxGuideFile, d.cmdGuideBrowse,
                    d.txtGuideFile);
  }
  // For QF1700 the constraints box stays disabled while its text box and
  // Browse button follow the remembered file.
  SetFileControls(state.ConFile, d.cbxConFile, d.cmdConBrowse, d.txtConFile);

  d.cbxProduceConfig.value = state.ProduceConfig;
  // Setting the box runs its click rule only when the value changes, and a
  // fresh box is unticked.
  if (state.RunSynthesisOnly == 1)
    RunSynthesisOnlyClicked(d, 1);

  const bool schematic = d.designType == "SCHEMATIC";
  d.cmdSynOptions.enabled = !schematic;
  d.cbxRunSynthesisOnly.enabled = !schematic;

  const bool filled = FillDeviceLists(d, state);
  // With Run Synthesis Only ticked, OK is already enabled and must stay so without a device
  // choice; OkRule could disable it.
  if (filled && d.cbxRunSynthesisOnly.value != 1)
    OkRule(d);

  User().ProcessEvents();
  User().SetBusy(false);
  ShowMessage(previous);
  if (!filled) {
    User().Beep();
    ShowBox("Problem loading Part/Package/Speed list using devfam.dat",
            Icon::Exclamation, Buttons::Ok, "Corvat Implementation");
    // The form reads this through ImplementationLoadSucceeded when it is shown, and closes itself.
    LoadSucceeded() = false;
  }
  return d;
}

void GuideFileClicked(CorvatDialog& d, int value) {
  FileRule(d.cbxGuideFile, d.txtGuideFile, d.cmdGuideBrowse, value);
}

void ConFileClicked(CorvatDialog& d, int value) {
  FileRule(d.cbxConFile, d.txtConFile, d.cmdConBrowse, value);
}

// Ticked, OK is enabled whatever the lists hold; unticked, it depends on them again. With no speed
// selected, ticking enables OK and unticking disables it.
void RunSynthesisOnlyClicked(CorvatDialog& d, int value) {
  d.cbxRunSynthesisOnly.value = value;
  const bool ticked = value == 1;
  ForDeviceControls(d, [ticked](CorvatControl& c) { c.enabled = !ticked; });
  d.listsEnabled = !ticked;
  if (ticked)
    d.cmdOK.enabled = true;
  else
    OkRule(d);
}

void OkRule(CorvatDialog& d) {
  d.cmdOK.enabled = !d.cmbPackage.Text().empty() && !d.cmbPart.Text().empty() &&
                    !d.cmbSpeed.Text().empty();
}

// A new part can change both dependent lists, so packages are refilled before speeds, and OkRule
// then judges the selections that result.
void PartChosen(CorvatDialog& d, int index) {
  d.cmbPart.selected = index;
  FillPackageList(d.cmbPackage, d.cmbPart);
  FillSpeedList(d.cmbPackage, d.cmbPart, d.cmbSpeed);
  OkRule(d);
}

void PackageChosen(CorvatDialog& d, int index) {
  d.cmbPackage.selected = index;
  FillSpeedList(d.cmbPackage, d.cmbPart, d.cmbSpeed);
  OkRule(d);
}

void SpeedChosen(CorvatDialog& d, int index) {
  d.cmbSpeed.selected = index;
  OkRule(d);
}

void BrowseGuideFile(CorvatDialog& d) {
  SetBrowseHelpContext(HELP_GUIDE_FILES);
  // The receiver must exist before BRSL01MExec runs and lasts until this function returns. It
  // holds `d` by reference. If no name is delivered, the earlier text stays.
  ScopedBrowseReceiver receiver(
      BROWSE_GUIDE_FILES,
      [&d](const std::string& name) { d.txtGuideFile.text = name; });
  BRSL01MExec(BROWSE_GUIDE_FILES);
}

void BrowseConFile(CorvatDialog& d) {
  SetBrowseHelpContext(HELP_CONSTRAINT_FILES);
  ScopedBrowseReceiver receiver(
      BROWSE_CONSTRAINTS_FILES,
      [&d](const std::string& name) { d.txtConFile.text = name; });
  BRSL01MExec(BROWSE_CONSTRAINTS_FILES);
}

// Stores the selected texts rather than indexes, so the next load can find the entries again by
// text in freshly filled lists.
void SaveCorvatDialog(const CorvatDialog& d) {
  ImplementationDialogState& state = ImplementationDialog();
  state.Part = d.cmbPart.Text();
  state.Package = d.cmbPackage.Text();
  state.Speed = d.cmbSpeed.Text();
  state.GuideFile = d.txtGuideFile.text;
  state.ConFile = d.txtConFile.text;
  state.ProduceConfig = d.cbxProduceConfig.value;
  state.RunSynthesisOnly = d.cbxRunSynthesisOnly.value;
}

// Trailing blanks are cut here, while SaveCorvatDialog keeps the list text as it is for
// SelectListText.
std::string DialogPart(const CorvatDialog& d) {
  return RTrim(d.cmbPart.Text());
}
std::string DialogPackage(const CorvatDialog& d) {
  return RTrim(d.cmbPackage.Text());
}
std::string DialogSpeed(const CorvatDialog& d) {
  return RTrim(d.cmbSpeed.Text());
}

} // namespace kelt
