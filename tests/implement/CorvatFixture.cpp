// The implementation dialog's test project.
#include "CorvatFixture.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "entry/DeviceData.h"
#include "implement/CORK01M.h"
#include "implement/QRVW01M.h"
#include "implement/QRVW02M.h"
#include "project/PartTable.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"
#include "synth/SynthesisOptions.h"

namespace kelt::test {

// The status table, part table, installation, option records and speed grade source are set
// through free functions and shared by the whole process, so one instance at a time should live,
// and it must exist before any dialog is built.
CorvatProject::CorvatProject(const std::string& family,
                             const std::string& designName,
                             const std::string& designType) {
  // Relies on the status keys from STATUS_DESIGN_NAME to STATUS_PART being consecutive integers.
  // The reset comes before the values set below, which it could otherwise wipe.
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
    ProjectStatus(key, STATUS_RESET);
  PartTable().clear();
  InstallationDirectories dirs;
  dirs.deviceTable = dir.MakeDir("sdir");
  dirs.kdevLibrary = dir.MakeDir("kdev/unified");
  dirs.partList = dir.MakeDir("kdev/DATA");
  dirs.vendorData = dirs.partList;
  SetInstallation(dirs);
  dir.Write("kdev/DATA/partlist.kdv", kTestPartList);
  dir.Write("sdir/devfam.dat", kTestDevfam);

  m_project = dir.MakeDir("project");
  // design_part starts empty, so IniDesignPart() returns "" until something under test writes it.
  Write("KELT.INI", "[settings]\r\ndesign_type=" + designType +
                        "\r\ndesign_name=" + designName +
                        "\r\nepld_signature=\r\ndesign_part=\r\nfamily_type=" +
                        family + "\r\n");
  // These device lines are fixed: a QF1700 project also gets a ZPF.PRO that names QF1400.
  Write("ZPF.PRO", "Family QF1400\r\nPart Q1408PQ160\r\nSpeed -5\r\n");
  ProjectStatus(STATUS_PROJECT, m_project);
  ProjectStatus(STATUS_FAMILY, family);
  ProjectStatus(STATUS_DESIGN_NAME, designName);
  ProjectStatus(STATUS_DESIGN_TYPE, designType);

  // Runs once the status table holds this project's family and design.
  InitImplementationDialog();
  InitImplementationOptions();
  StartEPLDOptions();
  InitSynthesisOptions();
  InitSynthesisAdvancedOptions();
  InstallDeviceDataLoader();
}

// Empties the shared tables so the next test starts without this project's device data. The
// members, dir among them, are destroyed only after this body has run.
CorvatProject::~CorvatProject() {
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
    ProjectStatus(key, STATUS_RESET);
  SetInstallation({});
  PartTable().clear();
  SetSpeedGradeSource({});
}

std::string CorvatProject::Write(const std::string& name,
                                 const std::string& bytes) const {
  return dir.Write("project/" + name, bytes);
}

std::string CorvatProject::Read(const std::string& name) const {
  return dir.Read("project/" + name);
}

bool CorvatProject::Has(const std::string& name) const {
  return Exist(dir / ("project/" + name));
}

// Reads the file again on each call, so it sees what a run has just written.
std::string CorvatProject::IniDesignPart() const {
  return ReadIni(kSettingsSection, "design_part", "", 100,
                 dir / "project/KELT.INI");
}

std::vector<std::string> CorvatProject::Started() const {
  std::vector<std::string> lines;
  for (const LaunchRecord& start : launcher.starts)
    lines.push_back(start.text);
  return lines;
}

std::vector<std::string> CorvatProject::BoxTexts() const {
  std::vector<std::string> texts;
  for (const RecordedBox& box : user.boxes)
    texts.push_back(box.text);
  return texts;
}

} // namespace kelt::test
