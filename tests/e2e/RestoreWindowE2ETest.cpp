// The result cache asked from the window, in the real program under a
// private Xvfb: Tools, Implementation... and OK, or the chart's Functional
// or Timing Simulation button and OK, makes the step's data once; after its
// products are gone, the same step from the window again restores them
// from the local store without starting the data-making tool (the report
// or log is still shown, and the simulator still starts, on the restored
// data), and is up to date by content afterwards. With the cache off the
// window runs the tool for real.
#include "ProgramDriver.h"

#include "record/RunRecord.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kelt {
namespace {

using namespace test;

enum class WindowStep {
  Implementation,
  FunctionalSimulation,
  TimingSimulation
};

struct WindowRow {
  const char* name;
  WindowStep step;
  // Set for the second start of the window.
  std::vector<std::pair<std::string, std::string>> environment;
  const char* tool;                  // the step's data-making tool
  std::size_t runs;                  // of it, after both starts
  std::vector<std::string> products; // gone before the second start
  const char* updateStep;            // up to date by content at the end
};

void PrintTo(const WindowRow& row, std::ostream* os) {
  *os << row.name;
}

class RestoreWindowE2E : public ProgramTest,
                         public ::testing::WithParamInterface<WindowRow> {
protected:
  void SetUp() override {
    ProgramTest::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    standins.Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
    // A local store of this test's own: the rows share one process.
    environment = {{"XDG_CACHE_HOME", journal / "cache"}};
  }

  // How many runs of the program the run record holds as ended: the
  // simulator's row is completed once KELT has typed its script.
  std::size_t Recorded(const std::string& tool) {
    flow::RunRecord record;
    if (!record.Open(Project() + "/" + flow::kRunRecordFileName))
      return 0;
    std::size_t count = 0;
    for (const flow::RunRow& run : record.Runs(std::nullopt, "", 100))
      count += run.command.rfind(tool, 0) == 0 && !run.inProgress ? 1 : 0;
    return count;
  }

  // Tools, Implementation..., the first device (chosen, or as the dialog
  // remembers it), OK; the report shown in Notepad ends the step.
  void Implement(const std::string& main, bool chooseDevice) {
    const std::size_t notepads = RunsOf(standins.Runs(), "notepad").size();
    Keys(main, "alt+t");
    Keys(main, "i");
    const std::string dialog = WaitForWindow("Corvat Implementation [COUNTER]");
    ASSERT_FALSE(dialog.empty()) << AllTitles();
    WindowMapWatcher closing;
    if (chooseDevice)
      Keys(dialog, "Down");
    Keys(dialog, "alt+o");
    ASSERT_TRUE(standins.WaitFor([&](const std::vector<StandinRun>& runs) {
      const std::vector<StandinRun> shown = RunsOf(runs, "notepad");
      return shown.size() > notepads && shown.back().ended;
    })) << AllTitles();
    ASSERT_TRUE(closing.WaitForGone(dialog)) << AllTitles();
  }

  // The chart's simulation button and OK: the data are made (or restored),
  // their log shown, and the simulator started with its keys. The first
  // simulator is ended by the test; a later one closes itself after as many
  // keys as the first received, as its user would close it, so that its
  // step ends well.
  // With `modules`, the functional dialog's "Design Contains KMODS, RAM,
  // ROM or ABELIX Modules" is ticked before OK.
  void Simulate(const std::string& main, bool timing, bool first,
                bool modules = false) {
    const std::string title =
        timing ? "Timing Simulation" : "Functional Simulation";
    const std::size_t simulators = Recorded("simora");
    const std::size_t notepads = RunsOf(standins.Runs(), "notepad").size();
    Click(main, FlowButtonCentre(timing ? FlowButton::TimingSimulation
                                        : FlowButton::FunctionalSimulation));
    const std::string dialog = WaitForWindow(title);
    ASSERT_FALSE(dialog.empty()) << AllTitles();
    if (modules)
      Keys(dialog, "alt+d");
    Keys(dialog, "alt+o");
    ASSERT_TRUE(
        WaitUntil([&] { return Recorded("simora") == simulators + 1; }, 60s))
        << AllTitles();
    ASSERT_TRUE(WaitUntil([&] { return Windows(title).empty(); }))
        << AllTitles();
    // The log was shown before the simulator started.
    EXPECT_EQ(RunsOf(standins.Runs(), "notepad").size(), notepads + 1);
    if (first) {
      m_script = RunsOf(standins.Runs(), "simora").back().KeyText();
      EXPECT_EQ(standins.KillRunning(), 1);
    } else {
      ASSERT_TRUE(standins.WaitFor([](const std::vector<StandinRun>& runs) {
        return RunsOf(runs, "simora").back().ended;
      })) << AllTitles();
      // The simulator was given the same data as after the run.
      EXPECT_EQ(RunsOf(standins.Runs(), "simora").back().KeyText(), m_script);
    }
    ASSERT_TRUE(WaitUntil([] { return Windows("simora").empty(); }))
        << AllTitles();
    if (first)
      standins.Set(
          "simora", "CLOSE_AFTER_KEYS",
          std::to_string(RunsOf(standins.Runs(), "simora").back().keys.size()));
  }

  // One start of the window: the row's step, then File, Exit.
  void FromTheWindow(WindowStep step, bool first) {
    ProgramRun& kelt = Start();
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty()) << AllTitles();
    switch (step) {
    case WindowStep::Implementation:
      ASSERT_NO_FATAL_FAILURE(Implement(main, first));
      break;
    case WindowStep::FunctionalSimulation:
      ASSERT_NO_FATAL_FAILURE(Simulate(main, false, first));
      break;
    case WindowStep::TimingSimulation:
      ASSERT_NO_FATAL_FAILURE(Simulate(main, true, first));
      break;
    }
    Keys(main, "alt+f");
    Keys(main, "x");
    ASSERT_TRUE(kelt.WaitEnded(20s)) << AllTitles();
  }

  Finished RunWithoutWindow(std::vector<std::string> arguments) {
    ProgramStart start;
    start.arguments = std::move(arguments);
    start.environment = environment;
    return StartProgram(start).Result();
  }

  std::string m_script; // typed into the first simulator
};

TEST_P(RestoreWindowE2E, StepFromTheWindow) {
  const WindowRow& row = GetParam();
  const std::string project = Project();
  if (row.step == WindowStep::TimingSimulation) {
    // The netlist's mark and the implementation's timing data first.
    for (const char* step : {"funcsim", "implement"}) {
      const Finished ready = RunWithoutWindow({"--run", step});
      ASSERT_EQ(ready.status, 0) << ready.err;
    }
  }
  const std::size_t before = RunsOf(standins.Runs(), row.tool).size();
  ASSERT_NO_FATAL_FAILURE(FromTheWindow(row.step, true));
  ASSERT_EQ(RunsOf(standins.Runs(), row.tool).size(), before + 1);
  std::vector<std::string> made;
  for (const std::string& product : row.products) {
    made.push_back(ReadBytes(project + "/" + product));
    ASSERT_FALSE(made.back().empty()) << product;
    std::filesystem::remove(project + "/" + product);
  }

  const auto own = environment;
  environment.insert(environment.end(), row.environment.begin(),
                     row.environment.end());
  ASSERT_NO_FATAL_FAILURE(FromTheWindow(row.step, false));
  EXPECT_EQ(RunsOf(standins.Runs(), row.tool).size(), before + row.runs);
  for (std::size_t i = 0; i < row.products.size(); ++i)
    EXPECT_EQ(ReadBytes(project + "/" + row.products[i]), made[i])
        << row.products[i];

  // Up to date by content: the plan runs the step no more.
  environment = own;
  const Finished dry = RunWithoutWindow({"--update", "--dry-run"});
  EXPECT_NE(
      dry.err.find(std::string("kelt: ") + row.updateStep + ": up to date"),
      std::string::npos)
      << dry.err;
}

// The modules choice picks the netlister: the netlist made by snl from the
// command line is no answer for the window's run with modules ticked, which
// runs simprep and leaves its report.
TEST_F(RestoreWindowE2E, ModulesTickedAfterAnSnlNetlistRunsSimprep) {
  const std::string project = Project();
  const Finished snl = RunWithoutWindow({"--run", "funcsim"});
  ASSERT_EQ(snl.status, 0) << snl.err;
  ASSERT_EQ(RunsOf(standins.Runs(), "snl").size(), 1u);
  std::filesystem::remove(project + "/simprep.out");

  ProgramRun& kelt = Start();
  const std::string main = MainWindow();
  ASSERT_FALSE(main.empty()) << AllTitles();
  ASSERT_NO_FATAL_FAILURE(Simulate(main, false, true, true));
  Keys(main, "alt+f");
  Keys(main, "x");
  ASSERT_TRUE(kelt.WaitEnded(20s)) << AllTitles();
  EXPECT_EQ(RunsOf(standins.Runs(), "simprep").size(), 1u);
  EXPECT_EQ(RunsOf(standins.Runs(), "snl").size(), 1u);
  EXPECT_FALSE(ReadBytes(project + "/simprep.out").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RestoreWindowE2E,
    ::testing::Values(
        // The report comes back with the bitstream, and is shown.
        WindowRow{"ImplementationRestores",
                  WindowStep::Implementation,
                  {},
                  "qbuild",
                  1,
                  {"COUNTER.bit", "COUNTER.OUT"},
                  "implement"},
        WindowRow{"ImplementationCacheOff",
                  WindowStep::Implementation,
                  {{"KELT_CACHE", "off"}},
                  "qbuild",
                  2,
                  {"COUNTER.bit", "COUNTER.OUT"},
                  "implement"},
        WindowRow{"NetlistRestores",
                  WindowStep::FunctionalSimulation,
                  {},
                  "snl",
                  1,
                  {"snl.log"},
                  "funcsim"},
        WindowRow{"NetlistCacheOff",
                  WindowStep::FunctionalSimulation,
                  {{"KELT_CACHE", "off"}},
                  "snl",
                  2,
                  {"snl.log"},
                  "funcsim"},
        WindowRow{"TimingDataRestores",
                  WindowStep::TimingSimulation,
                  {},
                  "runTsim.bat",
                  1,
                  {"COUNTER.log"},
                  "timesim"},
        WindowRow{"TimingDataCacheOff",
                  WindowStep::TimingSimulation,
                  {{"KELT_CACHE", "off"}},
                  "runTsim.bat",
                  2,
                  {"COUNTER.log"},
                  "timesim"}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt
