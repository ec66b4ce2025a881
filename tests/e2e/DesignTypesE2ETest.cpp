// One answer to "which simulations does this design use?" for each design
// type of the demo: what the help file tells the designer, the state the
// Flow Status pane gives each simulation, the chart's buttons after a
// design entry and after a restart, and what the real program does with
// `--run funcsim` and `--run timesim` for the design. A row names the answer
// once; every front end must give it.
#include "tests/e2e/HeadlessFixture.h"

#include "flow/FlowMonitor.h"
#include "flow/FlowPaneRows.h"
#include "flow/StepState.h"
#include "project/ProjectStatus.h"
#include "record/RunRecord.h"
#include "shell/FMMAINLogic.h"
#include "tests/support/RecordingUserPort.h"

#include "core/FlowHooks.h"

#include <string>
#include <vector>

namespace kelt::test {
namespace {

struct DesignTypeRow {
  const char* name;
  const char* design;
  const char* type;
  bool functional; // functional simulation belongs to the design's flow
  bool timing;     // timing simulation does
  // What the help says of this design type, word for word.
  std::vector<const char*> helpSays;
};

const DesignTypeRow kRows[] = {
    {"Schematic",
     "COUNTER.1",
     "SCHEMATIC",
     true,
     true,
     {"schematic designs use all of them",
      "Functional simulation is for schematic designs",
      "Timing simulation is for schematic and VHDL designs"}},
    {"Vhdl",
     "DECODER.VHD",
     "VHDL",
     false,
     true,
     {"VHDL designs only the timing steps",
      "A VHDL design is simulated after its implementation, with Timing "
      "Simulation",
      "Timing simulation is for schematic and VHDL designs"}},
    {"Abel",
     "BLINK.ABL",
     "ABEL",
     false,
     false,
     {"ABEL designs none", "an ABEL design is not simulated here"}},
};

void PrintTo(const DesignTypeRow& row, std::ostream* os) {
  *os << row.name;
}

// The text with every run of blanks and line ends as one blank, as a
// reader sees it.
std::string Words(const std::string& text) {
  std::string out;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (!blank)
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  }
  return out;
}

FlowButtonStates g_applied;
void Applied(const FlowButtonStates& states) {
  g_applied = states;
}

class DesignTypes : public HeadlessE2E,
                    public ::testing::WithParamInterface<DesignTypeRow> {
protected:
  void TearDown() override {
    SetFlowButtonsApplier(nullptr);
    SetFlowHook(FlowAction::DesignEntry, nullptr);
    ProjectStatus(STATUS_DESIGN_TYPE, STATUS_RESET);
    HeadlessE2E::TearDown();
  }
  // The chart's buttons as the main window's logic sets them: after the
  // design entry that chose the design, and at the next start.
  FlowButtonStates AfterEntry(const DesignTypeRow& row) {
    RecordingUserPort user;
    SetFlowButtonsApplier(&Applied);
    g_applied = {true, true, true, true};
    SetFlowHook(FlowAction::DesignEntry,
                [&row] { ProjectStatus(STATUS_DESIGN_TYPE, row.type); });
    DesignEntryButton();
    return g_applied;
  }
  FlowButtonStates AfterRestart(const DesignTypeRow& row) {
    SetFlowButtonsApplier(&Applied);
    // A fresh chart has every button enabled.
    g_applied = {true, true, true, true};
    ProjectStatus(STATUS_DESIGN_TYPE, row.type);
    ApplyFlowButtonsForDesign();
    return g_applied;
  }
};

TEST_P(DesignTypes, HelpPaneChartAndCommandLineAgree) {
  const DesignTypeRow& row = GetParam();

  // The help.
  const std::string help = Words(ReadAll(KELT_HELP_FILE));
  ASSERT_FALSE(help.empty()) << KELT_HELP_FILE;
  for (const char* claim : row.helpSays)
    EXPECT_NE(help.find(claim), std::string::npos) << claim;

  // The chart, after a design entry and after a restart.
  const FlowButtonStates expected{row.functional, row.functional, row.timing,
                                  row.timing};
  const FlowButtonStates entered = AfterEntry(row);
  EXPECT_EQ(entered, expected) << "after the design entry";
  EXPECT_EQ(AfterRestart(row), expected) << "after a restart";

  // The command line: a simulation the design does not use is refused,
  // having run no tool; one it uses goes as far as the project lets it.
  standins->Set("simora", "NO_WINDOW", "1");
  const Finished funcsim = Run({"--run", "funcsim", "--design", row.design});
  const Finished timesim = Run({"--run", "timesim", "--design", row.design});
  const std::string refused =
      " Simulation is not used for " + std::string(row.type) + " designs";
  if (row.functional) {
    EXPECT_EQ(funcsim.status, 0) << funcsim.err;
  } else {
    EXPECT_EQ(funcsim.status, 1) << funcsim.err;
    EXPECT_NE(funcsim.err.find("kelt: funcsim failed: Functional" + refused),
              std::string::npos)
        << funcsim.err;
  }
  if (row.timing) {
    EXPECT_EQ(timesim.err.find(refused), std::string::npos) << timesim.err;
  } else {
    EXPECT_EQ(timesim.status, 1) << timesim.err;
    EXPECT_NE(timesim.err.find("kelt: timesim failed: Timing" + refused),
              std::string::npos)
        << timesim.err;
  }
  // What ran for the refused steps: nothing.
  for (const StandinRun& run : standins->Runs())
    EXPECT_TRUE(row.functional || run.tool != "vhdl") << run.tool;

  // The pane, over what the runs left in the project's record, with the
  // chart's buttons as after a restart.
  flow::RunRecord record;
  ASSERT_TRUE(record.Open(project + "/" + flow::kRunRecordFileName))
      << record.Error();
  flow::DesignFiles design;
  design.projectDirectory = project;
  design.designName = row.design;
  design.designType = row.type;
  design.family = "QF1400";
  const flow::StepInputs inputs = flow::GatherInputs(design, record);
  const auto time = [](RunClock::time_point) { return std::string("T"); };
  for (const auto& [step, applies, button] :
       {std::tuple{ChartStep::FunctionalSimulation, row.functional,
                   entered.functionalSimulation},
        std::tuple{ChartStep::TimingSimulation, row.timing,
                   entered.timingSimulation}}) {
    flow::PaneInputs in;
    in.step = step;
    in.design = design;
    in.status = flow::DeriveStepStatus(step, inputs, time);
    in.applicable = button;
    in.lastSession = record.LastSession(row.design, step);
    const flow::PaneRow pane = flow::MakePaneRow(in, time);
    EXPECT_EQ(in.status.state == flow::StepState::NotApplicable, !applies)
        << flow::StepTitle(step) << ": " << in.status.reason;
    EXPECT_EQ(pane.state == flow::PaneState::NotApplicable, !applies)
        << flow::StepTitle(step) << ": " << pane.reason;
  }
}

INSTANTIATE_TEST_SUITE_P(EachDesignType, DesignTypes,
                         ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<DesignTypeRow>& r) {
                           return std::string(r.param.name);
                         });

} // namespace
} // namespace kelt::test
