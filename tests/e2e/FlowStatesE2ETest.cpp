// Step states end to end on a real X server: the main window shown, the
// stand-in qbuild (which writes the bitstream and report) started through
// the real launcher as the implementation run starts it, the run recorded in
// the project's database, and an edit of the design file seen by the file
// watcher turning the Implementation badge to out of date with a reason naming
// both files.
#include "core/Launcher.h"
#include "core/RunObserver.h"
#include "flow/FlowMonitor.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"
#include "shell/FMMAIN.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "tests/support/XvfbServer.h"

#include <QLabel>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace kelt {
namespace {

using flow::Monitor;
using flow::StepState;

class FlowStatesE2E : public test::InProcessE2E {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    // A project: its directory holds SKETCHER.INI.
    project.Write("SKETCHER.INI", "[Sketcher]\r\n");
    ProjectStatus(STATUS_PROJECT, project.Path());
    ProjectStatus(STATUS_DESIGN_NAME, "top.1");
    ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
    ProjectStatus(STATUS_FAMILY, "QF1200");
    std::filesystem::current_path(project.Path());
    flow::InstallFlow();
  }
  void TearDown() override {
    if (launcher)
      flow::RemoveFlow();
    InProcessE2E::TearDown();
  }
  // Lets the event loop run until the badge's state is the wanted one, or
  // ten seconds pass.
  static bool WaitForBadge(QLabel* badge, const char* state) {
    return test::WaitUntil([&] { return badge->accessibleName() == state; },
                           std::chrono::seconds(10));
  }
  // What the implementation run does: qbuild, maximised, waited for.
  void RunQbuild() {
    const RunStepScope step(ChartStep::Implementation);
    (void)ToolLaunch(Command("qbuild -p q1200pq100-4 top top.bit"),
                     WindowStyle::Maximized, "", true, false);
  }

  test::TempDir project;
};

TEST_F(FlowStatesE2E, EditingTheDesignAfterImplementationTurnsItsBadge) {
  project.Write("SCH/top.1", "schematic");
  const auto earlier = std::chrono::file_clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(project / "SCH/top.1", earlier);
  FMMAIN window;
  window.ShowAtLoad();
  Monitor()->Refresh();
  auto* corvat = window.findChild<QToolButton*>("cmdCorvat");
  auto* badge = corvat->findChild<QLabel*>("cmdCorvatBadge");
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->accessibleName().toStdString(), "not run");

  // A failing build first, then a good one that leaves the bitstream.
  standins->Set("qbuild", "FAIL", "1");
  RunQbuild();
  ASSERT_TRUE(WaitForBadge(badge, "failed"));
  EXPECT_NE(corvat->toolTip().toStdString().find(
                "failed: qbuild ended with exit status 1 at "),
            std::string::npos)
      << corvat->toolTip().toStdString();
  standins->Set("qbuild", "FAIL", "0");
  RunQbuild();
  ASSERT_TRUE(WaitForBadge(badge, "done")) << corvat->toolTip().toStdString();
  ASSERT_TRUE(std::filesystem::exists(project / "top.bit"));

  // Some minutes later the user edits the schematic.
  for (const char* output : {"top.bit", "top.OUT"})
    std::filesystem::last_write_time(project / output,
                                     std::chrono::file_clock::now() -
                                         std::chrono::minutes(5));
  {
    std::ofstream edit(project / "SCH/top.1", std::ios::app);
    edit << " edited";
  }
  ASSERT_TRUE(WaitForBadge(badge, "out of date"))
      << corvat->toolTip().toStdString();
  // The good run's files are known by content: the reason names the change
  // of bytes.
  const std::string tip = corvat->toolTip().toStdString();
  EXPECT_EQ(tip, "out of date: top.1 changed (content) after top.bit was made");

  // Both runs are in the project's database, newest first.
  flow::RunRecord record;
  ASSERT_TRUE(record.Open(project / flow::kRunRecordFileName))
      << record.Error();
  const auto runs = record.Runs(ChartStep::Implementation, "", 10);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].command, "qbuild -p q1200pq100-4 top top.bit");
  EXPECT_EQ(runs[0].exitCode, 0);
  EXPECT_EQ(runs[1].exitCode, 1);
}

} // namespace
} // namespace kelt
