// Every end line of a run says the same. The real program without windows
// runs one step, or brings the board up to date, with a stand-in tool that
// succeeds, prints warnings or error lines and still succeeds, exits with a
// failure status over a clean log, reports errors in its log and exits with
// 0, writes nothing and exits with 0, dies of a signal or is stopped. Its
// verdict is then read from each place that states one: the exit status,
// the message line ("Implementation done: ..."), the last line ("implement
// failed: ..."), the update's line for the step ("implement: succeeded"), and
// the run record the Flow Status pane and the badge read.
#include "tests/e2e/HeadlessFixture.h"

#include "flow/FlowMonitor.h"
#include "flow/StepState.h"
#include "record/RunRecord.h"

#include <signal.h>

#include <optional>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

using flow::StepState;

enum class End { Done, Failed, Stopped };

const char* EndName(End end) {
  switch (end) {
  case End::Done:
    return "done";
  case End::Failed:
    return "failed";
  case End::Stopped:
    return "stopped";
  }
  return "";
}

struct Setting {
  const char* tool;
  const char* name;
  const char* value;
};

struct Row {
  const char* name;
  const char* step;     // as the command line names it
  const char* sentence; // the message line's name of its chart step
  ChartStep chartStep;
  const char* design; // --design, and as the record keeps it
  const char* type;
  const char* tool; // the stand-in that the settings are for
  std::vector<Setting> settings;
  bool stop; // Ctrl-C once the tool has started
  End end;
};

void PrintTo(const Row& row, std::ostream* os) {
  *os << row.name;
}

const Row kRows[] = {
    {"FunctionalClean",
     "funcsim",
     "Functional simulation",
     ChartStep::FunctionalSimulation,
     "COUNTER.1",
     "SCHEMATIC",
     "snl",
     {},
     false,
     End::Done},
    {"FunctionalWarnings",
     "funcsim",
     "Functional simulation",
     ChartStep::FunctionalSimulation,
     "COUNTER.1",
     "SCHEMATIC",
     "snl",
     {{"snl", "OUTPUT_LINES", "20"}},
     false,
     End::Done},
    {"FunctionalExitsOneOverACleanLog",
     "funcsim",
     "Functional simulation",
     ChartStep::FunctionalSimulation,
     "COUNTER.1",
     "SCHEMATIC",
     "snl",
     {{"snl", "EXIT_STATUS", "1"}},
     false,
     End::Failed},
    {"FunctionalLogReportsErrorsExitZero",
     "funcsim",
     "Functional simulation",
     ChartStep::FunctionalSimulation,
     "COUNTER.1",
     "SCHEMATIC",
     "snl",
     {{"snl", "FAIL", "1"}, {"snl", "EXIT_STATUS", "0"}},
     false,
     End::Failed},
    {"FunctionalStopped",
     "funcsim",
     "Functional simulation",
     ChartStep::FunctionalSimulation,
     "COUNTER.1",
     "SCHEMATIC",
     "snl",
     {{"snl", "CLOSE_AFTER_SECONDS", "60"}},
     true,
     End::Stopped},
    {"SynthesisMakesNothingExitZero",
     "synth",
     "Implementation",
     ChartStep::Implementation,
     "decoder.vhd",
     "VHDL",
     "snth",
     {{"snth", "FAIL", "1"}, {"snth", "EXIT_STATUS", "0"}},
     false,
     End::Failed},
    {"SynthesisExitsTwoOverCleanOutput",
     "synth",
     "Implementation",
     ChartStep::Implementation,
     "decoder.vhd",
     "VHDL",
     "snth",
     {{"snth", "EXIT_STATUS", "2"}},
     false,
     End::Failed},
    {"ImplementationClean",
     "implement",
     "Implementation",
     ChartStep::Implementation,
     "COUNTER.1",
     "SCHEMATIC",
     "qbuild",
     {},
     false,
     End::Done},
    {"ImplementationErrorLinesOutsideItsReport",
     "implement",
     "Implementation",
     ChartStep::Implementation,
     "COUNTER.1",
     "SCHEMATIC",
     "qbuild",
     {{"qbuild", "ERROR_LINES", "2"}, {"qbuild", "OUTPUT_LINES", "20"}},
     false,
     End::Done},
    {"ImplementationMakesNothingExitZero",
     "implement",
     "Implementation",
     ChartStep::Implementation,
     "COUNTER.1",
     "SCHEMATIC",
     "qbuild",
     {{"qbuild", "FAIL", "1"}, {"qbuild", "EXIT_STATUS", "0"}},
     false,
     End::Failed},
    {"ImplementationExitsThreeOverACleanReport",
     "implement",
     "Implementation",
     ChartStep::Implementation,
     "COUNTER.1",
     "SCHEMATIC",
     "qbuild",
     {{"qbuild", "EXIT_STATUS", "3"}},
     false,
     End::Failed},
    {"ImplementationKilled",
     "implement",
     "Implementation",
     ChartStep::Implementation,
     "COUNTER.1",
     "SCHEMATIC",
     "qbuild",
     {{"qbuild", "KILLED_BY", "9"}},
     false,
     End::Failed},
    {"ImplementationStopped",
     "implement",
     "Implementation",
     ChartStep::Implementation,
     "COUNTER.1",
     "SCHEMATIC",
     "qbuild",
     {{"qbuild", "CLOSE_AFTER_SECONDS", "60"}},
     true,
     End::Stopped},
};

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos)
      end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Each line that states the verdict of the row's step, by where it comes
// from, with the verdict it states.
struct Said {
  std::string where;
  std::string line;
  std::optional<End> end; // none: the line says neither
};

std::optional<End> Verdict(const std::string& rest,
                           const std::vector<std::string>& done,
                           const std::vector<std::string>& failed,
                           const std::vector<std::string>& stopped) {
  for (const std::string& word : done)
    if (rest.rfind(word, 0) == 0)
      return End::Done;
  for (const std::string& word : failed)
    if (rest.rfind(word, 0) == 0)
      return End::Failed;
  for (const std::string& word : stopped)
    if (rest.rfind(word, 0) == 0)
      return End::Stopped;
  return std::nullopt;
}

std::vector<Said> SaidAtTheEnd(const Row& row, const std::string& err,
                               bool update) {
  std::vector<Said> said;
  const std::string sentence = std::string("kelt: ") + row.sentence + " ";
  const std::string step = std::string("kelt: ") + row.step;
  for (const std::string& line : Lines(err)) {
    if (line.rfind(sentence, 0) == 0 &&
        (line.find(" done", sentence.size() - 1) == sentence.size() - 1 ||
         line.find(" failed", sentence.size() - 1) == sentence.size() - 1))
      said.push_back(
          {"message line", line,
           Verdict(line.substr(sentence.size()), {"done"}, {"failed"}, {})});
    else if (line.rfind("kelt: Stopped: ", 0) == 0)
      said.push_back({"message line", line, End::Stopped});
    else if (!update && line.rfind(step + " ", 0) == 0)
      said.push_back({"last line", line,
                      Verdict(line.substr(step.size() + 1), {"succeeded"},
                              {"failed"}, {"was stopped"})});
    else if (update && line.rfind(step + ": ", 0) == 0) {
      const std::optional<End> end =
          Verdict(line.substr(step.size() + 2), {"succeeded"}, {"failed"},
                  {"was stopped"});
      if (end)
        said.push_back({"update's step line", line, end});
    }
  }
  return said;
}

class EndLines : public HeadlessE2E, public ::testing::WithParamInterface<Row> {
protected:
  Finished RunRow(const Row& row, const std::vector<std::string>& arguments) {
    for (const Setting& s : row.settings)
      standins->Set(s.tool, s.name, s.value);
    if (!row.stop)
      return Run(arguments);
    ProgramRun& kelt = Start(arguments);
    const std::string tool = row.tool;
    const bool started =
        standins->WaitFor([&tool](const std::vector<StandinRun>& runs) {
          return !RunsOf(runs, tool).empty();
        });
    kelt.Signal(started ? SIGINT : SIGKILL);
    EXPECT_TRUE(started) << tool << " never started";
    return Wait(kelt);
  }

  // The run record's verdict on the step's last session, and the badge's
  // state from it.
  void ExpectRecordSays(const Row& row) {
    flow::RunRecord record;
    ASSERT_TRUE(record.Open(project + "/" + flow::kRunRecordFileName))
        << record.Error();
    std::string design = row.design;
    for (char& c : design)
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const auto time = [](RunClock::time_point) { return std::string("T"); };
    const std::optional<flow::SessionOutcome> outcome =
        flow::JudgeSession(record.LastSession(design, row.chartStep), time);
    ASSERT_TRUE(outcome.has_value()) << "no run recorded";
    EXPECT_EQ(outcome->failed, row.end != End::Done) << outcome->failure;
    EXPECT_EQ(outcome->stopped, row.end == End::Stopped) << outcome->failure;
    flow::DesignFiles files;
    files.projectDirectory = project;
    files.designName = design;
    files.designType = row.type;
    files.family = "QF1400";
    const flow::StepStatus badge = flow::DeriveStepStatus(
        row.chartStep, flow::GatherInputs(files, record), time);
    EXPECT_EQ(badge.state == StepState::Failed, row.end != End::Done)
        << badge.reason;
  }

  void ExpectAllSay(const Row& row, const Finished& done, bool update) {
    EXPECT_EQ(done.status, row.end == End::Done ? 0 : 1) << done.err;
    const std::vector<Said> said = SaidAtTheEnd(row, done.err, update);
    bool message = false;
    bool own = false;
    for (const Said& s : said) {
      message = message || s.where == "message line";
      own = own || s.where != "message line";
      ASSERT_TRUE(s.end.has_value()) << s.where << ": " << s.line;
      EXPECT_EQ(EndName(*s.end), std::string(EndName(row.end)))
          << s.where << " says: " << s.line << "\n"
          << done.err;
    }
    EXPECT_TRUE(message) << "no message line\n" << done.err;
    EXPECT_TRUE(own) << "no line of the run's own\n" << done.err;
    ExpectRecordSays(row);
  }
};

TEST_P(EndLines, OfOneStepRunAgree) {
  const Row& row = GetParam();
  const Finished done =
      RunRow(row, {"--run", row.step, "--design", row.design});
  ExpectAllSay(row, done, false);
}

TEST_P(EndLines, OfTheUpdateAgree) {
  const Row& row = GetParam();
  const Finished done = RunRow(row, {"--update", "--design", row.design});
  ExpectAllSay(row, done, true);
}

INSTANTIATE_TEST_SUITE_P(Tools, EndLines, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& row) {
                           return std::string(row.param.name);
                         });

} // namespace
} // namespace kelt::test
