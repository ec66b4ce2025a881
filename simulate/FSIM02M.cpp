// Part selection of the simulation dialog.
#include "FSIM02M.h"

#include "core/FileLayer.h"
#include "core/UserPort.h"
#include "project/PartTable.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

namespace kelt {

bool LoadPartSelection(PartSelectionState& state) {
  ClearDosError();
  FillPartList(state.cmbPart);
  // The loader says so itself: a malformed line leaves no file error behind.
  bool ok = !DosError() && !PartTableLoadFailed();
  if (ok) {
    SelectListText(state.cmbPart, ReadIni(kSettingsSection, "design_part", "",
                                          100, ProjectIniPath()));
    FillPackageList(state.cmbPackage, state.cmbPart);
    SelectListText(state.cmbPackage, "");
    FillSpeedList(state.cmbPackage, state.cmbPart, state.cmbSpeed);
    SelectListText(state.cmbSpeed, "");
    ok = !DosError();
  }
  User().ProcessEvents();
  User().SetBusy(false);
  if (!ok) {
    ShowBox("Problem loading Part/Package list using partlist.kdv",
            Icon::Exclamation, Buttons::Ok, "Simulation");
  }
  return ok;
}

void PartSelectionPartChanged(PartSelectionState& state) {
  FillPackageList(state.cmbPackage, state.cmbPart);
  FillSpeedList(state.cmbPackage, state.cmbPart, state.cmbSpeed);
}

void PartSelectionPackageChanged(PartSelectionState& state) {
  FillSpeedList(state.cmbPackage, state.cmbPart, state.cmbSpeed);
}

void AcceptPartSelection(const PartSelectionState& state) {
  // An empty text reads the entry instead of replacing it, so an empty list
  // keeps the piece stored before.
  const std::string device =
      ProjectStatus(STATUS_DEVICE, RTrim(state.cmbPart.Text()));
  const std::string package =
      ProjectStatus(STATUS_PACKAGE, RTrim(state.cmbPackage.Text()));
  const std::string speed =
      ProjectStatus(STATUS_SPEED, RTrim(state.cmbSpeed.Text()));
  const std::string part = ProjectStatus(STATUS_PART, device + package + speed);
  const std::string ini = ProjectIniPath();
  if (Exist(ini)) {
    WriteIni(kSettingsSection, "design_part", part, ini);
  }
}

} // namespace kelt
