// The download step with its cable program failing every way: the main
// window's Download logic through the real launcher and the stand-in
// kdebug (run without a window), with the flow monitor recording the runs.
// In each row the run record and the step's badge say failed, for the
// reason the program's end gives.
#include "core/Launcher.h"
#include "core/ToolWatch.h"
#include "flow/FlowMonitor.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"
#include "shell/FMMAINLogic.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kelt::test {
namespace {

// Stops the tool a step waits for as soon as it has started, from the event
// loop the wait runs (as the Stop of the Tool Output window does).
class StopOnStart final : public ToolWatcher {
public:
  void ToolStarted(const WatchedTool&) override {
    QTimer::singleShot(0, [] { StopWaitedTool(); });
  }
  void ToolEnded(const WatchedTool&, const ToolResult&) override {}
};

struct DownloadCase {
  const char* name;
  const char* setting; // stand-in setting for kdebug, empty: taken off PATH
  const char* value;
  bool stop;
  const char* recorded; // how the record's failure begins
};

void PrintTo(const DownloadCase& c, std::ostream* os) {
  *os << c.name;
}

class DownloadFailure : public ::testing::TestWithParam<DownloadCase> {
protected:
  void SetUp() override {
    SetUserPort(&user);
    SetLauncherPort(&launcher);
    for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
      ProjectStatus(key, STATUS_RESET);
    ProjectStatus(STATUS_PROJECT, dir.Path());
    ProjectStatus(STATUS_DESIGN_NAME, "COUNTER.1");
    ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
    ProjectStatus(STATUS_FAMILY, "QF1400");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    standins = std::make_unique<StandinEnvironment>(dir.Path());
    flow::InstallFlow();
  }
  void TearDown() override {
    SetToolWatcher(nullptr);
    flow::RemoveFlow();
    standins.reset();
    std::filesystem::current_path(previous);
    SetLauncherPort(nullptr);
    SetUserPort(nullptr);
  }

  TempDir dir;
  RecordingUserPort user;
  ProcessLauncher launcher;
  std::unique_ptr<StandinEnvironment> standins;
  std::filesystem::path previous;
};

TEST_P(DownloadFailure, RecordAndBadgeSayFailed) {
  const DownloadCase& c = GetParam();
  standins->Set("kdebug", "NO_WINDOW", "1");
  if (*c.setting == '\0')
    standins->Hide("kdebug");
  else
    standins->Set("kdebug", c.setting, c.value);
  StopOnStart stopper;
  if (c.stop)
    SetToolWatcher(&stopper);

  DownloadButton();

  flow::FlowMonitor& monitor = *flow::Monitor();
  const std::vector<flow::RunRow> session =
      monitor.Record().LastSession("COUNTER.1", ChartStep::Download);
  const auto time = [](RunClock::time_point) { return std::string("T"); };
  const std::optional<flow::SessionOutcome> outcome =
      flow::JudgeSession(session, time);
  ASSERT_TRUE(outcome.has_value()) << "no run recorded";
  EXPECT_TRUE(outcome->failed);
  EXPECT_EQ(outcome->failure.rfind(c.recorded, 0), 0u) << outcome->failure;
  monitor.Refresh();
  EXPECT_EQ(monitor.Status(ChartStep::Download).state, flow::StepState::Failed)
      << monitor.Status(ChartStep::Download).reason;
  EXPECT_EQ(monitor.BadgeText(ChartStep::Download), "X");
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DownloadFailure,
    ::testing::Values(
        DownloadCase{"NotStarted", "", "", false,
                     "kdebug could not be started at T: KDEBUG.EXE was not "
                     "found"},
        DownloadCase{"ExitsNonZero", "FAIL", "1", false,
                     "kdebug ended with exit status 1 at T"},
        DownloadCase{"KilledBySignal", "KILLED_BY", "9", false,
                     "kdebug ended on signal 9 at T"},
        DownloadCase{"Stopped", "CLOSE_AFTER_SECONDS", "60", true,
                     "kdebug was stopped at T"}),
    [](const ::testing::TestParamInfo<DownloadCase>& row) {
      return std::string(row.param.name);
    });

} // namespace
} // namespace kelt::test
