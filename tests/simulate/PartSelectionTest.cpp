// The part selection dialog's lists and what its OK stores.
#include "SimulationFixture.h"

#include "core/Environment.h"
#include "core/FileLayer.h"
#include "core/Launcher.h"
#include "entry/DeviceData.h"
#include "project/PartTable.h"
#include "project/ProjectStatus.h"
#include "simulate/FSIM02M.h"
#include "simulate/Waveform.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt {
namespace {

using test::SimulationProject;
using Lines = std::vector<std::string>;

// Checks how the part, package and speed lists are filled from the part table and what accepting a
// choice stores. SetUp installs a loader that fills the shared table with four known rows, or
// reports a DOS error when failLoad is set, and TearDown puts the device-data loader back. The
// tests load a PartSelectionState or fill its lists by hand, then follow the change handlers or
// AcceptPartSelection into the status table and KELT.INI. The last test is separate from the
// fixture and covers the waveform step.
class PartSelection : public ::testing::Test {
protected:
  void SetUp() override {
    // The loader captures this fixture and reads failLoad when it is called, so a test may set the
    // flag after SetUp. It must not outlive the fixture, which is why TearDown replaces it.
    SetPartTableLoader([this] {
      if (failLoad) {
        // The lambda returns nothing, so the DOS error is its way to tell the dialog that the load
        // failed.
        SetDosError(DOSERR_FILE_NOT_FOUND);
        return;
      }
      // QF1400 has P100 twice and -4 twice, and T144 comes in -4 alone. The lists must therefore
      // drop duplicates and narrow with each choice.
      PartTable() = {{"QF1400", "P100", "-4"},
                     {"QF1400", "P100", "-5"},
                     {"QF1400", "T144", "-4"},
                     {"QF1520", "P84", "-3"}};
    });
  }
  void TearDown() override { InstallDeviceDataLoader(); }
  bool failLoad = false;
};

TEST_F(PartSelection, LoadSelectsTheIniPartAndLeavesTheRestOpen) {
  // The INI part QF1520 differs from the family QF1400, which shows that the part decides the
  // selection.
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "QF1520");
  PartSelectionState s;
  ASSERT_TRUE(LoadPartSelection(s));
  EXPECT_EQ(s.cmbPart.items, (Lines{"QF1400", "QF1520"}));
  EXPECT_EQ(s.cmbPart.Text(), "QF1520");
  EXPECT_EQ(s.cmbPackage.items, (Lines{"P84"}));
  // Even a list with one package is left unselected, and without a package no speeds are offered.
  EXPECT_EQ(s.cmbPackage.selected, -1);
  EXPECT_TRUE(s.cmbSpeed.items.empty());
  EXPECT_TRUE(project.user.boxes.empty());

  s.cmbPart.selected = 0;
  PartSelectionPartChanged(s);
  EXPECT_EQ(s.cmbPackage.items, (Lines{"P100", "T144"}));
  EXPECT_EQ(s.cmbSpeed.items, (Lines{"-4", "-5"}));
  // Index 1 is T144. Its one row has speed -4, so -5 disappears from the speed list.
  s.cmbPackage.selected = 1;
  PartSelectionPackageChanged(s);
  EXPECT_EQ(s.cmbSpeed.items, (Lines{"-4"}));
}

TEST_F(PartSelection, LoadFailureSaysWhichFile) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  failLoad = true;
  PartSelectionState s;
  EXPECT_FALSE(LoadPartSelection(s));
  ASSERT_EQ(project.user.boxes.size(), 1u);
  EXPECT_EQ(project.user.boxes[0].text,
            "Problem loading Part/Package list using partlist.kdv");
  EXPECT_EQ(project.user.boxes[0].title, "Simulation");
  EXPECT_EQ(project.user.boxes[0].icon, Icon::Exclamation);
  // The busy state must also end on the failure path, or it would outlast the message.
  EXPECT_FALSE(project.user.busy);
}

// The device-data reader itself as the loader: a malformed line is no file
// error, so only the loader's own report can tell the dialog.
TEST_F(PartSelection, MalformedPartListFileSaysSo) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  project.dir.Write("DATA/partlist.kdv",
                    "part1400 X40PQ208 X40.dev\r\npart1400 X41PQ208 X41\r\n");
  const InstallationDirectories saved = Installation();
  InstallationDirectories dirs = saved;
  dirs.partList = project.dir / "DATA";
  SetInstallation(dirs);
  // Replaces the loader from SetUp with the real reader, which now finds the file written above
  // through the changed partList directory.
  InstallDeviceDataLoader();
  // The table is shared by the whole process, so rows left by an earlier test could otherwise hide
  // that nothing was loaded.
  PartTable().clear();
  PartSelectionState s;
  EXPECT_FALSE(LoadPartSelection(s));
  // Restored before the first ASSERT, because a failing ASSERT leaves the function at once and
  // later tests would keep the changed directories.
  SetInstallation(saved);
  ASSERT_EQ(project.user.boxes.size(), 1u);
  EXPECT_EQ(project.user.boxes[0].text,
            "Problem loading Part/Package list using partlist.kdv");
  EXPECT_TRUE(s.cmbPart.items.empty());
  EXPECT_FALSE(project.user.busy);
}

TEST_F(PartSelection, AcceptJoinsPiecesAndWritesTheIni) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  PartSelectionState s;
  s.cmbPart = {{"QF1400"}, 0};
  // The trailing blanks must be trimmed before joining: QF1400, P100 and -5 give QF1400P100-5.
  s.cmbPackage = {{"P100  "}, 0};
  s.cmbSpeed = {{"-5"}, 0};
  AcceptPartSelection(s);
  EXPECT_EQ(ProjectStatus(STATUS_DEVICE), "QF1400");
  EXPECT_EQ(ProjectStatus(STATUS_PACKAGE), "P100");
  EXPECT_EQ(ProjectStatus(STATUS_SPEED), "-5");
  EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1400P100-5");
  EXPECT_EQ(project.Ini("design_part"), "QF1400P100-5");

  // An empty list keeps the piece stored before.
  s.cmbSpeed = {};
  // The speed list is empty now, so the stored -5 is joined with the new package T144.
  s.cmbPackage = {{"T144"}, 0};
  AcceptPartSelection(s);
  EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1400T144-5");
}

TEST_F(PartSelection, NoIniNoWrite) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  // With the INI gone, accepting still updates the status table but must not create a new file.
  std::filesystem::remove(project.dir / "proj/KELT.INI");
  PartSelectionState s;
  s.cmbPart = {{"QF1520"}, 0};
  s.cmbPackage = {{"P84"}, 0};
  s.cmbSpeed = {{"-3"}, 0};
  AcceptPartSelection(s);
  EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1520P84-3");
  EXPECT_FALSE(Exist(project.dir / "proj/KELT.INI"));
  EXPECT_TRUE(project.user.boxes.empty());
}

TEST(Waveform, StartsWavelWithWopenUnlessItRuns) {
  struct Row {
    const char* name;
    bool running;
  } rows[] = {{"Starts", false}, {"RunningInstanceGetsNothing", true}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
    if (row.running) {
      // A running instance is played by a task and a window that share the id 77.
      project.launcher.tasks = {{77, "SKTCH450"}};
      project.launcher.windows = {{77, "Wavel"}};
    }
    InitWaveform();
    RunWaveformStep();
    // The step counts as ready in both cases. With a running instance neither a start nor any keys
    // are recorded.
    EXPECT_TRUE(WaveformReady());
    EXPECT_EQ(WaveformProgram(), "wavel ");
    EXPECT_EQ(WaveformKeyScript(), "WOPEN  {ENTER}");
    if (row.running) {
      EXPECT_TRUE(project.launcher.started.empty());
      EXPECT_TRUE(project.launcher.keys.empty());
    } else {
      EXPECT_EQ(project.launcher.Texts(), (Lines{"wavel "}));
      EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Normal);
      EXPECT_EQ(project.launcher.keys, (Lines{"WOPEN  {ENTER}"}));
    }
  }
}

} // namespace
} // namespace kelt
