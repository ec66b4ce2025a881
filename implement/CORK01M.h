// Logic of the implementation dialog CORK01F ("Corvat Implementation"): the
// remembered dialog state, what the dialog shows when it loads, the rules of
// the file rows, of Run Synthesis Only and of the OK button, the device
// lists and the browse buttons. The form mirrors a CorvatDialog into its
// widgets and hands every event to the functions here; OK runs the
// implementation (ImplementationRun.h).
#pragma once

#include "core/OptionTable.h"
#include "core/ToolResult.h"
#include "project/DeviceLists.h"

#include <string>

namespace kelt {

// What the dialog remembers between openings, for the program run.
struct ImplementationDialogState {
  std::string Part;
  std::string Package;
  std::string Speed;
  std::string GuideFile;
  std::string ConFile;
  int ProduceConfig = 1;
  int RunSynthesisOnly = 0;

  bool operator==(const ImplementationDialogState&) const = default;
};

// The state's fields with their KELT.INI keys: the device, so that the
// dialog opens with the device design_part names, and the two targets.
// Guide and constraints file names may be longer than a KELT.INI value and
// are not kept.
const OptionTable<ImplementationDialogState>& ImplementationDialogFields();

// The process-wide state and its defaults (set once at start-up).
ImplementationDialogState& ImplementationDialog();
void InitImplementationDialog();

// Whether the last load could fill the device lists; a dialog whose load
// failed closes itself when it becomes active.
bool ImplementationLoadSucceeded();

// One control: check boxes use value 0/1, text boxes their text.
struct CorvatControl {
  bool enabled = true;
  int value = 0;
  std::string text;
};

struct CorvatDialog {
  std::string caption;
  std::string family;     // STATUS_FAMILY when loaded
  std::string designType; // STATUS_DESIGN_TYPE when loaded
  ListBox cmbPart;
  ListBox cmbPackage;
  ListBox cmbSpeed;
  bool listsEnabled = true; // cmbPart, cmbPackage and cmbSpeed
  CorvatControl fraDevice;
  CorvatControl lblPart;
  CorvatControl lblPackage;
  CorvatControl lblSpeed;
  CorvatControl Mh3dFrame1;
  CorvatControl cbxGuideFile;
  CorvatControl txtGuideFile;
  CorvatControl cmdGuideBrowse;
  CorvatControl cbxConFile;
  CorvatControl txtConFile;
  CorvatControl cmdConBrowse;
  CorvatControl Mh3dFrame2;
  CorvatControl cbxProduceConfig;
  CorvatControl fraOther;
  CorvatControl cbxRunSynthesisOnly;
  CorvatControl cmdImpOptions;
  CorvatControl cmdSynOptions;
  CorvatControl cmdOK;
  CorvatControl cmdCancel;
  CorvatControl cmdHelp;
  // What the last OK's programs (synthesis and the vendor tools) and the
  // reports it judged came to, with the reason when it failed.
  StepVerdict verdict;
};

// The load logic: caption, the file rows and check boxes from the
// remembered state, the design type's synthesis controls, the three device
// lists with the remembered texts selected, and the OK rule; the message
// line and the pointer show the progress and are restored. When the lists
// cannot be filled, "Problem loading Part/Package/Speed list using
// devfam.dat" is shown and ImplementationLoadSucceeded() turns false.
CorvatDialog LoadCorvatDialog();

// A file row from a remembered name: ticked with its text when the name is
// not blank, else unticked, emptied and disabled.
void SetFileControls(const std::string& file, CorvatControl& check,
                     CorvatControl& button, CorvatControl& text);

// A click on a file row's check box that gave it the value: unticked
// empties the text box; text box and Browse follow the tick.
void GuideFileClicked(CorvatDialog& dialog, int value);
void ConFileClicked(CorvatDialog& dialog, int value);

// A click on Run Synthesis Only that gave it the value: ticked disables the
// device and target controls and enables OK; unticked enables them all
// again, then applies the OK rule.
void RunSynthesisOnlyClicked(CorvatDialog& dialog, int value);

// cmdOK enabled just when Part, Package and Speed all show a text.
void OkRule(CorvatDialog& dialog);

// A choice in a device list (the index of the chosen entry).
void PartChosen(CorvatDialog& dialog, int index);
void PackageChosen(CorvatDialog& dialog, int index);
void SpeedChosen(CorvatDialog& dialog, int index);

// The browse dialog for guide files (help topic 1400) or constraints files
// (help topic 1500); the chosen name goes into the text box.
void BrowseGuideFile(CorvatDialog& dialog);
void BrowseConFile(CorvatDialog& dialog);

// The dialog's controls into the remembered state.
void SaveCorvatDialog(const CorvatDialog& dialog);

// The texts of the three lists without trailing blanks.
std::string DialogPart(const CorvatDialog& dialog);
std::string DialogPackage(const CorvatDialog& dialog);
std::string DialogSpeed(const CorvatDialog& dialog);

} // namespace kelt
