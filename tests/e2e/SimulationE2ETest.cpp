// The Functional Simulation button end to end: the real launcher, the real
// simulation dialog and the stand-in tools under a private Xvfb. OK runs snl
// through exebat.bat into snl.log, shows the log in Notepad, records FUNCSIM
// and starts Simora, which receives the load script as real keystrokes.
#include "core/FlowHooks.h"
#include "core/Launcher.h"
#include "core/UserPort.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectIni.h"
#include "project/ProjectStatus.h"
#include "simulate/InstallSimulation.h"
#include "simulate/SimulationOptions.h"
#include "simulate/SimulatorScript.h"
#include "tests/support/ClickWhenShown.h"
#include "tests/support/Environment.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/WaitingUserPort.h"
#include "tests/support/XvfbServer.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace kelt {
namespace {

using test::RunsOf;
using test::StandinRun;

struct DesignCase {
  const char* name;
  std::string design;
};

void PrintTo(const DesignCase& c, std::ostream* os) {
  *os << c.name;
}

class FunctionalSimulationE2E
    : public test::InProcessE2E,
      public ::testing::WithParamInterface<DesignCase> {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    project = EnterDirectory("project dir");
  }

  std::string project;
};

TEST_P(FunctionalSimulationE2E, SnlThenSimoraWithTheLoadScript) {
  const std::string design = GetParam().design;
  dir.Write("project dir/KELT.INI",
            "[settings]\r\ndesign_type=SCHEMATIC\r\n"
            "design_name=" +
                design +
                "\r\n"
                "design_part=\r\nfamily_type=QF1520\r\n");
  ProjectStatus(STATUS_PROJECT, project);
  ProjectStatus(STATUS_DESIGN_NAME, design);
  ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
  InitSimulationOptions();
  InstallSimulation();
  // The stand-in journals each key in the notation, so characters the
  // notation reads as keys come back in braces, as they were sent.
  const std::string script = "{ENTER} simu " +
                             LiteralKeys(design.substr(0, design.find('.'))) +
                             " {ENTER}";
  standins->Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
  standins->Set("simora", "CLOSE_AFTER_SECONDS", "20");

  // OK of the simulation dialog once it is on the screen.
  test::ClickWhenShown clicker("FSIM01F", "cmdOK");
  RunFlowHook(FlowAction::FunctionalSimulation);
  EXPECT_EQ(clicker.title, "Functional Simulation");

  ASSERT_TRUE(standins->WaitFor([&](const std::vector<StandinRun>& runs) {
    const auto simora = RunsOf(runs, "simora");
    return !simora.empty() && simora[0].KeyText() == script;
  })) << "Simora did not receive "
      << script;
  const std::vector<StandinRun> runs = standins->Runs();
  const auto snl = RunsOf(runs, "snl");
  ASSERT_EQ(snl.size(), 1u);
  EXPECT_EQ(snl[0].args, (std::vector<std::string>{design}));
  EXPECT_EQ(snl[0].cwd, project);
  const auto notepad = RunsOf(runs, "notepad");
  ASSERT_EQ(notepad.size(), 1u);
  EXPECT_EQ(notepad[0].args, (std::vector<std::string>{"snl.log"}));
  EXPECT_LT(snl[0].endNs, notepad[0].startNs);
  EXPECT_LT(notepad[0].endNs, RunsOf(runs, "simora")[0].startNs);
  EXPECT_EQ(RunsOf(runs, "simora")[0].args, std::vector<std::string>{});

  EXPECT_NE(dir.Read("project dir/snl.log").find("0 error(s)"),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir / "project dir/exebat.bat"));
  EXPECT_EQ(ReadIni(kSettingsSection, "FUNCSIM", "", 100, ProjectIniPath()),
            "SNL:" + design.substr(0, design.size() - 2));
  EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
  // Nothing but the tools above ran: a name cannot start a command.
  for (const StandinRun& run : runs) {
    EXPECT_TRUE(run.tool == "snl" || run.tool == "notepad" ||
                run.tool == "simora")
        << run.tool;
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(project),
                          std::filesystem::directory_iterator()),
            2); // KELT.INI and snl.log
  standins->KillRunning();
}

// The netlister installed under another spelling than the command's ("snl"):
// the batch file runs the file the launcher finds, as a direct start would.
TEST_F(FunctionalSimulationE2E, BatchRunsAToolInstalledInAnotherSpelling) {
  const std::string bin = dir.MakeDir("other bin");
  const std::string standin = test::StandinBinDir() + "/kelt-standin";
  for (const char* name : {"SNL.EXE", "notepad", "simora"})
    std::filesystem::create_symlink(standin, bin + "/" + name);
  // Restored by the stand-in environment.
  kelt::test::SetEnvironment("PATH", (bin + ":/usr/bin:/bin").c_str());
  dir.Write("project dir/KELT.INI",
            "[settings]\r\ndesign_type=SCHEMATIC\r\n"
            "design_name=cpu.1\r\nfamily_type=QF1520\r\n");
  ProjectStatus(STATUS_PROJECT, project);
  ProjectStatus(STATUS_DESIGN_NAME, "cpu.1");
  ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
  InitSimulationOptions();
  InstallSimulation();
  standins->Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
  standins->Set("simora", "CLOSE_AFTER_SECONDS", "20");

  // OK of the simulation dialog once it is on the screen.
  test::ClickWhenShown clicker("FSIM01F", "cmdOK");
  RunFlowHook(FlowAction::FunctionalSimulation);

  ASSERT_TRUE(standins->WaitFor(test::ToolReady("simora"))) << "no Simora";
  const auto snl = RunsOf(standins->Runs(), "SNL.EXE");
  ASSERT_EQ(snl.size(), 1u);
  EXPECT_EQ(snl[0].args, std::vector<std::string>{"cpu.1"});
  EXPECT_NE(dir.Read("project dir/snl.log").find("0 error(s)"),
            std::string::npos);
  EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
  standins->KillRunning();
}

INSTANTIATE_TEST_SUITE_P(
    Designs, FunctionalSimulationE2E,
    ::testing::Values(DesignCase{"PlainName", "cpu.1"},
                      DesignCase{"ShellCharacters",
                                 "my cpu;touch x$(touch y)'z.1"}),
    [](const ::testing::TestParamInfo<DesignCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

} // namespace
} // namespace kelt
