// Stop end to end: the real launcher and a real batch run of a stand-in that
// ignores the terminate signal and forks children. Stop must end all of
// them, leave nothing running and unwind the step; it must never touch a
// process KELT did not start.
#include "core/ToolWatch.h"

#include "core/BatchRun.h"
#include "core/Launcher.h"
#include "core/RunObserver.h"
#include "platform/ProcessLauncher.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/XvfbServer.h"

#include <QFileSystemWatcher>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>

namespace kelt {
namespace {

using test::StandinRun;

constexpr int kChildren = 2;

// Records what the watcher is told.
struct RecordingWatcher final : ToolWatcher {
  void ToolStarted(const WatchedTool& tool) override {
    started.push_back(tool);
  }
  void ToolEnded(const WatchedTool& tool, const ToolResult& end) override {
    ended.push_back(tool);
    exits.push_back(end);
  }
  std::vector<WatchedTool> started;
  std::vector<WatchedTool> ended;
  std::vector<ToolResult> exits;
};

bool StubbornAndChildrenUp(const std::vector<StandinRun>& runs) {
  int children = 0;
  bool parent = false;
  for (const StandinRun& run : runs) {
    children += run.forkedChild ? 1 : 0;
    parent = parent || run.stubborn;
  }
  return parent && children == kChildren;
}

class StopE2E : public test::InProcessE2E {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    std::filesystem::current_path(dir.Path());
    SetToolWatcher(&watcher);
  }
  void TearDown() override {
    SetToolWatcher(nullptr);
    InProcessE2E::TearDown();
  }

  // Presses Stop once the stubborn tool and its children are all up, from
  // the event loop the step's wait runs.
  void StopWhenUp() {
    std::ofstream(standins->JournalPath(), std::ios::app).close();
    m_journalWatch = std::make_unique<QFileSystemWatcher>(
        QStringList{QString::fromStdString(standins->JournalPath())});
    QObject::connect(
        m_journalWatch.get(), &QFileSystemWatcher::fileChanged, [this] {
          if (m_pressed || !StubbornAndChildrenUp(standins->Runs()))
            return;
          m_pressed = true;
          QTimer::singleShot(0, [this] {
            const auto before = std::chrono::steady_clock::now();
            stopResult = StopWaitedTool();
            stopTook = std::chrono::steady_clock::now() - before;
          });
        });
    // A tool that never comes up must not hang the test: the guard kills
    // the whole journal's stand-ins, which ends the wait as a failure.
    m_guard.setSingleShot(true);
    QObject::connect(&m_guard, &QTimer::timeout,
                     [this] { standins->KillRunning(); });
    m_guard.start(std::chrono::seconds(20));
  }

  RecordingWatcher watcher;
  bool stopResult = false;
  std::chrono::steady_clock::duration stopTook{};

private:
  std::unique_ptr<QFileSystemWatcher> m_journalWatch;
  QTimer m_guard;
  bool m_pressed = false;
};

// How the stubborn tool's children are started.
struct Forked {
  const char* what;
  bool leaveSession; // double fork and setsid, as a daemon does
};

void PrintTo(const Forked& forked, std::ostream* os) {
  *os << forked.what;
}

class StopForked : public StopE2E,
                   public ::testing::WithParamInterface<Forked> {};

// Gone, and reaped: no zombie is left with KELT, which adopted it.
bool Reaped(std::int64_t pid) {
  return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

TEST_P(StopForked, EndsAToolThatIgnoresTerminateAndEverythingItForked) {
  standins->Set("snl", "STUBBORN", std::to_string(kChildren));
  if (GetParam().leaveSession)
    standins->Set("snl", "LEAVE_SESSION", "1");
  StopWhenUp();
  {
    const RunStepScope step(ChartStep::FunctionalSimulation);
    ASSERT_TRUE(
        RunThroughBatch(Redirected(Command("snl ").Arg("cpu.1"), "snl.log"),
                        WindowStyle::Maximized, kPldErrorFileName));
    EXPECT_TRUE(stopResult);
    EXPECT_TRUE(StepStopped());
    EXPECT_FALSE(ToolStoppable());

    // The step unwinds: what it would start next starts nothing.
    ShowLogInNotepad("snl.log");
    EXPECT_TRUE(test::RunsOf(standins->Runs(), "notepad").empty());
  }
  RecordProperty(
      "stop_ms",
      static_cast<int>(
          std::chrono::duration_cast<std::chrono::milliseconds>(stopTook)
              .count()));

  const std::vector<StandinRun> runs = standins->Runs();
  ASSERT_TRUE(StubbornAndChildrenUp(runs));
  for (const StandinRun& run : runs) {
    EXPECT_FALSE(test::ProcessRuns(run.pid)) << run.tool << " " << run.pid;
    if (run.forkedChild && GetParam().leaveSession) {
      EXPECT_TRUE(Reaped(run.pid)) << run.pid;
    }
  }
  // The batch file is cleaned up as after any run.
  EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/exebat.bat"));

  ASSERT_EQ(watcher.ended.size(), 1u);
  EXPECT_EQ(watcher.ended[0].command, "snl cpu.1 > snl.log");
  EXPECT_EQ(watcher.ended[0].outputFile, "snl.log");
  EXPECT_EQ(watcher.exits[0].ending, ToolResult::Ending::Stopped);
  // After the step the message line still says what was stopped, and the
  // next step starts afresh.
  EXPECT_EQ(user.MessageLine(), "Stopped: snl cpu.1 > snl.log");
  EXPECT_FALSE(StepStopped());
}

INSTANTIATE_TEST_SUITE_P(Children, StopForked,
                         ::testing::Values(Forked{"in the tool's session",
                                                  false},
                                           Forked{"left the session", true}),
                         [](const ::testing::TestParamInfo<Forked>& row) {
                           return std::string(row.param.leaveSession
                                                  ? "LeftTheSession"
                                                  : "InTheSession");
                         });

TEST_F(StopE2E, TouchesNothingKeltDidNotStart) {
  // Nothing waited for: Stop does nothing.
  EXPECT_FALSE(StopWaitedTool());
  EXPECT_FALSE(StepStopped());
  // A process of someone else's (the test itself, and its session) is
  // refused; were it signalled, the test would end here.
  EXPECT_FALSE(launcher->SignalSession(::getpid(), false));
  EXPECT_FALSE(launcher->SignalSession(::getsid(0), true));
}

TEST_F(StopE2E, ToolThatEndsOnTerminateIsNotKilled) {
  // An ordinary tool ends on the terminate signal: no kill is needed, and
  // the exit shows the signal.
  standins->Set("snl", "CLOSE_AFTER_SECONDS", "30");
  standins->Set("snl", "OUTPUT_LINES", "1");
  std::ofstream(standins->JournalPath(), std::ios::app).close();
  QFileSystemWatcher journal({QString::fromStdString(standins->JournalPath())});
  bool pressed = false;
  QObject::connect(&journal, &QFileSystemWatcher::fileChanged, [&] {
    if (!pressed && !test::RunsOf(standins->Runs(), "snl").empty()) {
      pressed = true;
      QTimer::singleShot(0, [this] { stopResult = StopWaitedTool(); });
    }
  });
  (void)ShellAndWait(Command("snl ").Arg("cpu.1"), WindowStyle::Maximized);
  EXPECT_TRUE(stopResult);
  ASSERT_EQ(watcher.exits.size(), 1u);
  // Stop ended it, on the terminate signal alone (no kill).
  EXPECT_EQ(watcher.exits[0].ending, ToolResult::Ending::Stopped);
  EXPECT_EQ(watcher.exits[0].signal, SIGTERM);
  ClearStepStopped();
}

} // namespace
} // namespace kelt
