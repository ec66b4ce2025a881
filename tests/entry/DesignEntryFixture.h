// A project on disk for the design-entry tests: schematics in SCH, VHDL and
// ABEL sources, KELT.INI, SKETCHER.INI, ZPF.PRO and the vendor part list, with
// the status table pointing at it and fakes for the user and the launcher.
#pragma once

#include "core/Environment.h"
#include "entry/DENT01M.h"
#include "project/PartTable.h"
#include "project/ProfileFile.h"
#include "project/ProjectStatus.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace kelt::test {

// Gives each test its own project on disk, then points the process-wide state (installation, path
// list, status table) at it. The files must exist before DesignEntryDefaults and any dialog run,
// since those tests work on what is on disk. TearDown puts the shared state back, because it
// outlives the fixture object. A derived class that overrides SetUp or TearDown has to call these
// versions too.
class DesignEntryFixture : public testing::Test {
protected:
  void SetUp() override {
    project = dir.MakeDir("Proj");
    dir.Write("Proj/SCH/top.1", "sheet");
    dir.Write("Proj/SCH/alu.1", "sheet");
    dir.Write("Proj/SCH/alu.2", "sheet");
    dir.Write("Proj/cpu.VHD", "entity");
    dir.Write("Proj/ctl.abl", "module");
    dir.Write("Proj/KELT.INI", "[settings]\r\nfamily_type=\r\n"
                               "design_type=SCHEMATIC\r\ndesign_name=\r\n"
                               "design_part=\r\n");
    dir.Write("Proj/SKETCHER.INI", "DIR [p] " + project +
                                       "\r\nDIR [rm] /kdev/unified/qf1400 "
                                       "(qf1400)\r\n");
    dir.Write("Proj/ZPF.PRO",
              "Family QF1400\r\nPart 1410EPG156\r\nSpeed -3\r\n");
    dir.Write("kdev/DATA/partlist.kdv", "part1400 1410EPG156 1410E.dev\r\n");
    InstallationDirectories install;
    install.partList = dir / "kdev/DATA";
    SetInstallation(install);
    SetPathList("");

    ProjectStatus(STATUS_PROJECT, project);
    ProjectStatus(STATUS_FAMILY, "QF1400");
    ProjectStatus(STATUS_DESIGN_TYPE, DESIGN_TYPE_SCHEMATIC);
    ProjectStatus(STATUS_DESIGN_NAME, STATUS_RESET);
    DesignEntryDefaults();
  }

  void TearDown() override {
    // Walks the status keys by number, both ends included, so a key added outside this range would
    // carry its value into the next test.
    for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
      ProjectStatus(key, STATUS_RESET);
    SetInstallation({});
    SetPathList("");
    SetImplementationPartHook({});
    PartTable().clear();
  }

  // Reads the file again on each call, so a test sees what was really written, not what the status
  // table holds.
  std::string Ini(const char* key) const {
    return ReadProfileValue(dir / "Proj/KELT.INI", "settings", key).value;
  }

  TempDir dir;
  RecordingUserPort user;
  JournalingLauncher launcher;
  std::string project;
};

} // namespace kelt::test
