// The functional run of the simulation dialog's OK: which tool runs how,
// what is recorded in FUNCSIM, and whether and with which keys the
// simulator is prepared.
#include "SimulationFixture.h"

#include "project/ProjectStatus.h"
#include "simulate/FSIM01M.h"
#include "simulate/SimulationOptions.h"
#include "simulate/SimulatorScript.h"
#include "tests/support/Environment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt {
namespace {

using test::SimulationProject;
using Lines = std::vector<std::string>;

// Drives the OK of the simulation dialog on its plain state, without a window. Apart from the
// cancel test, the tests make a SimulationProject whose design type, family and part decide which
// tool runs, and pass through RunOk, which sets up the state, lets the test alter it and runs it.
// They then check the commands the launcher recorded, the FUNCSIM entry, the ready flag and the
// keys prepared for the simulator. Flag, keys and options are process-wide, so they are read
// through free functions and not from the returned state.
constexpr const char* kQf1400Reset =
    "H GSR {ENTER} sim 100ns {ENTER} L GSR{ENTER}";

// The state is returned with the outcome because set-up and run change it: tests read the reset
// box and the verdict from it.
struct Ok {
  DialogOutcome outcome;
  SimulationDialogState state;
};

// The adjustment comes after SetupSimulationDialog, so it overrides the defaults chosen there as a
// user's click would, and before the run reads the values.
Ok RunOk(test::PlayedPartSelection& host,
         const std::function<void(SimulationDialogState&)>& adjust = {}) {
  SimulationDialogState state = NewSimulationDialog(false);
  SetupSimulationDialog(state);
  if (adjust) {
    adjust(state);
  }
  const DialogOutcome outcome = RunSimulationSetup(state, host);
  return {outcome, state};
}

TEST(FunctionalRun, SchematicNetlistedBySnl) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  SimulationProject::SetToolOutput("snl", "snl 4.1\r\n  0 error(s)\r\n");
  // A passing log from an earlier run; reading the file back below proves that this run replaced
  // it.
  project.dir.Write("proj/snl.log", "old log 0 error(s)\r\n");
  test::PlayedPartSelection host;

  const Ok ok = RunOk(host);

  EXPECT_EQ(ok.outcome, DialogOutcome::Close);
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"./exebat.bat", "notepad snl.log"}));
  EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Maximized);
  // The launcher sees the batch file, not snl, which the shell starts from it. The journal written
  // by the tool script is what shows snl's own argument.
  EXPECT_EQ(project.ToolJournal(),
            (Lines{"snl:", "cpu.1", "notepad:", "snl.log"}));
  EXPECT_EQ(project.dir.Read("proj/snl.log"), "snl 4.1\r\n  0 error(s)\r\n");
  // The scripted snl creates plderfil.err, so its absence shows that the run removed it, as it did
  // the batch file.
  EXPECT_FALSE(std::filesystem::exists(project.dir / "proj/plderfil.err"));
  EXPECT_FALSE(std::filesystem::exists(project.dir / "proj/exebat.bat"));
  EXPECT_EQ(project.Ini("FUNCSIM"), "SNL:cpu");
  EXPECT_TRUE(SimulationReady());
  EXPECT_EQ(SimulatorProgram(), "simora ");
  // The design cpu.1 is named without its extension, and the QF1400 reset keys follow because the
  // reset box was left as set up.
  EXPECT_EQ(SimulatorKeyScript(),
            std::string("{ENTER} simu cpu {ENTER}") + kQf1400Reset);
  EXPECT_EQ(host.shown, 0);
  EXPECT_TRUE(project.user.boxes.empty());
  EXPECT_FALSE(project.user.busy);
}

TEST(FunctionalRun, SnlErrorsShowTheLogAndStopTheSimulator) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  // Ten errors are chosen because this text also contains "0 error(s)": a plain search for those
  // words would take the failed log for a good one.
  SimulationProject::SetToolOutput("snl", "snl 4.1\r\n 10 error(s)\r\n");
  // A marker script: finding it unchanged at the end shows that a failed run prepares no new keys.
  SetSimulatorLaunch("simora ", "earlier script");
  test::PlayedPartSelection host;

  const Ok ok =
      RunOk(host, [](SimulationDialogState& s) { s.cbxExecute.value = 0; });

  EXPECT_EQ(ok.outcome, DialogOutcome::Close);
  EXPECT_FALSE(SimulationReady());
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"./exebat.bat", "notepad snl.log"}));
  // The entry names the netlister and the design it ran on; it is written even though the log
  // reports errors.
  EXPECT_EQ(project.Ini("FUNCSIM"), "SNL:cpu");
  EXPECT_EQ(SimulatorKeyScript(), "earlier script");
  // The options are remembered even though the run failed.
  EXPECT_EQ(SimulationOptions().functional.resetFlag, 0);
}

TEST(FunctionalRun, NetlisterClearedRunsNothingAndStillStartsTheSimulator) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1520", "");
  test::PlayedPartSelection host;
  const Ok ok =
      RunOk(host, [](SimulationDialogState& s) { s.Mh3dExeNet.value = 0; });
  EXPECT_EQ(ok.outcome, DialogOutcome::Close);
  EXPECT_TRUE(project.launcher.started.empty());
  EXPECT_TRUE(SimulationReady());
  // With no netlister run there is nothing to record, so the entry stays empty while the simulator
  // is still prepared.
  EXPECT_EQ(project.Ini("FUNCSIM"), "");
  // No reset keys follow for QF1520, although the test leaves the reset box as set up.
  EXPECT_EQ(SimulatorKeyScript(), "{ENTER} simu cpu {ENTER}");
}

TEST(FunctionalRun, VhdlCompiledInANormalWindow) {
  SimulationProject project("cpu.vhd", "VHDL", "QF1400", "");
  test::PlayedPartSelection host;
  const Ok ok = RunOk(host);
  // vhdl is started directly, without a batch file, so the launcher plays it in-process.
  EXPECT_EQ(project.launcher.Texts(), (Lines{"vhdl -v cpu.vhd"}));
  EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Normal);
  EXPECT_TRUE(SimulationReady());
  EXPECT_EQ(project.Ini("FUNCSIM"), "");
  // The reset box is cleared for a VHDL design in functional mode.
  EXPECT_EQ(ok.state.cbxExecute.value, 0);
  EXPECT_EQ(SimulatorKeyScript(), "{ENTER} simu cpu {ENTER}");
}

// The dialog does not judge the compile: the simulator still starts, as
// before, but the step's verdict holds the compile's failure.
TEST(FunctionalRun, FailedVhdlCompileStillPreparesTheSimulatorButFailsTheStep) {
  SimulationProject project("cpu.vhd", "VHDL", "QF1400", "");
  // Start still succeeds; the status 1 comes from WaitForExit. This is a compiler that ran and
  // failed, not one that could not be started.
  project.launcher.exit = ToolResult::ExitedWith(1);
  test::PlayedPartSelection host;
  const Ok ok = RunOk(host);
  EXPECT_EQ(ok.outcome, DialogOutcome::Close);
  EXPECT_TRUE(SimulationReady());
  EXPECT_EQ(SimulatorKeyScript(), "{ENTER} simu cpu {ENTER}");
  EXPECT_EQ(ok.state.verdict.Reason(), "vhdl ended with exit status 1");
  EXPECT_TRUE(project.user.boxes.empty());

  // The same project again with a clean exit: RunOk makes a new state, so the first run's failure
  // must not reach the second verdict.
  project.launcher.exit = ToolResult::ExitedWith(0);
  EXPECT_FALSE(RunOk(host).state.verdict.Failed());
}

TEST(FunctionalRun, Qf1700ThroughSimprepBatch) {
  // The part is in lower case with a trailing blank, and the fixture puts it in KELT.INI but not
  // in the status table. The command line and STATUS_PART must both end up with QF1700P44.
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1700", "qf1700p44 ");
  project.dir.Write("proj/simprep.out", "stale report\r\n");
  kelt::test::SetEnvironment("SIMPREP_OUTPUT", "simprep report\r\n");
  test::PlayedPartSelection host;

  const Ok ok = RunOk(host);

  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"./exebat.bat", "notepad simprep.out"}));
  // Here simprep is called from the batch file, so the script on PATH plays it and journals one
  // argument per line.
  EXPECT_EQ(project.ToolJournal(),
            (Lines{"simprep:", "-f", "vef6", "-p", "QF1700P44", "cpu.1",
                   "notepad:", "simprep.out"}));
  EXPECT_EQ(project.dir.Read("proj/simprep.out"), "simprep report\r\n");
  EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1700P44");
  EXPECT_FALSE(std::filesystem::exists(project.dir / "proj/plderfil.err"));
  EXPECT_TRUE(SimulationReady()); // the report is shown, not judged
  EXPECT_EQ(project.Ini("FUNCSIM"), "");
  // QF1700 is reset by pulsing PRLD where QF1400 uses GSR; the rest of the key sequence has the
  // same shape.
  EXPECT_EQ(
      SimulatorKeyScript(),
      "{ENTER} simu cpu {ENTER}H PRLD {ENTER} sim 100ns {ENTER} L PRLD{ENTER}");
  kelt::test::UnsetEnvironment("SIMPREP_OUTPUT");
}

TEST(FunctionalRun, ModulesThroughSimprepWithTheSPrefix) {
  SimulationProject project("counter8.1", "SCHEMATIC", "QF1400",
                            "QF1400P100-4");
  // Set by hand because the fixture writes the part to KELT.INI alone and leaves STATUS_PART
  // reset.
  ProjectStatus(STATUS_PART, "QF1400P100-4");
  kelt::test::SetEnvironment("SIMPREP_OUTPUT",
                             "simprep 2.0\r\n 0 error(s)\r\n");
  test::PlayedPartSelection host;

  const Ok ok =
      RunOk(host, [](SimulationDialogState& s) { s.cbxDesign.value = 1; });

  // Unlike the QF1700 run, simprep is started directly here, so the in-process tool plays it and
  // writes simprep.out.
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"simprep -f VFF -r -p QF1400P100-4 counter8",
                   "notepad simprep.out"}));
  EXPECT_EQ(project.launcher.started[0].style, WindowStyle::Maximized);
  EXPECT_EQ(project.Ini("FUNCSIM"), "TNL:counter8");
  EXPECT_TRUE(SimulationReady());
  // The S and counter8 make nine characters, and the script holds the first eight: Scounter.
  EXPECT_EQ(SimulatorKeyScript(),
            std::string("{ENTER} simu Scounter {ENTER}") + kQf1400Reset);
  EXPECT_EQ(SimulationOptions().functional.modulesFlag, 1);
  kelt::test::UnsetEnvironment("SIMPREP_OUTPUT");
}

TEST(FunctionalRun, SimprepThatLeavesNoReportFails) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "QF1400P100-4");
  ProjectStatus(STATUS_PART, "QF1400P100-4");
  project.dir.Write("proj/simprep.out", " 0 error(s)\r\n"); // from an older run
  // Replaces the played simprep with one that does nothing, so the one report around is the older,
  // passing one.
  project.launcher.tools["simprep"] = [](const std::vector<std::string>&) {};
  test::PlayedPartSelection host;

  RunOk(host, [](SimulationDialogState& s) { s.cbxDesign.value = 1; });

  EXPECT_FALSE(SimulationReady());
  // The run deletes the older report instead of judging it; otherwise its "0 error(s)" would pass
  // for this run's result.
  EXPECT_FALSE(std::filesystem::exists(project.dir / "proj/simprep.out"));
}

TEST(FunctionalRun, PartTypeRequiredForModulesAndQf1700) {
  struct Row {
    const char* name;
    const char* family;
    bool modules;
  } rows[] = {{"Modules", "QF1400", true}, {"Qf1700", "QF1700", false}};
  // Every row gets its own project, so the box count and the list of started commands begin at
  // zero.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SimulationProject project("cpu.1", "SCHEMATIC", row.family, "");
    test::PlayedPartSelection host;
    const Ok ok = RunOk(host, [&](SimulationDialogState& s) {
      s.cbxDesign.value = row.modules ? 1 : 0;
    });
    EXPECT_EQ(ok.outcome, DialogOutcome::StayOpen);
    EXPECT_TRUE(project.launcher.started.empty());
    // An assertion rather than an expectation, because the checks after it index the first box.
    ASSERT_EQ(project.user.boxes.size(), 1u);
    EXPECT_EQ(project.user.boxes[0].title, "Select Part");
    EXPECT_EQ(project.user.boxes[0].icon, Icon::Stop);
    EXPECT_EQ(
        project.user.boxes[0].text,
        "You must specify a parttype to create functional simulation data for "
        "EPLD designs, and FPGA designs that contain KMODS, RAM, ROM, ABELIX "
        "modules, or other non-schematic-based components. Use the Select Part "
        "button to specify the current design's parttype.");
    EXPECT_FALSE(SimulationReady());
  }
}

TEST(FunctionalRun, Qf1810AlwaysNetlistsWithSnl) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1810", "");
  SimulationProject::SetToolOutput("snl", " 0 error(s)\r\n");
  test::PlayedPartSelection host;
  // The hidden netlister box cannot switch the netlister off.
  const Ok ok =
      RunOk(host, [](SimulationDialogState& s) { s.Mh3dExeNet.value = 0; });
  // The same adjustment on a QF1520 design starts nothing; here snl runs in spite of it.
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"./exebat.bat", "notepad snl.log"}));
  EXPECT_EQ(project.Ini("FUNCSIM"), "SNL:cpu");
  EXPECT_TRUE(SimulationReady());
}

TEST(FunctionalRun, EmptyCommandFileOpensBrowseAndStaysOpenWhenNoneChosen) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  test::PlayedPartSelection host;
  // The command file is switched on while its name stays empty, and the test supplies no choice
  // for the browse window.
  const Ok ok = RunOk(host, [](SimulationDialogState& s) {
    s.cbxCmdFile.value = 1;
    ToggleCommandFile(s);
  });
  EXPECT_EQ(ok.outcome, DialogOutcome::StayOpen);
  // The name is asked for before a tool is started, so giving up the choice leaves no half-done
  // run behind.
  EXPECT_TRUE(project.launcher.started.empty());
}

TEST(FunctionalRun, CommandFileTypedIntoTheScript) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1520", "");
  test::PlayedPartSelection host;
  RunOk(host, [](SimulationDialogState& s) {
    s.Mh3dExeNet.value = 0;
    s.cbxCmdFile.value = 1;
    ToggleCommandFile(s);
    s.txtCmdFile.text = "RUN.CMD";
  });
  // The command file's name is typed after the line that loads the design, and its own {ENTER}
  // runs it.
  EXPECT_EQ(SimulatorKeyScript(), "{ENTER} simu cpu {ENTER}RUN.CMD {ENTER}");
  EXPECT_EQ(SimulationOptions().functional.commandFile, "RUN.CMD");
}

TEST(FunctionalRun, CancelIsNotReady) {
  // Set to true first, so that the false below can only come from the cancel.
  SetSimulationReady(true);
  EXPECT_EQ(CancelSimulationDialog(), DialogOutcome::Close);
  EXPECT_FALSE(SimulationReady());
}

} // namespace
} // namespace kelt
