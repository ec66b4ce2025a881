// Rebuild and compare with the real program and the stand-in make tools,
// for both families: a first `kelt --run implement`, then `kelt --rebuild
// implement`. Deterministic tools give "reproducible"; a tool that writes
// the time or a random value into its main output gives that file and an
// offset inside what differs; a rebuild whose tool fails is a failure,
// never "reproducible". The answer is in the run record for the good run
// rebuilt and in the words of the step's pane row; the scratch copy is
// gone afterwards.
#include "tests/e2e/HeadlessFixture.h"

#include "flow/FlowPaneRows.h"
#include "record/TimeText.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

struct Family {
  const char* name;
  const char* family;
  const char* part;
  const char* tool;    // the make tool
  const char* product; // its main output, which a stamp changes
};

constexpr Family kFpga{"FPGA", "QF1200", "Q1203PC68-4", "QBUILD",
                       "COUNTER.bit"};
constexpr Family kEpld{"EPLD", "QF1700", "QFQ1732-7PC44", "EPFIT",
                       "COUNTER.prg"};

enum class Stamp { None, Time, Random, ToolFails };

struct RebuildCase {
  Family family;
  Stamp stamp;
};

const char* StampName(Stamp s) {
  switch (s) {
  case Stamp::None:
    return "Deterministic";
  case Stamp::Time:
    return "Time";
  case Stamp::Random:
    return "Random";
  case Stamp::ToolFails:
    return "ToolFails";
  }
  return "";
}

void PrintTo(const RebuildCase& c, std::ostream* os) {
  *os << c.family.name << " " << StampName(c.stamp);
}

class RebuildE2E : public HeadlessE2E,
                   public ::testing::WithParamInterface<RebuildCase> {
protected:
  void Configure(const Family& f) {
    SetIni("family_type", f.family);
    SetIni("design_part", f.part);
    SetIni("design_type", "SCHEMATIC");
    SetIni("design_name", "COUNTER.1");
    const std::string lower = "qf" + std::string(f.family).substr(2);
    std::string sketcher = ReadAll(project + "/SKETCHER.INI");
    for (std::size_t at = sketcher.find("qf1400"); at != std::string::npos;
         at = sketcher.find("qf1400", at))
      sketcher.replace(at, 6, lower);
    std::ofstream(project + "/SKETCHER.INI", std::ios::binary) << sketcher;
  }
  Finished RunWith(const std::vector<std::string>& arguments,
                   std::vector<std::pair<std::string, std::string>> env) {
    ProgramStart start;
    start.arguments = arguments;
    start.environment = std::move(env);
    return StartProgram(start).Result();
  }
};

TEST_P(RebuildE2E, SaysReproducibleOrNamesTheFileAndOffset) {
  const RebuildCase& c = GetParam();
  Configure(c.family);
  // The scratch copies go where the test can see them go.
  const std::string scratch = dir.MakeDir("scratch");
  const std::string stampVariable =
      std::string("KELT_STANDIN_") + c.family.tool + "_STAMP";
  std::vector<std::pair<std::string, std::string>> env = {{"TMPDIR", scratch}};
  if (c.stamp == Stamp::Time)
    env.emplace_back(stampVariable, "time");
  if (c.stamp == Stamp::Random)
    env.emplace_back(stampVariable, "random");

  // The tool stamps every run, the first as well.
  const Finished first =
      RunWith({"--run", "implement", "--project", project}, env);
  ASSERT_EQ(first.status, 0) << first.err;
  const std::string made = ReadAll(project + "/" + c.family.product);
  ASSERT_FALSE(made.empty());
  if (c.stamp == Stamp::ToolFails)
    env.emplace_back(std::string("KELT_STANDIN_") + c.family.tool + "_FAIL",
                     "1");

  const Finished rebuilt =
      RunWith({"--rebuild", "implement", "--project", project}, env);
  EXPECT_TRUE(std::filesystem::is_empty(scratch))
      << "the scratch copy is left in " << scratch;
  // The project's product is the first run's.
  EXPECT_EQ(ReadAll(project + "/" + c.family.product), made);

  flow::RunRecord record;
  ASSERT_TRUE(record.Open(project + "/" + flow::kRunRecordFileName))
      << record.Error();
  const std::optional<flow::Reproducibility> kept =
      record.LastRebuild("COUNTER.1", "implement");
  ASSERT_TRUE(kept.has_value());
  const std::optional<flow::StepFacts> good =
      record.GoodFacts("COUNTER.1", "implement");
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(kept->runStartedNs, good->startedNs);

  std::string expectedWords;
  switch (c.stamp) {
  case Stamp::None:
    EXPECT_EQ(rebuilt.status, 0) << rebuilt.err;
    EXPECT_EQ(rebuilt.out, "reproducible\n");
    EXPECT_EQ(kept->result, flow::Reproducibility::Result::Reproducible);
    expectedWords = "reproducible";
    break;
  case Stamp::Time:
  case Stamp::Random: {
    EXPECT_EQ(rebuilt.status, 1) << rebuilt.err;
    ASSERT_EQ(kept->result, flow::Reproducibility::Result::NotReproducible)
        << rebuilt.err;
    // Only the main output differs, inside its stamp line.
    ASSERT_EQ(kept->differences.size(), 1u) << rebuilt.out;
    const flow::ProductDifference& d = kept->differences.front();
    EXPECT_EQ(d.file, c.family.product);
    EXPECT_EQ(d.kind, flow::ProductDifference::Kind::Differs);
    const std::size_t stampLine = made.rfind("\r\n", made.size() - 3) + 2;
    const std::string word = c.stamp == Stamp::Time ? "built " : "seed ";
    ASSERT_EQ(made.compare(stampLine, word.size(), word), 0) << made;
    EXPECT_GE(d.offset, static_cast<std::int64_t>(stampLine + word.size()));
    EXPECT_LT(d.offset, static_cast<std::int64_t>(made.size() - 2));
    const std::string line = std::string(c.family.product) +
                             " differs at byte " + std::to_string(d.offset);
    EXPECT_EQ(rebuilt.out, "not reproducible\n  " + line + "\n");
    expectedWords = "not reproducible: " + line;
    break;
  }
  case Stamp::ToolFails:
    EXPECT_EQ(rebuilt.status, 1);
    EXPECT_EQ(rebuilt.out.find("reproducible"), std::string::npos)
        << rebuilt.out;
    EXPECT_NE(rebuilt.err.find("kelt: implement rebuild failed: implement "
                               "failed:"),
              std::string::npos)
        << rebuilt.err;
    EXPECT_EQ(kept->result, flow::Reproducibility::Result::Failed);
    expectedWords = "rebuild failed: " + kept->failure;
    break;
  }

  // The Implementation row of the pane, from what the record keeps.
  flow::PaneInputs in;
  in.step = ChartStep::Implementation;
  in.design = {project, "COUNTER.1", "SCHEMATIC", c.family.family};
  in.status = {flow::StepState::Done, "done"};
  in.lastSession = record.LastSession("COUNTER.1", ChartStep::Implementation);
  in.rebuilds = {flow::RebuildWords(*kept, good->startedNs, "")};
  const flow::PaneRow row = flow::MakePaneRow(in, &flow::LocalTimeText);
  EXPECT_NE(row.lastRun.find("; " + expectedWords), std::string::npos)
      << row.lastRun;
}

INSTANTIATE_TEST_SUITE_P(Families, RebuildE2E,
                         ::testing::Values(RebuildCase{kFpga, Stamp::None},
                                           RebuildCase{kFpga, Stamp::Time},
                                           RebuildCase{kFpga, Stamp::Random},
                                           RebuildCase{kFpga, Stamp::ToolFails},
                                           RebuildCase{kEpld, Stamp::None},
                                           RebuildCase{kEpld, Stamp::Time},
                                           RebuildCase{kEpld, Stamp::Random},
                                           RebuildCase{kEpld,
                                                       Stamp::ToolFails}),
                         [](const ::testing::TestParamInfo<RebuildCase>& row) {
                           return std::string(row.param.family.name) +
                                  StampName(row.param.stamp);
                         });

} // namespace
} // namespace kelt::test
