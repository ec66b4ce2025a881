// The real launcher port without a display: programs start with their
// arguments as they are, in the current directory, batch files run under the
// command interpreter, waits return the exit, tasks come from /proc, and key
// sending says why it cannot work.
#include "platform/ProcessLauncher.h"

#include "core/WaitState.h"

#include "tests/support/Environment.h"
#include "tests/support/OtherUser.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace kelt {
namespace {

using test::StandinEnvironment;

class ProcessLauncherTest : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* display = std::getenv("DISPLAY")) {
      m_display = display;
      kelt::test::UnsetEnvironment("DISPLAY");
    }
    m_cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
  }
  void TearDown() override {
    std::filesystem::current_path(m_cwd);
    if (!m_display.empty()) {
      kelt::test::SetEnvironment("DISPLAY", m_display.c_str());
    }
  }
  std::vector<std::string> Modules(std::int64_t pid) {
    std::vector<std::string> names;
    for (const TaskEntry& task : launcher.Tasks()) {
      if (task.pid == pid) {
        names.push_back(task.moduleName);
      }
    }
    return names;
  }

  test::TempDir dir;
  // Declared after dir because it is built from its path; members are initialised in this order.
  StandinEnvironment standins{dir.Path()};
  ProcessLauncher launcher;

private:
  std::string m_display;
  std::filesystem::path m_cwd;
};

TEST_F(ProcessLauncherTest, ArgumentsArriveAsTheyAreAndRunNothingElse) {
  const std::string project = dir.MakeDir("my project");
  const std::vector<std::string> names = {
      "a;touch INJECTED1", "$(touch INJECTED2)", "`touch INJECTED3`",
      "it's \"quoted\"", "tab\there"};
  Command command("snl ");
  for (const std::string& name : names) {
    command.Fixed(" ").Arg(project + "/" + name);
  }
  const StartResult started = launcher.Start(command, WindowStyle::Normal);
  ASSERT_TRUE(started.started) << started.error;
  const ToolResult exit = launcher.WaitForExit(started.pid);
  EXPECT_EQ(exit.ending, ToolResult::Ending::Exited);
  EXPECT_EQ(exit.exitStatus, 0);
  EXPECT_FALSE(launcher.IsAlive(started.pid));

  const auto runs = standins.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].tool, "snl");
  EXPECT_EQ(runs[0].pid, started.pid);
  EXPECT_EQ(std::filesystem::path(runs[0].cwd),
            std::filesystem::path(dir.Path()));
  ASSERT_EQ(runs[0].args.size(), names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(runs[0].args[i], project + "/" + names[i]);
  }
  for (const char* marker : {"INJECTED1", "INJECTED2", "INJECTED3"}) {
    EXPECT_FALSE(std::filesystem::exists(dir / marker)) << marker;
    EXPECT_FALSE(std::filesystem::exists(project + "/" + marker)) << marker;
  }
}

TEST_F(ProcessLauncherTest, ExitCodeAndCrashAreReported) {
  standins.Set("qbuild", "FAIL", "1");
  const StartResult failing =
      launcher.Start(Command("QBUILD.EXE -p x"), WindowStyle::Maximized);
  ASSERT_TRUE(failing.started) << failing.error;
  EXPECT_EQ(launcher.WaitForExit(failing.pid).exitStatus, 1);

  standins.Set("epfit", "CLOSE_AFTER_SECONDS", "30");
  const StartResult hanging =
      launcher.Start(Command("epfit"), WindowStyle::Normal);
  ASSERT_TRUE(hanging.started);
  EXPECT_TRUE(launcher.IsAlive(hanging.pid));
  ::kill(static_cast<pid_t>(hanging.pid), SIGKILL);
  const ToolResult killed = launcher.WaitForExit(hanging.pid);
  EXPECT_EQ(killed.ending, ToolResult::Ending::Signalled);
  EXPECT_EQ(killed.signal, SIGKILL);
  EXPECT_EQ(launcher.WaitForExit(4242424).ending,
            ToolResult::Ending::Ended); // not ours
}

TEST_F(ProcessLauncherTest, ExitOfAProgramNobodyWaitsForIsToldFromTheLoop) {
  standins.Set("qbuild", "FAIL", "1");
  const StartResult started =
      launcher.Start(Command("qbuild"), WindowStyle::Normal);
  ASSERT_TRUE(started.started) << started.error;
  std::optional<ToolResult> told;
  launcher.NotifyExit(started.pid,
                      [&](const ToolResult& exit) { told = exit; });
  // Only the event loop tells.
  EXPECT_TRUE(test::WaitUntil([&] { return told.has_value(); }));
  ASSERT_TRUE(told.has_value());
  EXPECT_EQ(told->ending, ToolResult::Ending::Exited);
  EXPECT_EQ(told->exitStatus, 1);
  // Asked once it has ended: told at once.
  std::optional<ToolResult> late;
  launcher.NotifyExit(started.pid,
                      [&](const ToolResult& exit) { late = exit; });
  ASSERT_TRUE(late.has_value());
  EXPECT_EQ(late->exitStatus, 1);
}

// How KELT ends while it waits.
struct Ending {
  const char* name;
  bool stopped; // a stop signal or broken pipe, not the designer leaving
};

void PrintTo(const Ending& ending, std::ostream* os) {
  *os << ending.name;
}

class ProcessLauncherEnding : public ProcessLauncherTest,
                              public ::testing::WithParamInterface<Ending> {};

// Leaving the program ends a wait for a program that runs on: the wait
// returns instead of spinning in a loop that can no longer run, and says it
// was given up (a failure, never a success). When the designer leaves, the
// program runs on; when KELT is stopped, the program goes first: stopped
// and reaped before the wait returns.
TEST_P(ProcessLauncherEnding, EndsTheWaitAsGivenUp) {
  standins.Set("kdebug", "CLOSE_AFTER_SECONDS", "60");
  const StartResult started =
      launcher.Start(Command("kdebug"), WindowStyle::Normal);
  ASSERT_TRUE(started.started) << started.error;
  ToolResult result = ToolResult::ExitedWith(0);
  bool returned = false;
  // As in the program: leaving is chosen while the wait runs inside the
  // event loop.
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(100, [&] {
      if (GetParam().stopped)
        launcher.StopWaitedAtEnd();
      SetProgramEnding();
    });
    result = launcher.WaitForExit(started.pid);
    launcher.WaitForChange({started.pid});
    launcher.WaitForStartup(started.pid, std::chrono::seconds(30));
    returned = true;
  });
  QCoreApplication::exec();
  ResetProgramEndingForTest();
  EXPECT_TRUE(returned);
  EXPECT_EQ(result.ending, ToolResult::Ending::Abandoned);
  EXPECT_TRUE(result.Failed());
  if (GetParam().stopped) {
    EXPECT_FALSE(test::ProcessRuns(started.pid));
    // Reaped: no zombie is left for init.
    EXPECT_NE(::kill(static_cast<pid_t>(started.pid), 0), 0);
    return;
  }
  EXPECT_TRUE(launcher.IsAlive(started.pid));
  EXPECT_TRUE(test::ProcessRuns(started.pid));
  ::kill(static_cast<pid_t>(started.pid), SIGKILL);
  EXPECT_EQ(launcher.WaitForExit(started.pid).ending,
            ToolResult::Ending::Signalled);
}

// When the launcher goes, what it waits for and what it left running part
// ways once KELT is stopped: a program to be waited for is stopped with
// what it started, even one that ignores the terminate signal; a program
// left running for the designer stays. When the designer leaves, both stay.
TEST_P(ProcessLauncherEnding, ItsEndStopsWaitedProgramsOnlyWhenStopped) {
  standins.Set("qbuild", "STUBBORN", "1");
  standins.Set("edifout", "CLOSE_AFTER_SECONDS", "60");
  std::int64_t waited = 0;
  std::int64_t left = 0;
  {
    ProcessLauncher ending;
    const StartResult tool =
        ending.Start(Command("qbuild"), WindowStyle::Normal, Lifetime::Waited);
    const StartResult other = ending.Start(
        Command("edifout"), WindowStyle::Normal, Lifetime::LeftRunning);
    ASSERT_TRUE(tool.started && other.started);
    waited = tool.pid;
    left = other.pid;
    ASSERT_TRUE(standins.WaitFor([](const std::vector<test::StandinRun>& runs) {
      return !test::RunsOf(runs, "edifout").empty() &&
             std::any_of(
                 runs.begin(), runs.end(),
                 [](const test::StandinRun& run) { return run.stubborn; });
    }));
    if (GetParam().stopped)
      ending.StopWaitedAtEnd();
  }
  EXPECT_TRUE(test::ProcessRuns(left));
  if (GetParam().stopped) {
    EXPECT_FALSE(test::ProcessRuns(waited));
    EXPECT_NE(::kill(static_cast<pid_t>(waited), 0), 0) << "not reaped";
    for (const test::StandinRun& run : test::RunsOf(standins.Runs(), "qbuild"))
      EXPECT_FALSE(test::ProcessRuns(run.pid)) << "a child of the tool is left";
    // The one left running is all there is to end.
    EXPECT_EQ(standins.KillRunning(), 1);
  } else {
    EXPECT_TRUE(test::ProcessRuns(waited));
    // The tool, its child and the other program.
    EXPECT_EQ(standins.KillRunning(), 3);
    ::waitpid(static_cast<pid_t>(waited), nullptr, 0);
  }
  ::waitpid(static_cast<pid_t>(left), nullptr, 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, ProcessLauncherEnding,
                         ::testing::Values(Ending{"DesignerLeaves", false},
                                           Ending{"KeltIsStopped", true}),
                         [](const ::testing::TestParamInfo<Ending>& row) {
                           return std::string(row.param.name);
                         });

TEST_F(ProcessLauncherTest, MissingProgramDoesNotStart) {
  const StartResult started =
      launcher.Start(Command("nosuchtool -x"), WindowStyle::Normal);
  EXPECT_FALSE(started.started);
  EXPECT_NE(started.error.find("nosuchtool"), std::string::npos);
  EXPECT_FALSE(launcher.Start(Command(""), WindowStyle::Normal).started);
  // A command with a path is tried at that path only, and nothing exists there.
  EXPECT_FALSE(
      launcher.Start(Command(dir / "none/x"), WindowStyle::Normal).started);
}

TEST_F(ProcessLauncherTest, BatchFileOfTheCurrentDirectoryRunsWithRedirection) {
  // The file is written in upper case and started in lower case, so the launcher has to find it
  // regardless of case. The quotes and the redirection are left to the interpreter, which passes
  // "cpu 1.sch" as one argument.
  dir.Write("EXEBAT.BAT", "snl 'cpu 1.sch' > snl.log\n");
  const StartResult started =
      launcher.Start(Command("./exebat.bat"), WindowStyle::Maximized);
  ASSERT_TRUE(started.started) << started.error;
  // The log is complete only once the batch has ended, so this comes before it is read.
  launcher.WaitForExit(started.pid);
  EXPECT_NE(test::ReadBytes(dir / "snl.log").find("0 error(s)"),
            std::string::npos);
  const auto runs = standins.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"cpu 1.sch"}));
}

// The current directory is the project: a program there named like a tool
// is not what a bare name starts, whether a tool of that name is installed
// or not.
TEST_F(ProcessLauncherTest, BareNameNeverStartsAProgramOfTheCurrentDirectory) {
  // Two of these share their name with an installed tool and two do not, which covers both a hit
  // and a miss in the PATH search.
  for (const char* name : {"snl", "SNL.EXE", "mytool", "exebat.bat"}) {
    const std::string file =
        dir.Write(name, "#!/bin/sh\ntouch PROJECT_CODE_RAN\n");
    // Made executable, so that only the lookup rule keeps them from running and not a missing
    // permission.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
  }
  const StartResult tool =
      launcher.Start(Command("snl cpu.1"), WindowStyle::Normal);
  ASSERT_TRUE(tool.started) << tool.error;
  launcher.WaitForExit(tool.pid);
  EXPECT_EQ(test::RunsOf(standins.Runs(), "snl").size(), 1u);
  for (const char* name : {"mytool", "exebat.bat"}) {
    const StartResult started =
        launcher.Start(Command(name), WindowStyle::Normal);
    EXPECT_FALSE(started.started) << name;
    EXPECT_NE(started.error.find("was not found in the PATH directories"),
              std::string::npos)
        << started.error;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "PROJECT_CODE_RAN"));
}

TEST_F(ProcessLauncherTest, StandinBatchRunsUnderItsOwnName) {
  // Given with its full path, so the PATH search plays no part. The two blanks before cpu still
  // give a single argument.
  const StartResult started =
      launcher.Start(Command(test::StandinBinDir() + "/runTsim.bat  cpu"),
                     WindowStyle::Maximized);
  ASSERT_TRUE(started.started) << started.error;
  launcher.WaitForExit(started.pid);
  const auto runs = standins.Runs();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].tool, "runTsim.bat");
  EXPECT_EQ(runs[0].args, (std::vector<std::string>{"cpu"}));
}

TEST_F(ProcessLauncherTest, TasksShowModuleNamesWhileRunning) {
  standins.Set("", "CLOSE_AFTER_SECONDS", "30");
  standins.Set("wavel", "NO_WINDOW", "1");
  const StartResult snl = launcher.Start(Command("snl x"), WindowStyle::Normal);
  const StartResult wavel =
      launcher.Start(Command("wavel "), WindowStyle::Normal);
  ASSERT_TRUE(snl.started && wavel.started);
  ASSERT_TRUE(
      standins.WaitFor([](const auto& runs) { return runs.size() == 2; }));
  EXPECT_EQ(Modules(snl.pid), (std::vector<std::string>{"snl"}));
  // The waveform viewer runs as the schematic editor's module.
  EXPECT_EQ(Modules(wavel.pid), (std::vector<std::string>{"SKTCH450"}));
  EXPECT_EQ(Modules(::getpid()).size(), 1u);
  // Each task's command line after its program word, as it was started,
  // blanks in a word kept.
  EXPECT_EQ(launcher.TaskArguments(snl.pid), (std::vector<std::string>{"x"}));
  EXPECT_TRUE(launcher.TaskArguments(wavel.pid).empty());
  const StartResult words =
      launcher.Start(Command("quvex -x ").Arg("a b"), WindowStyle::Normal);
  ASSERT_TRUE(words.started);
  ASSERT_TRUE(
      standins.WaitFor([](const auto& runs) { return runs.size() == 3; }));
  EXPECT_EQ(launcher.TaskArguments(words.pid),
            (std::vector<std::string>{"-x", "a b"}));
  ::kill(static_cast<pid_t>(words.pid), SIGKILL);
  launcher.WaitForExit(words.pid);
  EXPECT_TRUE(launcher.TaskArguments(words.pid).empty()) << "gone";

  // A change wait returns when a watched program ends.
  ::kill(static_cast<pid_t>(snl.pid), SIGKILL);
  launcher.WaitForChange({snl.pid, wavel.pid});
  launcher.WaitForExit(snl.pid);
  EXPECT_TRUE(Modules(snl.pid).empty()); // reaped, no zombie listed
  ::kill(static_cast<pid_t>(wavel.pid), SIGKILL);
  launcher.WaitForExit(wavel.pid);
}

TEST_F(ProcessLauncherTest, TasksAreThisUsersOnly) {
  if (!test::CanRunAsOtherUser())
    GTEST_SKIP() << "only root can run a program as another user";
  // Another user's program of the same name.
  const pid_t other = test::StartAsOtherUser("/bin/sleep", "30");
  ASSERT_GT(other, 0);
  const StartResult own =
      launcher.Start(Command("sleep 30"), WindowStyle::Normal);
  ASSERT_TRUE(own.started);

  EXPECT_EQ(Modules(own.pid), (std::vector<std::string>{"sleep"}));
  EXPECT_TRUE(Modules(other).empty()) << "another user's program is listed";
  EXPECT_TRUE(launcher.TaskArguments(other).empty());
  EXPECT_EQ(launcher.TaskArguments(own.pid), (std::vector<std::string>{"30"}));

  ::kill(other, SIGKILL);
  ::waitpid(other, nullptr, 0);
  ::kill(static_cast<pid_t>(own.pid), SIGKILL);
  launcher.WaitForExit(own.pid);
}

TEST_F(ProcessLauncherTest, WithoutDisplayThereAreNoWindowsAndNoKeys) {
  EXPECT_TRUE(launcher.Windows().empty());
  EXPECT_NE(launcher.DisplayProblem().find("DISPLAY"), std::string::npos);
  const KeysResult keys = launcher.SendKeys("{ENTER}");
  EXPECT_FALSE(keys.sent);
  EXPECT_NE(keys.error.find("DISPLAY is not set"), std::string::npos);
  // There is still no display, yet the error is about the script: the notation is checked before
  // the display.
  const KeysResult bad = launcher.SendKeys("{NOPE}");
  EXPECT_NE(bad.error.find("not valid"), std::string::npos);

  // Waiting for a window returns at once; nothing to wait for returns too.
  const StartResult started =
      launcher.Start(Command("snl"), WindowStyle::Normal);
  ASSERT_TRUE(started.started);
  // With no display no window can appear, so the five minutes are only a limit that would show up
  // as a stalled test.
  launcher.WaitForStartup(started.pid, std::chrono::minutes(5));
  launcher.WaitForChange({});
  launcher.WaitForExit(started.pid);
}

} // namespace
} // namespace kelt
