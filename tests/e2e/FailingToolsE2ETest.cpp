// Failing tools are failures everywhere. Every step that runs tools (both
// simulations of a schematic, synthesis, the FPGA and the EPLD implementation)
// is run with the real program without windows, its tool made to fail to start,
// to exit with a failure status, to die of a signal or to be stopped; in each
// row the exit status (1), the program's last line, the run record the program
// left in the project and the step's state (its badge) must all say failed,
// for the same reason. The download, which only the window runs, is in
// DownloadFailureTest.cpp.
#include "tests/e2e/HeadlessFixture.h"

#include "flow/FlowMonitor.h"
#include "flow/StepState.h"
#include "record/RunRecord.h"

#include <signal.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

using flow::RunRecord;
using flow::StepState;

enum class Fault { NotStarted, ExitsNonZero, Killed, Stopped };

struct StepCase {
  const char* name;
  std::vector<std::string> arguments;
  const char* tool;   // the stand-in that fails
  ChartStep step;     // the chart step its runs are recorded under
  const char* design; // the design the runs are recorded for
  const char* type;
  const char* family;
  // The reason the last line gives when the tool exits with status 1 (the
  // tools whose log decides say what the log reports).
  const char* exitReason;
};

struct Row {
  StepCase step;
  Fault fault;
};

const char* FaultName(Fault fault) {
  switch (fault) {
  case Fault::NotStarted:
    return "NotStarted";
  case Fault::ExitsNonZero:
    return "ExitsNonZero";
  case Fault::Killed:
    return "KilledBySignal";
  case Fault::Stopped:
    return "Stopped";
  }
  return "";
}

const StepCase kSteps[] = {
    {"FunctionalSchematic",
     {"--run", "funcsim"},
     "snl",
     ChartStep::FunctionalSimulation,
     "COUNTER.1",
     "SCHEMATIC",
     "QF1400",
     "snl.log reports 10 errors ("},
    {"Timing",
     {"--run", "timesim"},
     "runTsim.bat",
     ChartStep::TimingSimulation,
     "COUNTER.1",
     "SCHEMATIC",
     "QF1400",
     "COUNTER.log reports 10 errors ("},
    {"Synthesis",
     {"--run", "synth", "--design", "decoder.vhd"},
     "snth",
     ChartStep::Implementation,
     "DECODER.VHD",
     "VHDL",
     "QF1400",
     "snth ended with exit status 1"},
    {"ImplementationFpga",
     {"--run", "implement"},
     "qbuild",
     ChartStep::Implementation,
     "COUNTER.1",
     "SCHEMATIC",
     "QF1400",
     "qbuild ended with exit status 1"},
    {"ImplementationEpld",
     {"--run", "implement"},
     "epfit",
     ChartStep::Implementation,
     "COUNTER.1",
     "SCHEMATIC",
     "QF1700",
     "epfit ended with exit status 1"},
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.step.name << " " << FaultName(row.fault);
}

std::vector<Row> AllRows() {
  std::vector<Row> rows;
  for (const StepCase& step : kSteps)
    for (Fault fault : {Fault::NotStarted, Fault::ExitsNonZero, Fault::Killed,
                        Fault::Stopped})
      rows.push_back({step, fault});
  return rows;
}

std::string LastLine(const std::string& text) {
  const std::size_t end = text.size() - (text.ends_with('\n') ? 1 : 0);
  const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end - (start == std::string::npos ? 0 : start + 1));
}

class FailingTool : public HeadlessE2E,
                    public ::testing::WithParamInterface<Row> {
protected:
  // The project's family and part for the step: the EPLD family also in
  // SKETCHER.INI, where start-up reads it.
  void Configure(const StepCase& c) {
    if (std::string(c.family) == "QF1700") {
      SetIni("family_type", "QF1700");
      SetIni("design_part", "QFQ1732-7PC44");
      std::string sketcher = ReadAll(project + "/SKETCHER.INI");
      for (std::size_t at = sketcher.find("qf1400"); at != std::string::npos;
           at = sketcher.find("qf1400", at))
        sketcher.replace(at, 6, "qf1700");
      std::ofstream(project + "/SKETCHER.INI", std::ios::binary) << sketcher;
    }
    if (c.step == ChartStep::TimingSimulation)
      TimingReady();
  }

  // The tool off PATH and out of the suite's directories (where the timing
  // batch is also looked for).
  void HideTool(const std::string& tool) {
    standins->Hide(tool);
    std::filesystem::remove(std::string(std::getenv("SDIR")) + "/" + tool);
  }

  // Runs the step, stopping it (Ctrl-C) once the tool has started when the
  // row asks for a Stop.
  Finished RunRow(const Row& row) {
    if (row.fault != Fault::Stopped)
      return Run(row.step.arguments);
    ProgramRun& kelt = Start(row.step.arguments);
    const std::string tool = row.step.tool;
    const bool started =
        standins->WaitFor([&tool](const std::vector<StandinRun>& runs) {
          return !RunsOf(runs, tool).empty();
        });
    kelt.Signal(started ? SIGINT : SIGKILL);
    EXPECT_TRUE(started) << tool << " never started";
    return Wait(kelt);
  }
};

TEST_P(FailingTool, RecordBadgeExitStatusAndMessageAgree) {
  const Row& row = GetParam();
  const StepCase& c = row.step;
  Configure(c);
  switch (row.fault) {
  case Fault::NotStarted:
    HideTool(c.tool);
    break;
  case Fault::ExitsNonZero:
    standins->Set(c.tool, "FAIL", "1");
    break;
  case Fault::Killed:
    standins->Set(c.tool, "KILLED_BY", "9");
    break;
  case Fault::Stopped:
    standins->Set(c.tool, "CLOSE_AFTER_SECONDS", "60");
    break;
  }

  const Finished done = RunRow(row);
  const std::string program = std::filesystem::path(c.tool).filename();
  std::string said;     // what the last line says after "STEP failed: "
  std::string recorded; // what the record says of the failed run
  switch (row.fault) {
  case Fault::NotStarted:
    said = program + " could not be started";
    recorded = program + " could not be started at ";
    break;
  case Fault::ExitsNonZero:
    said = c.exitReason;
    recorded = program + " ended with exit status 1 at ";
    break;
  case Fault::Killed:
    said = program + " ended on signal 9";
    recorded = said + " at ";
    break;
  case Fault::Stopped:
    recorded = program + " was stopped at ";
    break;
  }

  // The command line: status 1 and the reason in the last line.
  EXPECT_EQ(done.status, 1) << done.err;
  const std::string step = c.arguments[1];
  const std::string last = LastLine(done.err);
  if (row.fault == Fault::Stopped)
    EXPECT_EQ(last, "kelt: " + step + " was stopped") << done.err;
  else
    EXPECT_EQ(last.rfind("kelt: " + step + " failed: " + said, 0), 0u)
        << done.err;

  // The record the program left in the project, and the state the badge
  // shows from it.
  RunRecord record;
  ASSERT_TRUE(record.Open(project + "/" + flow::kRunRecordFileName))
      << record.Error();
  const std::vector<flow::RunRow> session =
      record.LastSession(c.design, c.step);
  const auto time = [](RunClock::time_point) { return std::string("T"); };
  const std::optional<flow::SessionOutcome> outcome =
      flow::JudgeSession(session, time);
  ASSERT_TRUE(outcome.has_value()) << "no run recorded";
  EXPECT_TRUE(outcome->failed);
  EXPECT_EQ(outcome->failure.rfind(recorded, 0), 0u) << outcome->failure;

  flow::DesignFiles design;
  design.projectDirectory = project;
  design.designName = c.design;
  design.designType = c.type;
  design.family = c.family;
  const flow::StepStatus badge =
      flow::DeriveStepStatus(c.step, flow::GatherInputs(design, record), time);
  EXPECT_EQ(badge.state, StepState::Failed) << badge.reason;
  // A Stop is told as one, every other fault as a failure.
  EXPECT_EQ(badge.reason,
            (row.fault == Fault::Stopped ? "stopped: " : "failed: ") +
                outcome->failure);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, FailingTool, ::testing::ValuesIn(AllRows()),
                         [](const ::testing::TestParamInfo<Row>& row) {
                           return std::string(row.param.step.name) + "_" +
                                  FaultName(row.param.fault);
                         });

} // namespace
} // namespace kelt::test
