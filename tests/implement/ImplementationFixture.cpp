// The implementation test project.
#include "ImplementationFixture.h"

#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"
#include "project/ProjectStatus.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace kelt::test {

ImplementationProject::ImplementationProject(const DeviceChoice& device,
                                             const std::string& designName,
                                             const std::string& iniText) {
  m_project = dir.MakeDir("proj");
  if (!iniText.empty())
    dir.Write("proj/KELT.INI", iniText);
  // Walks the status keys as consecutive numbers. Clearing them first keeps values from an earlier
  // test out of this one.
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
    ProjectStatus(key, STATUS_RESET);
  ProjectStatus(STATUS_PROJECT, m_project);
  ProjectStatus(STATUS_DESIGN_NAME, designName);
  // An empty member is skipped, so its key stays reset; a test can use that to leave the device
  // unset.
  for (const auto& [key, value] : {std::pair{STATUS_FAMILY, device.family},
                                   std::pair{STATUS_DEVICE, device.device},
                                   std::pair{STATUS_PACKAGE, device.package},
                                   std::pair{STATUS_SPEED, device.speed}}) {
    if (!value.empty())
      ProjectStatus(key, value);
  }
  // Last, because StartEPLDOptions reads the signature from the KELT.INI of the project set above.
  InitImplementationOptions();
  StartEPLDOptions();
}

// The status table outlives the fixture, so the same keys are cleared again for whatever test
// follows.
ImplementationProject::~ImplementationProject() {
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
    ProjectStatus(key, STATUS_RESET);
}

std::string ImplementationProject::Write(const std::string& name,
                                         const std::string& bytes) const {
  return dir.Write("proj/" + name, bytes);
}

std::string ImplementationProject::Read(const std::string& name) const {
  return dir.Read("proj/" + name);
}

bool ImplementationProject::Has(const std::string& name) const {
  return std::filesystem::exists(m_project + "/" + name);
}

std::string ImplementationProject::Listing() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(m_project))
    names.push_back(entry.path().filename().string());
  // A directory iterator gives no fixed order, so the names are sorted to make the text
  // comparable.
  std::sort(names.begin(), names.end());
  // Every name is followed by a blank, the last one too: two files give "KELT.INI epfit.opt ", an
  // empty directory gives "".
  std::string out;
  for (const std::string& name : names)
    out += name + " ";
  return out;
}

} // namespace kelt::test
