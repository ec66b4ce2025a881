// Names that a shell would split or run, through the implementation run with
// the real launcher and the stand-in tools under a private Xvfb: the design
// stem and the signature reach every tool as single arguments, in order,
// and nothing else runs.
#include "core/LauncherPort.h"
#include "implement/CORK01M.h"
#include "implement/ImplementationRun.h"
#include "implement/QRVW02M.h"
#include "platform/ProcessLauncher.h"
#include "tests/implement/CorvatFixture.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/WaitingUserPort.h"
#include "tests/support/XvfbServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace kelt {
namespace {

using Lines = std::vector<std::string>;
using test::StandinRun;

// Each part would betray a different mistake: the leading "-f" reads as an option, the blanks
// split the name, ";" and "$(...)" run a command, and the two unmatched quotes upset anything that
// parses quoting. A shell that ran it would create a file called pwned, which the test looks for
// at the end.
const std::string kStem = "-f my top;$(touch pwned)'\"";
const std::string kSignature = "a b;`touch pwned`";

struct ArgumentsCase {
  const char* name;
  std::string family;
  std::string part;
  std::string package;
  std::string speed;
  // The text "<project>/<stem>.OUT" is a placeholder, since the project's path is known only after
  // SetUp; the test body swaps in the real path before it compares.
  std::vector<Lines> expected; // tool, then its arguments, per run
};

// gtest finds this by argument-dependent lookup and names a failing case by it instead of dumping
// the struct's bytes.
void PrintTo(const ArgumentsCase& c, std::ostream* os) {
  *os << c.name;
}

class ImplementationArgumentsE2E
    : public test::InProcessE2E,
      public ::testing::WithParamInterface<ArgumentsCase> {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    project = std::make_unique<test::CorvatProject>(GetParam().family,
                                                    kStem + ".1", "SCHEMATIC");
    // The tools write their outputs where they run: the project.
    std::filesystem::current_path(project->Project());
    standins->Set("notepad", "CLOSE_AFTER_SECONDS", "0.5");
    // Over the project's recording ports.
    UsePorts();
  }
  void TearDown() override {
    // The project's recording ports hand the real ones back first.
    project.reset();
    InProcessE2E::TearDown();
  }

  std::unique_ptr<test::CorvatProject> project;
};

TEST_P(ImplementationArgumentsE2E, EachNameIsOneArgument) {
  const ArgumentsCase& c = GetParam();
  EpldOptions().Signature = kSignature;
  EpldOptions().ProduceStaticTimRep = 1;
  EpldOptions().ProducePinFreezeFile = 1;
  EpldOptions().ProduceDeviceProgData = 1;
  ImplementationDialog().Part = c.part;
  ImplementationDialog().Package = c.package;
  ImplementationDialog().Speed = c.speed;
  CorvatDialog d = LoadCorvatDialog();
  ASSERT_TRUE(d.cmdOK.enabled);
  EXPECT_EQ(ConfirmImplementation(d), CorvatOutcome::Close);

  std::vector<Lines> runs;
  for (const StandinRun& run : standins->Runs()) {
    EXPECT_TRUE(run.ended) << run.tool;
    Lines line{run.tool};
    line.insert(line.end(), run.args.begin(), run.args.end());
    runs.push_back(line);
  }
  std::vector<Lines> expected = c.expected;
  for (Lines& run : expected)
    for (std::string& arg : run)
      if (arg == "<project>/<stem>.OUT")
        arg = project->Project() + "/" + kStem + ".OUT";
  EXPECT_EQ(runs, expected);
  for (const char* where : {"pwned", "../pwned"})
    EXPECT_FALSE(std::filesystem::exists(project->Project() + "/" + where));
  EXPECT_TRUE(user.boxes.empty()) << user.boxes.front().text;
}

// The families join the device name differently. Epld puts the speed before the package: QF,
// Q1732, -7 and PC44 give QFQ1732-7PC44. Fpga puts it last: Q1408, PQ160 and -6 give Q1408PQ160-6.
INSTANTIATE_TEST_SUITE_P(
    Runs, ImplementationArgumentsE2E,
    ::testing::Values(
        ArgumentsCase{"Epld",
                      "QF1700",
                      "Q1732",
                      "PC44",
                      "-7",
                      {{"epfit", "-p", "QFQ1732-7PC44", "-u", "epfit.opt", "-s",
                        kSignature, kStem, kStem + ".prg"},
                       {"tanlz", kStem},
                       {"pinkeep", kStem},
                       {"mkimage", kStem, "-s", kSignature}}},
        ArgumentsCase{"Fpga",
                      "QF1400",
                      "Q1408",
                      "PQ160",
                      "-6",
                      {{"qbuild", "-p", "Q1408PQ160-6", kStem, kStem + ".bit"},
                       {"notepad", "<project>/<stem>.OUT"}}}),
    [](const ::testing::TestParamInfo<ArgumentsCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

} // namespace
} // namespace kelt
