// Choosing the part a simulation runs for.
#include "SimulationPart.h"

#include "core/FileLayer.h"
#include "core/UserPort.h"
#include "project/ProjectIni.h"
#include "project/ProjectSetup.h"
#include "project/ProjectStatus.h"

namespace kelt {
namespace {

bool Blank(const std::string& text) {
  return RTrim(text).empty();
}

} // namespace

std::string IniDesignPart() {
  return UpperCase(RTrim(
      ReadIni(kSettingsSection, "design_part", "", 100, ProjectIniPath())));
}

std::string SimulationFamily() {
  std::string family =
      ReadIni(kSettingsSection, "family_type", "", 100, ProjectIniPath());
  if (family.empty()) {
    family = ProjectStatus(STATUS_FAMILY);
  }
  return family;
}

void SelectSimulationPart(SimulationDialogHost& host) {
  host.ShowPartSelection();
  ProjectStatus(STATUS_PART, IniDesignPart());
  if (Blank(ProjectStatus(STATUS_PART))) {
    ShowBox("You must select a Part to run Simulation", Icon::Information,
            Buttons::Ok, "Simulation");
  }
}

bool EnsurePartSelected(SimulationDialogHost& host) {
  if (!Blank(ProjectStatus(STATUS_PART))) {
    return true;
  }
  host.ShowPartSelection();
  ProjectStatus(STATUS_PART, IniDesignPart());
  if (Blank(ProjectStatus(STATUS_PART))) {
    ShowBox("You must select a Part to run Simulation", Icon::Information,
            Buttons::Ok, "Simulation");
    return false;
  }
  return true;
}

} // namespace kelt
