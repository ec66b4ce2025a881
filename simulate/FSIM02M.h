// Logic of the part selection dialog FSIM02F ("Package Selection"): the
// Part, Package and Speed lists and what OK stores.
#pragma once

#include "project/DeviceLists.h"

namespace kelt {

struct PartSelectionState {
  ListBox cmbPart;
  ListBox cmbPackage;
  ListBox cmbSpeed;
};

// Fills the three lists, selecting KELT.INI's design_part in the Part list.
// On a failure to load the part list shows "Problem loading Part/Package
// list using partlist.kdv" and keeps what was filled; false then.
bool LoadPartSelection(PartSelectionState& state);

// A new choice in cmbPart: packages, then speeds.
void PartSelectionPartChanged(PartSelectionState& state);
// A new choice in cmbPackage: speeds.
void PartSelectionPackageChanged(PartSelectionState& state);

// OK: device, package and speed into the status table, the joined part type
// into STATUS_PART and, when KELT.INI exists, into design_part.
void AcceptPartSelection(const PartSelectionState& state);

} // namespace kelt
