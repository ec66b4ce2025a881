// The result cache where a step's run takes one of two branches: the
// timing step of an FPGA design runs simprep for a TNL mark and the timing
// batch for an SNL mark. Switching the mark between two runs misses and
// runs the other branch's tool; what that branch makes (simprep.out) comes
// back in a further checkout, and switching back hits the first branch's
// record again.
#include "HeadlessFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace kelt::test {
namespace {

namespace fs = std::filesystem;

class RestoreBranchE2E : public HeadlessE2E {
protected:
  // A copy of the project at another place, as it is now.
  std::string Checkout(const std::string& name) {
    const std::string copy = dir / ("elsewhere/" + name + "/demo");
    fs::create_directories(fs::path(copy).parent_path());
    fs::copy(project, copy, fs::copy_options::recursive);
    return copy;
  }

  static void Mark(const std::string& in, const std::string& from,
                   const std::string& to) {
    std::string text = ReadAll(in + "/KELT.INI");
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, from.size(), to);
    std::ofstream(in + "/KELT.INI", std::ios::binary) << text;
  }

  std::size_t Count(const std::string& tool, std::size_t from) const {
    std::size_t n = 0;
    const std::vector<StandinRun> runs = standins->Runs();
    for (std::size_t i = from; i < runs.size(); ++i)
      n += runs[i].tool == tool ? 1 : 0;
    return n;
  }
};

TEST_F(RestoreBranchE2E, TimingMarkSwitchedMissesAndTheOtherBranchRuns) {
  for (const char* step : {"funcsim", "implement", "timesim"}) {
    const Finished made = Run({"--run", step, "--project", project});
    ASSERT_EQ(made.status, 0) << made.err;
  }
  ASSERT_EQ(Count("runTsim.bat", 0), 1u);
  ASSERT_EQ(Count("simprep", 0), 0u);

  // The same data, marked for the simprep branch.
  const std::string second = Checkout("second");
  const std::string third = Checkout("third");
  for (const std::string& in : {second, third})
    Mark(in, "FUNCSIM=SNL:COUNTER", "FUNCSIM=TNL:COUNTER");
  std::size_t before = standins->Runs().size();
  const Finished tnl = Run({"--run", "timesim", "--project", second});
  ASSERT_EQ(tnl.status, 0) << tnl.err;
  EXPECT_EQ(tnl.err.find("restored from"), std::string::npos) << tnl.err;
  EXPECT_EQ(Count("simprep", before), 1u) << tnl.err;
  EXPECT_EQ(Count("runTsim.bat", before), 0u) << tnl.err;
  const std::string report = ReadAll(second + "/simprep.out");
  ASSERT_FALSE(report.empty());

  // The simprep branch's report is its product: a further checkout gets it
  // back without running simprep, and is up to date by content.
  before = standins->Runs().size();
  const Finished restored = Run({"--run", "timesim", "--project", third});
  ASSERT_EQ(restored.status, 0) << restored.err;
  EXPECT_NE(restored.err.find(
                "kelt: Timing Simulation restored from the local cache (made "),
            std::string::npos)
      << restored.err;
  EXPECT_EQ(Count("simprep", before), 0u) << restored.err;
  EXPECT_EQ(ReadAll(third + "/simprep.out"), report);
  const Finished dry = Run({"--update", "--dry-run", "--project", third});
  EXPECT_NE(dry.err.find("kelt: timesim: up to date"), std::string::npos)
      << dry.err;

  // Marked back, the batch's record serves again: its log, not simprep's.
  Mark(third, "FUNCSIM=TNL:COUNTER", "FUNCSIM=SNL:COUNTER");
  fs::remove(third + "/COUNTER.log");
  before = standins->Runs().size();
  const Finished back = Run({"--run", "timesim", "--project", third});
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_NE(back.err.find("restored from the local cache"), std::string::npos)
      << back.err;
  EXPECT_EQ(Count("runTsim.bat", before) + Count("simprep", before), 0u)
      << back.err;
  EXPECT_EQ(ReadAll(third + "/COUNTER.log"), ReadAll(project + "/COUNTER.log"));
}

} // namespace
} // namespace kelt::test
