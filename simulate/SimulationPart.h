// The part a simulation runs for: design_part of KELT.INI, asked for with
// the part selection dialog FSIM02F when none is chosen, and the family the
// simulation dialog lays itself out for. Both the functional and the timing
// run use them.
#pragma once

#include <string>

namespace kelt {

// What the dialog asks of its windows beyond the browse dialog (which the
// logic opens through BRSL01MExec): the part selection dialog FSIM02F.
class SimulationDialogHost {
public:
  virtual ~SimulationDialogHost() = default;
  // Shows FSIM02F modally and returns when it has closed.
  virtual void ShowPartSelection() = 0;
};

// FSIM02F, then design_part of KELT.INI into STATUS_PART.
void SelectSimulationPart(SimulationDialogHost& host);
bool EnsurePartSelected(SimulationDialogHost& host);

// design_part of the project's KELT.INI, trailing blanks removed, upper case.
std::string IniDesignPart();
// family_type of KELT.INI, or the status table's family when it is empty.
std::string SimulationFamily();

} // namespace kelt
