// The result cache asked from the window: Tools, Implementation... and OK in
// the real program under a private Xvfb makes the design once; after its
// bitstream is gone, the same step from the window again restores it from
// the local store without starting the make tool (its report is still
// shown), and is up to date by content afterwards. With the cache off the
// window runs the make tool for real.
#include "ProgramDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace kelt {
namespace {

using namespace test;

struct WindowRow {
  const char* name;
  // Set for the second start of the window.
  std::vector<std::pair<std::string, std::string>> environment;
  std::size_t qbuilds; // after both starts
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

  // Tools, Implementation..., the first device (chosen, or as the dialog
  // remembers it), OK; the report shown in Notepad ends the step; then
  // File, Exit.
  void ImplementFromTheWindow(bool chooseDevice) {
    ProgramRun& kelt = Start();
    const std::string main = MainWindow();
    ASSERT_FALSE(main.empty()) << AllTitles();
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
    Keys(main, "alt+f");
    Keys(main, "x");
    ASSERT_TRUE(kelt.WaitEnded(20s)) << AllTitles();
  }
};

TEST_P(RestoreWindowE2E, ImplementationDialogOk) {
  const WindowRow& row = GetParam();
  const std::string project = Project();
  ASSERT_NO_FATAL_FAILURE(ImplementFromTheWindow(true));
  ASSERT_EQ(RunsOf(standins.Runs(), "qbuild").size(), 1u);
  const std::string made = ReadBytes(project + "/COUNTER.bit");
  std::filesystem::remove(project + "/COUNTER.bit");

  const auto own = environment;
  environment.insert(environment.end(), row.environment.begin(),
                     row.environment.end());
  ASSERT_NO_FATAL_FAILURE(ImplementFromTheWindow(false));
  EXPECT_EQ(RunsOf(standins.Runs(), "qbuild").size(), row.qbuilds);
  EXPECT_EQ(ReadBytes(project + "/COUNTER.bit"), made);

  // Up to date by content: the plan runs no implementation.
  ProgramStart plan;
  plan.arguments = {"--update", "--dry-run"};
  plan.environment = own;
  const Finished dry = StartProgram(plan).Result();
  EXPECT_NE(dry.err.find("kelt: implement: up to date"), std::string::npos)
      << dry.err;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RestoreWindowE2E,
    ::testing::Values(WindowRow{"Restores", {}, 1},
                      WindowRow{"CacheOff", {{"KELT_CACHE", "off"}}, 2}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt
