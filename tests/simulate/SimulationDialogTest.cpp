// Layout, remembered options and the command-file row of the simulation
// dialog, on its plain state.
#include "SimulationFixture.h"

#include "core/Help.h"
#include "project/BRSL01M.h"
#include "project/ProjectStatus.h"
#include "simulate/FSIM01M.h"
#include "simulate/SimulationOptions.h"

#include <gtest/gtest.h>

namespace kelt {
namespace {

using test::SimulationProject;

// Checks the dialog's plain state without opening a window. The layout cases run setup for
// combinations of mode, design type and family and compare positions, visibility and box values.
// The other tests cover the options that each mode remembers and the row for the command file.
// Tests that call SetupSimulationDialog build a SimulationProject first, since setup takes type
// and family from that project and the constructor resets the remembered options.
struct LayoutCase {
  const char* name;
  bool timing;
  const char* type;
  const char* family;
  // expectations
  bool modulesVisible;
  // Also decides the expected value of the modules box: the remembered 1 survives where the box is
  // enabled and becomes 0 where it is disabled.
  bool modulesEnabled;
  // The remembered flag is set to 0 before setup, so a 1 here means that the layout ticked the box
  // itself.
  int resetValue;
  bool resetEnabled;
  // Covers visibility alone. The netlister box keeps the value 1 even when it is hidden.
  bool netlisterVisible;
  // Shared by the OK, Cancel and Help buttons, which move together. The Select Part button stays
  // at 2040 in all cases.
  int okTop;
  int height;
};

// GoogleTest finds this overload by its argument type and prints the case's name on failure.
// Without it the struct would be shown as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) {
  *os << c.name;
}

class DialogLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(DialogLayout, FollowsModeTypeAndFamily) {
  const LayoutCase& c = GetParam();
  SimulationProject project("cpu.1", c.type, c.family, "");
  // Remembered flags the layout must override or keep.
  SimulationOptions().For(c.timing).modulesFlag = 1;
  // Zero is the opposite of what most cases expect, so the reset value cannot pass by being merely
  // remembered.
  SimulationOptions().For(c.timing).resetFlag = 0;
  SimulationDialogState s = NewSimulationDialog(c.timing);
  SetupSimulationDialog(s);

  EXPECT_EQ(s.caption,
            c.timing ? "Timing Simulation" : "Functional Simulation");
  const int help =
      c.timing ? HELP_TIMING_SIMULATION : HELP_FUNCTIONAL_SIMULATION;
  EXPECT_EQ(s.helpContext, help);
  // Setup must set the help context in three places: the dialog, the current context and the one
  // used by the browse dialog.
  EXPECT_EQ(CurrentHelpContext(), help);
  EXPECT_EQ(BrowseHelpContext(), help);
  EXPECT_EQ(s.cbxDesign.visible, c.modulesVisible);
  EXPECT_EQ(s.cbxDesign.enabled, c.modulesEnabled);
  EXPECT_EQ(s.cbxDesign.value, c.modulesEnabled ? 1 : 0);
  EXPECT_EQ(s.cbxExecute.value, c.resetValue);
  EXPECT_EQ(s.cbxExecute.enabled, c.resetEnabled);
  EXPECT_EQ(s.Mh3dExeNet.visible, c.netlisterVisible);
  EXPECT_EQ(s.Mh3dExeNet.value, 1);
  EXPECT_EQ(s.cmdOK.top, c.okTop);
  EXPECT_EQ(s.cmdCancel.top, c.okTop);
  EXPECT_EQ(s.cmdHelp.top, c.okTop);
  EXPECT_EQ(s.CmdSelectPart.top, 2040);
  EXPECT_EQ(s.CmdSelectPart.enabled, !c.timing);
  EXPECT_EQ(s.height, c.height);
  EXPECT_EQ(s.width, 6048);
  EXPECT_EQ(s.cbxCmdFile.top, 180);
  // In timing mode the text field and its Browse button sit 60 units above the check box, while in
  // functional mode all three share 180.
  EXPECT_EQ(s.txtCmdFile.top, c.timing ? 120 : 180);
  EXPECT_EQ(s.cmdCmdBrowse.top, c.timing ? 120 : 180);
  EXPECT_EQ(s.cbxExecute.top, c.timing ? 750 : 1080);
  EXPECT_EQ(s.Mh3dExeNet.top, c.timing ? 1350 : 1560);
  // The command file box starts unticked after the options are reset, so the field and button
  // beside it are disabled.
  EXPECT_FALSE(s.txtCmdFile.enabled);
  EXPECT_FALSE(s.cmdCmdBrowse.enabled);
}

// VHDL loses the reset box in functional mode but keeps it in timing mode. The lower-case families
// must give the same layout as upper case, and QF1810 hides the netlister box and gets the shorter
// dialog in both modes.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DialogLayout,
    ::testing::Values(
        LayoutCase{"FunctionalSchematic", false, "SCHEMATIC", "QF1400", true,
                   true, 1, true, true, 2040, 2676},
        LayoutCase{"FunctionalVhdlNoReset", false, "VHDL", "QF1400", true, true,
                   0, false, true, 2040, 2676},
        LayoutCase{"TimingVhdlReset", true, "VHDL", "QF1400", false, true, 1,
                   true, true, 2040, 2676},
        LayoutCase{"FunctionalQf1700", false, "SCHEMATIC", "QF1700", true,
                   false, 1, true, true, 2040, 2676},
        LayoutCase{"FunctionalLowerQf1700", false, "SCHEMATIC", "qf1700", true,
                   false, 1, true, true, 2040, 2676},
        LayoutCase{"FunctionalQf1810Short", false, "SCHEMATIC", "QF1810", true,
                   false, 1, true, false, 1550, 2500},
        LayoutCase{"TimingLowerQf1810Short", true, "ABEL", "qf1810", false,
                   false, 1, true, false, 1550, 2500}),
    [](const ::testing::TestParamInfo<LayoutCase>& testInfo) {
      // GoogleTest builds the test's name from this string, so case names must be unique and hold
      // only letters, digits and underscores.
      return std::string(testInfo.param.name);
    });

TEST(DialogLayout, FamilyFromStatusTableWhenIniHasNone) {
  // An empty family leaves family_type blank in KELT.INI and the status entry reset. The value set
  // next is then the one source of QF1810.
  SimulationProject project("cpu.1", "SCHEMATIC", "", "");
  ProjectStatus(STATUS_FAMILY, "QF1810");
  SimulationDialogState s = NewSimulationDialog(false);
  SetupSimulationDialog(s);
  EXPECT_FALSE(s.Mh3dExeNet.visible);
  EXPECT_EQ(s.height, 2500);
}

TEST(RememberedOptions, EachModeGetsBackWhatItsOkSaved) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  SimulationDialogState functional = NewSimulationDialog(false);
  SetupSimulationDialog(functional);
  functional.cbxCmdFile.value = 1;
  // Called while the box is ticked, before the name is entered, because toggling is what enables
  // the field.
  ToggleCommandFile(functional);
  functional.txtCmdFile.text = "RUN.CMD";
  functional.cbxDesign.value = 1;
  SaveSimulationOptions(functional);

  SimulationDialogState timing = NewSimulationDialog(true);
  SetupSimulationDialog(timing);
  // Timing mode must not see the command file that functional mode has just saved.
  EXPECT_EQ(timing.cbxCmdFile.value, 0);
  EXPECT_EQ(timing.txtCmdFile.text, "");
  timing.cbxExecute.value = 0;
  SaveSimulationOptions(timing);

  // A new state holds nothing of the first dialog, so the values below must come from the
  // remembered options.
  SimulationDialogState again = NewSimulationDialog(false);
  SetupSimulationDialog(again);
  EXPECT_EQ(again.cbxCmdFile.value, 1);
  EXPECT_TRUE(again.txtCmdFile.enabled);
  EXPECT_TRUE(again.cmdCmdBrowse.enabled);
  EXPECT_EQ(again.txtCmdFile.text, "RUN.CMD");
  EXPECT_EQ(again.cbxDesign.value, 1);

  // The remembered reset flag of timing mode is overridden by the design type.
  SimulationDialogState timingAgain = NewSimulationDialog(true);
  SetupSimulationDialog(timingAgain);
  // Setup ticks the box without writing back to the options, so the saved 0 and the shown 1 stand
  // side by side.
  EXPECT_EQ(SimulationOptions().timing.resetFlag, 0);
  EXPECT_EQ(timingAgain.cbxExecute.value, 1);
}

TEST(CommandFileRow, ToggleEnablesAndClears) {
  SimulationDialogState s = DesignTimeSimulationDialog();
  s.cbxCmdFile.value = 1;
  ToggleCommandFile(s);
  EXPECT_TRUE(s.txtCmdFile.enabled);
  EXPECT_TRUE(s.cmdCmdBrowse.enabled);
  // Gives the field some text, so that unticking the box has something to clear.
  s.txtCmdFile.text = "RUN.CMD";
  s.cbxCmdFile.value = 0;
  ToggleCommandFile(s);
  EXPECT_EQ(s.txtCmdFile.text, "");
  EXPECT_FALSE(s.txtCmdFile.enabled);
  EXPECT_FALSE(s.cmdCmdBrowse.enabled);
}

TEST(CommandFileRow, BrowsePutsTheChosenNameAndRestoresHelp) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  project.dir.Write("proj/RUN.CMD", "sim 1us\r\n");
  int helpSeen = 0;
  std::string caption;
  // Plays the user in place of the browse window: it loads the file list, picks the file and
  // presses OK.
  SetBrowseDialogRunner([&](BrowseDialog& dialog) {
    // Must be read while the dialog is open, because the help context is restored when browsing
    // ends.
    helpSeen = BrowseHelpContext();
    caption = dialog.caption;
    BRSL01FFormLoad(dialog);
    // The name is clicked in lower case, yet the field ends up with RUN.CMD as the file is spelled
    // on disk.
    BRSL01FfillFilesClick(dialog, "run.cmd");
    EXPECT_TRUE(BRSL01FcmdOK(dialog));
  });
  SimulationDialogState s = NewSimulationDialog(false);
  SetupSimulationDialog(s);
  BrowseCommandFile(s, true);
  // The runner holds references to local variables of this test, so it must be removed before they
  // go out of scope.
  SetBrowseDialogRunner({});
  EXPECT_EQ(helpSeen, HELP_COMMAND_FILES);
  EXPECT_EQ(caption, "Command Files");
  EXPECT_EQ(s.txtCmdFile.text, "RUN.CMD");
  EXPECT_EQ(s.helpContext, HELP_FUNCTIONAL_SIMULATION);
}

} // namespace
} // namespace kelt
