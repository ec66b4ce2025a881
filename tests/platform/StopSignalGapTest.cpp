// A stop signal that arrives between a tool's start and its wait: while the
// run observer is told of the start (the message line passes events) or
// while the key script is typed. The tool must be the launcher's from its
// start: stopped with what it started, reaped, and the run failed; and when
// the signal's reaction finds nothing to stop and only ends KELT, the wait
// still hands back no running tool.
#include "core/Launcher.h"
#include "core/RunObserver.h"
#include "core/ToolWatch.h"
#include "core/WaitState.h"
#include "platform/ProcessLauncher.h"
#include "platform/StopSignals.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

namespace kelt {
namespace {

// The real launcher, with the key sender replaced: typing a group is where
// the test's signal arrives (no display is needed for it).
class KeysAsSignalPort final : public LauncherPort {
public:
  explicit KeysAsSignalPort(ProcessLauncher& real) : m_real(real) {}
  using LauncherPort::Start;
  StartResult Start(const Command& command, WindowStyle style,
                    Lifetime lifetime) override {
    const StartResult started = m_real.Start(command, style, lifetime);
    if (started.started)
      startedPids.push_back(started.pid);
    return started;
  }
  std::string FindProgram(const std::string& word) override {
    return m_real.FindProgram(word);
  }
  bool IsAlive(std::int64_t pid) override { return m_real.IsAlive(pid); }
  ToolResult WaitForExit(std::int64_t pid) override {
    return m_real.WaitForExit(pid);
  }
  void WaitForStartup(std::int64_t, std::chrono::milliseconds) override {}
  std::vector<TaskEntry> Tasks() override { return m_real.Tasks(); }
  std::vector<TopLevelWindow> Windows() override { return {}; }
  KeysResult SendKeys(const std::string&) override {
    if (onKeys)
      onKeys();
    return {true, {}};
  }
  void WaitForChange(const std::vector<std::int64_t>& pids) override {
    m_real.WaitForChange(pids);
  }
  bool SignalSession(std::int64_t pid, bool kill) override {
    return m_real.SignalSession(pid, kill);
  }
  bool WaitSessionEnd(std::int64_t pid,
                      std::chrono::milliseconds timeout) override {
    return m_real.WaitSessionEnd(pid, timeout);
  }
  void NotifyExit(std::int64_t pid,
                  std::function<void(const ToolResult&)> done) override {
    m_real.NotifyExit(pid, std::move(done));
  }
  void StopWaitedAtEnd() override { m_real.StopWaitedAtEnd(); }

  std::function<void()> onKeys;
  std::vector<std::int64_t> startedPids; // of every start

private:
  ProcessLauncher& m_real;
};

// A user port whose event passes are real: the stop signal's reaction
// runs inside them, as in the program.
class PassingUserPort final : public test::RecordingUserPort {
public:
  void ProcessEvents() override {
    RecordingUserPort::ProcessEvents();
    QCoreApplication::processEvents();
  }
};

// Calls back when a run starts.
class StartCallback final : public RunObserver {
public:
  void RunStarted(const RunReport&) override {
    if (onStart)
      onStart();
  }
  void RunEnded(const RunReport&) override {}
  std::function<void()> onStart;
};

enum class Gap { ObserverToldOfTheStart, KeyScript };
enum class Reaction { StopThenEnd, EndOnly };

struct GapCase {
  const char* name;
  Gap gap;
  int signal;
  Reaction reaction;
};

void PrintTo(const GapCase& c, std::ostream* os) {
  *os << c.name;
}

class StopSignalGap : public ::testing::TestWithParam<GapCase> {
protected:
  void SetUp() override {
    m_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    standins = std::make_unique<test::StandinEnvironment>(dir.Path());
    // Runs a minute unless it is stopped.
    standins->Set("qbuild", "CLOSE_AFTER_SECONDS", "60");
    SetLauncherPort(&port);
    SetRunObserver(&observer);
  }
  void TearDown() override {
    SetRunObserver(nullptr);
    SetLauncherPort(nullptr);
    ResetProgramEndingForTest();
    ClearStepStopped();
    standins.reset(); // a stand-in left running fails the test
    std::filesystem::current_path(m_cwd);
  }

  test::TempDir dir;
  PassingUserPort user;
  ProcessLauncher processes;
  KeysAsSignalPort port{processes};
  StartCallback observer;
  std::unique_ptr<test::StandinEnvironment> standins;

private:
  std::filesystem::path m_cwd;
};

TEST_P(StopSignalGap, StopsAndReapsTheToolAndFailsTheRun) {
  const GapCase& c = GetParam();
  int reactions = 0;
  // The front ends' reaction: what KELT waits for goes with it, Stop as the
  // command does, then leave.
  const StopSignals caught([&] {
    ++reactions;
    Launcher().StopWaitedAtEnd();
    if (c.reaction == Reaction::StopThenEnd)
      StopWaitedTool();
    SetProgramEnding();
  });
  ASSERT_TRUE(caught.Problem().empty()) << caught.Problem();
  // The signal comes while events pass in the gap, as a message line
  // shown or a key script typed lets them.
  auto signalInTheGap = [&] {
    ::raise(c.signal);
    User().ProcessEvents();
  };
  ToolResult result;
  if (c.gap == Gap::ObserverToldOfTheStart) {
    observer.onStart = signalInTheGap;
    result = ShellAndWait(Command("qbuild -p x"), WindowStyle::Minimized);
  } else {
    port.onKeys = signalInTheGap;
    result = ToolLaunch(Command("qbuild -p x"), WindowStyle::Minimized,
                        "{ENTER}", true, false);
  }
  EXPECT_EQ(reactions, 1);
  EXPECT_TRUE(result.Failed()) << result.FailureText();
  EXPECT_EQ(result.ending, c.reaction == Reaction::StopThenEnd
                               ? ToolResult::Ending::Stopped
                               : ToolResult::Ending::Abandoned);
  // Nothing of the tool is left, not even a zombie.
  ASSERT_EQ(port.startedPids.size(), 1u);
  for (const std::int64_t pid : port.startedPids) {
    EXPECT_FALSE(test::ProcessRuns(pid)) << pid;
    EXPECT_TRUE(::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
        << pid << " was not reaped";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, StopSignalGap,
    ::testing::Values(
        GapCase{"TerminateWhileTheObserverIsTold", Gap::ObserverToldOfTheStart,
                SIGTERM, Reaction::StopThenEnd},
        GapCase{"HangUpWhileTheObserverIsTold", Gap::ObserverToldOfTheStart,
                SIGHUP, Reaction::StopThenEnd},
        GapCase{"InterruptWhileTheObserverIsTold", Gap::ObserverToldOfTheStart,
                SIGINT, Reaction::StopThenEnd},
        GapCase{"TerminateDuringTheKeyScript", Gap::KeyScript, SIGTERM,
                Reaction::StopThenEnd},
        GapCase{"HangUpDuringTheKeyScript", Gap::KeyScript, SIGHUP,
                Reaction::StopThenEnd},
        GapCase{"EndingAloneWhileTheObserverIsTold",
                Gap::ObserverToldOfTheStart, SIGTERM, Reaction::EndOnly},
        GapCase{"EndingAloneDuringTheKeyScript", Gap::KeyScript, SIGTERM,
                Reaction::EndOnly}),
    [](const ::testing::TestParamInfo<GapCase>& row) {
      return std::string(row.param.name);
    });

} // namespace
} // namespace kelt
