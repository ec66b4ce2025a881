// The result cache asked by every front end without a window: `kelt --run`
// in a second checkout restores what the first made and starts no make
// tool, an exploration repeated with the same ranges restores every
// variant, and each front end runs its tools for real when told not to use
// the cache. The local store is the test process's own (TempDir.cpp).
#include "ExploreChecks.h"

#include "explore/ExploreAdopt.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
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

class RestoreE2E : public ExploreFixture {};

struct SecondCheckoutRow {
  const char* name;
  std::vector<std::string> design;   // --design NAME, or the project's own
  std::vector<std::string> restored; // lines said, one per update step
  std::vector<std::string> products;
};

void PrintTo(const SecondCheckoutRow& row, std::ostream* os) {
  *os << row.name;
}

class SecondCheckoutE2E
    : public RestoreE2E,
      public ::testing::WithParamInterface<SecondCheckoutRow> {};

TEST_P(SecondCheckoutE2E, RunImplementRestoresAndStartsNoMakeTool) {
  const SecondCheckoutRow& row = GetParam();
  const std::string second = dir / "elsewhere/checkout/demo";
  fs::create_directories(fs::path(second).parent_path());
  fs::copy(project, second, fs::copy_options::recursive);

  std::vector<std::string> first = {"--run", "implement"};
  first.insert(first.end(), row.design.begin(), row.design.end());
  const Finished made = Run(first);
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(MakeToolsSince(*standins, 0).count("qbuild"), 1u) << made.err;

  const std::size_t before = standins->Runs().size();
  std::vector<std::string> again = first;
  again.insert(again.end(), {"--project", second});
  const Finished restored = Run(again);
  ASSERT_EQ(restored.status, 0) << restored.err;
  for (const std::string& line : row.restored)
    EXPECT_NE(restored.err.find("kelt: " + line +
                                " restored from the local cache (made "),
              std::string::npos)
        << line << "\n"
        << restored.err;
  EXPECT_NE(restored.err.find("kelt: implement succeeded"), std::string::npos)
      << restored.err;
  EXPECT_EQ(MakeToolsSince(*standins, before), std::multiset<std::string>{})
      << restored.err;
  for (const std::string& product : row.products)
    EXPECT_EQ(ReadAll(second + "/" + product), ReadAll(project + "/" + product))
        << product;

  // Up to date by content afterwards: the plan runs none of them again.
  std::vector<std::string> plan = {"--update", "--dry-run", "--project",
                                   second};
  plan.insert(plan.end(), row.design.begin(), row.design.end());
  const Finished dry = Run(plan);
  EXPECT_NE(dry.err.find("kelt: implement: up to date"), std::string::npos)
      << dry.err;
  if (row.restored.size() > 1) {
    EXPECT_NE(dry.err.find("kelt: synth: up to date"), std::string::npos)
        << dry.err;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SecondCheckoutE2E,
    ::testing::Values(SecondCheckoutRow{"Schematic",
                                        {},
                                        {"Implementation"},
                                        {"COUNTER.bit", "COUNTER.QZB"}},
                      // Both update steps of the chart step: the synthesis,
                      // then the vendor chain on the netlist it restored.
                      SecondCheckoutRow{"VhdlDesign",
                                        {"--design", "decoder.vhd"},
                                        {"Synthesis", "Implementation"},
                                        {"DECODER.bit"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(RestoreE2E, AnExplorationRepeatedWithTheSameRangesRestoresEveryVariant) {
  const std::vector<std::string> explore = {
      "--explore", "--placement", "1-2",  "--routing",
      "2-3",       "--engine",    "local"};
  const Finished first = Run(explore);
  ASSERT_EQ(first.status, 0) << first.err;
  ASSERT_EQ(MakeToolsSince(*standins, 0).count("qbuild"), 4u) << first.err;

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
  std::size_t qbuilds; // started by the bypassed run
  const char* product; // made again in the project, or none there
};

void PrintTo(const BypassRow& row, std::ostream* os) {
  *os << row.name;
}

class BypassE2E : public RestoreE2E,
                  public ::testing::WithParamInterface<BypassRow> {};

TEST_P(BypassE2E, RunsTheToolsForReal) {
  const BypassRow& row = GetParam();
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
  EXPECT_EQ(MakeToolsSince(*standins, before).count("qbuild"), row.qbuilds)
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
                  1,
                  "COUNTER.bit"},
        BypassRow{"Update",
                  {"--update"},
                  {"--update", "--no-cache"},
                  false,
                  1,
                  "COUNTER.bit"},
        BypassRow{"Explore",
                  {"--explore", "--routing", "1-2", "--engine", "local"},
                  {"--explore", "--routing", "1-2", "--engine", "local"},
                  true,
                  2,
                  ""}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::test
