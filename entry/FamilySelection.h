// Choosing the device family: the Select Family dialog's rules on a plain
// state, SelectFamily that shows it, the family change of design entry, and
// ModifyZPFPROFILE that writes the family into the project's ZPF.PRO.
// The dialog itself (FAML01F) is a form that installs a FamilyDialogRunner.
#pragma once

#include <functional>
#include <string>

namespace kelt {

// What the Select Family dialog shows: which option is selected and whether
// QF1810 may be chosen. Indices follow kFamilyNames (DeviceData.h).
struct FamilyDialogState {
  int selected = 3;        // QF1400 when the form is created
  bool epldEnabled = true; // ObtFamily(6), "QF1810"
};

// Shows the dialog modally on the prepared state and lets the user change
// state.selected; returns true for OK, false for Cancel. The form installs
// one; without one every dialog counts as cancelled.
using FamilyDialogRunner = std::function<bool(FamilyDialogState& state)>;
void SetFamilyDialogRunner(FamilyDialogRunner runner);

// Selects the option whose caption equals name (case counts); unchanged
// when none does.
void SelectFamilyOption(FamilyDialogState& state, const std::string& name);

// The state the dialog opens with: a fresh form's state, QF1810 disabled
// when KDEVEPLD is empty, then the opening rule (status family QF1200 or
// qf1200: the family_type of KELT.INI, else the status family). Sounds the
// opening beep.
FamilyDialogState OpenFamilyDialog();

// OK: the selected option's name goes into STATUS_FAMILY.
void AcceptFamilyDialog(const FamilyDialogState& state);

// Vendor library check, then the dialog; returns STATUS_FAMILY afterwards
// (also after Cancel), or "" when the check failed and nothing was shown.
std::string SelectFamily();

// The family of the project: family_type of KELT.INI when not empty, else
// STATUS_FAMILY.
std::string ProjectFamily();

// The design-entry family change: SelectFamily, and when the family changed,
// quvex.exe through ShellAndWait, family_type in KELT.INI, STATUS_PART and
// STATUS_DEVICE cleared, ModifyZPFPROFILE, and refreshLabel(new family).
// A dialog the user cancelled changes nothing. Returns true when a new
// family was recorded.
using FamilyLabelRefresh = std::function<void(const std::string& family)>;
bool ChangeFamily(const FamilyLabelRefresh& refreshLabel);

// Rewrites the Family line of the project's ZPF.PRO (atomically) with the
// project's family. On failure shows "ZPF.PRO file could not be generated. "
// (stop icon, "KELT.INI MODIFICATION") and returns false.
bool ModifyZPFPROFILE();

} // namespace kelt
