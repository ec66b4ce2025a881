// The result cache asked by every front end without a window: `kelt --run`
// in a second checkout restores what the first made and starts no make
// tool, an exploration repeated with the same ranges restores every
// variant, and each front end runs its tools for real when told not to use
// the cache. The local store is the test process's own (TempDir.cpp).
#include "ExploreChecks.h"

#include "explore/ExploreAdopt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

namespace fs = std::filesystem;

// The data-making tools that started since the journal held `from` runs.
std::multiset<std::string> MakeToolsSince(const StandinEnvironment& standins,
                                          std::size_t from) {
  std::multiset<std::string> ran;
  const std::vector<StandinRun> runs = standins.Runs();
  for (std::size_t i = from; i < runs.size(); ++i)
    for (const char* tool :
         {"snl", "snth", "schgen", "qbuild", "epfit", "runTsim.bat"})
      if (runs[i].tool == tool)
        ran.insert(tool);
  return ran;
}

// The figure columns of results.csv by variant number: what each
// variant's make tool report gave (the cells after the elapsed time,
// before "best").
std::map<std::string, std::vector<std::string>>
FigureColumns(const std::string& csv) {
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line); // the header
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('\r'));
    std::vector<std::string> cells;
    std::istringstream fields(line);
    for (std::string cell; std::getline(fields, cell, ',');)
      cells.push_back(cell);
    if (line.ends_with(","))
      cells.emplace_back();
    if (cells.size() < 6)
      continue;
    rows[cells.front()].assign(cells.begin() + 4, cells.end() - 1);
  }
  return rows;
}

class RestoreE2E : public ExploreFixture {};

struct SecondCheckoutRow {
  const char* name;
  std::vector<std::string> design;   // --design NAME, or the project's own
  std::vector<std::string> steps;    // --run STEP in turn, in each checkout
  std::multiset<std::string> made;   // the tools of the first checkout's runs
  std::vector<std::string> restored; // lines said, one per update step
  std::vector<std::string> products;
  std::vector<std::string> upToDate; // the update's steps afterwards
  const char* ini = "";              // a line of KELT.INI the steps leave
};

void PrintTo(const SecondCheckoutRow& row, std::ostream* os) {
  *os << row.name;
}

class SecondCheckoutE2E
    : public RestoreE2E,
      public ::testing::WithParamInterface<SecondCheckoutRow> {};

TEST_P(SecondCheckoutE2E, RunRestoresAndStartsNoDataMakingTool) {
  const SecondCheckoutRow& row = GetParam();
  const std::string second = dir / "elsewhere/checkout/demo";
  fs::create_directories(fs::path(second).parent_path());
  fs::copy(project, second, fs::copy_options::recursive);

  auto run = [&](const std::string& step, const std::string& in) {
    std::vector<std::string> arguments = {"--run", step, "--project", in};
    arguments.insert(arguments.end(), row.design.begin(), row.design.end());
    return Run(arguments);
  };
  for (const std::string& step : row.steps) {
    const Finished made = run(step, project);
    ASSERT_EQ(made.status, 0) << made.err;
  }
  ASSERT_EQ(MakeToolsSince(*standins, 0), row.made);

  const std::size_t before = standins->Runs().size();
  std::string said;
  for (const std::string& step : row.steps) {
    const Finished restored = run(step, second);
    ASSERT_EQ(restored.status, 0) << restored.err;
    EXPECT_NE(restored.err.find("kelt: " + step + " succeeded"),
              std::string::npos)
        << restored.err;
    said += restored.err;
  }
  for (const std::string& line : row.restored)
    EXPECT_NE(
        said.find("kelt: " + line + " restored from the local cache (made "),
        std::string::npos)
        << line << "\n"
        << said;
  EXPECT_EQ(MakeToolsSince(*standins, before), std::multiset<std::string>{})
      << said;
  for (const std::string& product : row.products)
    EXPECT_EQ(ReadAll(second + "/" + product), ReadAll(project + "/" + product))
        << product;
  if (*row.ini != '\0') {
    EXPECT_NE(ReadAll(second + "/KELT.INI").find(std::string(row.ini) + "\r\n"),
              std::string::npos)
        << ReadAll(second + "/KELT.INI");
  }

  // Up to date by content afterwards: the plan runs none of them again.
  std::vector<std::string> plan = {"--update", "--dry-run", "--project",
                                   second};
  plan.insert(plan.end(), row.design.begin(), row.design.end());
  const Finished dry = Run(plan);
  for (const std::string& step : row.upToDate)
    EXPECT_NE(dry.err.find("kelt: " + step + ": up to date"), std::string::npos)
        << step << "\n"
        << dry.err;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecondCheckoutE2E,
    ::testing::Values(
        // The make tool's report comes back too: the designer views it, and
        // an exploration reads its figures.
        SecondCheckoutRow{"Schematic",
                          {},
                          {"implement"},
                          {"qbuild"},
                          {"Implementation"},
                          {"COUNTER.bit", "COUNTER.QZB", "COUNTER.OUT"},
                          {"implement"}},
        // Both update steps of the chart step: the synthesis, then the
        // vendor chain on the netlist it restored.
        SecondCheckoutRow{"VhdlDesign",
                          {"--design", "decoder.vhd"},
                          {"implement"},
                          {"snth", "snth", "schgen", "qbuild"},
                          {"Synthesis", "Implementation"},
                          {"DECODER.bit"},
                          {"synth", "implement"}},
        // The netlister's log is the netlist step's product; the mark the
        // timing step reads is left as a run leaves it.
        SecondCheckoutRow{"Netlist",
                          {},
                          {"funcsim"},
                          {"snl"},
                          {"Functional Simulation"},
                          {"snl.log"},
                          {"funcsim"},
                          "FUNCSIM=SNL:COUNTER"},
        // The timing batch's network on the restored implementation's
        // timing data.
        SecondCheckoutRow{
            "TimingData",
            {},
            {"funcsim", "implement", "timesim"},
            {"snl", "qbuild", "runTsim.bat"},
            {"Functional Simulation", "Implementation", "Timing Simulation"},
            {"snl.log", "COUNTER.bit", "qdlba.qdl", "COUNTER.log"},
            {"funcsim", "implement", "timesim"},
            "FUNCSIM=SNL:COUNTER"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RestoreE2E, AnExplorationRepeatedWithTheSameRangesRestoresEveryVariant) {
  const std::vector<std::string> explore = {
      "--explore", "--placement", "1-2",  "--routing",
      "2-3",       "--engine",    "local"};
  const Finished first = Run(explore);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(MakeToolsSince(*standins, 0).count("qbuild"), 4u) << first.err;
  const auto figures = FigureColumns(ReadAll(project + "/explore/results.csv"));
  ASSERT_EQ(figures.size(), 4u);
  for (const auto& [variant, cells] : figures)
    for (const std::string& cell : cells)
      ASSERT_FALSE(cell.empty()) << "variant " << variant;

  const std::size_t before = standins->Runs().size();
  const Finished again = Run(explore);
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("4 of 4 variants succeeded"), std::string::npos)
      << again.err;
  EXPECT_EQ(MakeToolsSince(*standins, before), std::multiset<std::string>{})
      << again.err;
  for (int n = 1; n <= 4; ++n) {
    const std::string log =
        ReadAll(project + "/explore/" + std::to_string(n) + "/variant.log");
    EXPECT_NE(log.find("kelt: Implementation restored from the local cache "
                       "(made "),
              std::string::npos)
        << n << ": " << log;
  }
  // The restored variants' reports give the figures the runs gave.
  EXPECT_EQ(FigureColumns(ReadAll(project + "/explore/results.csv")), figures);
  // A restored variant is adopted as one that ran.
  EXPECT_EQ(flow::AdoptVariant(project, "COUNTER.1", 2), "");
  EXPECT_EQ(ReadAll(project + "/COUNTER.bit"),
            ReadAll(project + "/explore/2/COUNTER.bit"));
}

// Each front end told not to use the cache runs its tools for real, where
// the same run with the cache would restore.
struct BypassRow {
  const char* name;
  std::vector<std::string> withCache;
  std::vector<std::string> bypassed;
  bool cacheOff;       // KELT_CACHE=off, where the front end has no --no-cache
  const char* tool;    // the data-making tool the bypassed run starts
  std::size_t runs;    // of it
  const char* product; // made again in the project, or none there
  bool timingReady = false; // timing data and the netlist's mark first
};

void PrintTo(const BypassRow& row, std::ostream* os) {
  *os << row.name;
}

class BypassE2E : public RestoreE2E,
                  public ::testing::WithParamInterface<BypassRow> {};

TEST_P(BypassE2E, RunsTheToolsForReal) {
  const BypassRow& row = GetParam();
  if (row.timingReady)
    TimingReady();
  const Finished filled = Run(row.withCache);
  ASSERT_EQ(filled.status, 0) << filled.err;
  // Out of date for the update; --run and the variants run anyway.
  if (*row.product != '\0')
    fs::remove(project + "/" + row.product);
  const std::size_t before = standins->Runs().size();
  if (row.cacheOff)
    SetEnvironment("KELT_CACHE", "off");
  const Finished real = Run(row.bypassed);
  UnsetEnvironment("KELT_CACHE");
  ASSERT_EQ(real.status, 0) << real.err;
  EXPECT_EQ(MakeToolsSince(*standins, before).count(row.tool), row.runs)
      << real.err;
  EXPECT_EQ(real.err.find("restored from"), std::string::npos) << real.err;
  if (*row.product != '\0') {
    EXPECT_TRUE(fs::exists(project + "/" + row.product));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, BypassE2E,
    ::testing::Values(
        BypassRow{"Run",
                  {"--run", "implement"},
                  {"--run", "implement", "--no-cache"},
                  false,
                  "qbuild",
                  1,
                  "COUNTER.bit"},
        BypassRow{"Update",
                  {"--update"},
                  {"--update", "--no-cache"},
                  false,
                  "qbuild",
                  1,
                  "COUNTER.bit"},
        BypassRow{"Explore",
                  {"--explore", "--routing", "1-2", "--engine", "local"},
                  {"--explore", "--routing", "1-2", "--engine", "local"},
                  true,
                  "qbuild",
                  2,
                  ""},
        BypassRow{"RunNetlist",
                  {"--run", "funcsim"},
                  {"--run", "funcsim", "--no-cache"},
                  false,
                  "snl",
                  1,
                  "snl.log"},
        BypassRow{"RunTimingData",
                  {"--run", "timesim"},
                  {"--run", "timesim"},
                  true,
                  "runTsim.bat",
                  1,
                  "COUNTER.log",
                  true}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::test
