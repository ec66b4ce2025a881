// The real launcher's captured runs: a program run in a directory to its
// end, its standard output and error kept apart and whole (more than a pipe
// holds, both at once), how it ended, why it did not start; a child it left
// holding its output does not hold the run up. And the processes a start
// leads to, found through a KELT it started, which marks its own starts as
// coming from it.
#include "platform/ProcessLauncher.h"
#include "platform/ProcessTree.h"

#include "core/CapturedRun.h"
#include "core/WaitState.h"

#include "tests/support/Environment.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace kelt {
namespace {

using Ending = ToolResult::Ending;

Command Shell(const std::string& script) {
  return Command("sh -c").Fixed(" ").Arg(script);
}

struct CaptureCase {
  const char* name;
  std::string script;
  Ending ending;
  int code; // exit status or signal
  std::size_t outputSize;
  std::string output; // when outputSize is 0
  std::string errors;
};

void PrintTo(const CaptureCase& row, std::ostream* out) {
  *out << row.name;
}

class CapturedRunTest : public ::testing::TestWithParam<CaptureCase> {
protected:
  test::TempDir dir;
  ProcessLauncher launcher;
};

TEST_P(CapturedRunTest, OutputAndEndAreTheProgramsOwn) {
  const CaptureCase& row = GetParam();
  const std::string where = dir.MakeDir("a dir with blanks");
  const CapturedRun run = launcher.RunCaptured(Shell(row.script), where);
  ASSERT_EQ(run.result.ending, row.ending) << run.result.error << run.errors;
  EXPECT_EQ(row.ending == Ending::Signalled ? run.result.signal
                                            : run.result.exitStatus,
            row.code);
  if (row.outputSize > 0) {
    EXPECT_EQ(run.output.size(), row.outputSize);
    EXPECT_EQ(run.errors.size(), row.outputSize);
  } else {
    EXPECT_EQ(run.output, row.output);
    EXPECT_EQ(run.errors, row.errors);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, CapturedRunTest,
    ::testing::Values(
        CaptureCase{"StreamsApartInItsDirectory",
                    "basename \"$(pwd)\"; echo oops >&2; exit 3",
                    Ending::Exited, 3, 0, "a dir with blanks\n", "oops\n"},
        CaptureCase{"NothingToRead", "cat; echo $?", Ending::Exited, 0, 0,
                    "0\n", ""},
        CaptureCase{"ASignal", "echo before; kill -KILL $$", Ending::Signalled,
                    SIGKILL, 0, "before\n", ""},
        // Either stream alone fills its pipe: both must be read while the
        // program runs.
        CaptureCase{"MoreThanThePipesHold",
                    "i=0; while [ $i -lt 40 ]; do head -c 50000 /dev/zero; "
                    "head -c 50000 /dev/zero >&2; i=$((i+1)); done",
                    Ending::Exited, 0, 2000000, "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CapturedRun, WhyItDidNotStart) {
  test::TempDir dir;
  ProcessLauncher launcher;
  const CapturedRun missing =
      launcher.RunCaptured(Command("no-such-cluster-command -h"), dir.Path());
  EXPECT_EQ(missing.result.ending, Ending::NotStarted);
  EXPECT_NE(missing.result.error.find("not found in the PATH"),
            std::string::npos)
      << missing.result.error;
  const CapturedRun nowhere =
      launcher.RunCaptured(Shell("true"), dir / "no such directory");
  EXPECT_EQ(nowhere.result.ending, Ending::NotStarted);
  EXPECT_NE(nowhere.result.error.find("no such directory does not exist"),
            std::string::npos)
      << nowhere.result.error;
}

// The program ends, but a child it left in the background still holds its
// output open: the run is over when the program is.
TEST(CapturedRun, AChildLeftHoldingTheOutputDoesNotHoldTheRun) {
  test::TempDir dir;
  ProcessLauncher launcher;
  const CapturedRun run =
      launcher.RunCaptured(Shell("sleep 300 & echo $!"), dir.Path());
  ASSERT_EQ(run.result.ending, Ending::Exited) << run.result.error;
  const pid_t left = static_cast<pid_t>(std::atoll(run.output.c_str()));
  ASSERT_GT(left, 0) << run.output;
  EXPECT_TRUE(test::ProcessRuns(left));
  ::kill(left, SIGKILL);
}

TEST(CapturedRun, LeavingEndsTheWait) {
  test::TempDir dir;
  ProcessLauncher launcher;
  std::optional<CapturedRun> run;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(100, [] { SetProgramEnding(); });
    run = launcher.RunCaptured(Shell("echo $$; exec sleep 300"), dir.Path());
  });
  QCoreApplication::exec();
  ResetProgramEndingForTest();
  ASSERT_TRUE(run.has_value());
  // A wait given up because KELT is ending counts as a failed run.
  EXPECT_EQ(run->result.ending, Ending::Abandoned);
  EXPECT_TRUE(run->result.Failed());
  const pid_t pid = static_cast<pid_t>(std::atoll(run->output.c_str()));
  ASSERT_GT(pid, 0) << run->output;
  ::kill(pid, SIGKILL);
  EXPECT_EQ(launcher.WaitForExit(pid).ending, ToolResult::Ending::Signalled);
}

// A KELT started by ours starts its tools with its own launcher; what they
// start is still found from our start, even when that KELT has gone and
// they left every session of it. Here the second launcher plays that KELT:
// it runs with the environment our start gave it.
TEST(StartMark, WhatAKeltOfOursStartsIsOurs) {
  test::TempDir dir;
  test::StandinEnvironment standins(dir.Path());
  ProcessLauncher ours;
  // Marks are numbered by start: ours differs from the other's first.
  ASSERT_EQ(ours.RunCaptured(Shell("true"), dir.Path()).result.ending,
            Ending::Exited);
  const CapturedRun start = ours.RunCaptured(
      Shell("echo $$; printf %s \"$KELT_TOOL_RUN\" >&2"), dir.Path());
  ASSERT_EQ(start.result.ending, Ending::Exited) << start.result.error;
  const std::int64_t startPid = std::atoll(start.output.c_str());
  ASSERT_FALSE(start.errors.empty());
  const char* before = std::getenv("KELT_TOOL_RUN");
  const std::optional<std::string> saved =
      before ? std::optional<std::string>(before) : std::nullopt;
  kelt::test::SetEnvironment("KELT_TOOL_RUN", start.errors.c_str());
  std::int64_t tool = 0;
  {
    ProcessLauncher theirs;
    standins.Set("qbuild", "CLOSE_AFTER_SECONDS", "300");
    const StartResult started =
        theirs.Start(Command("qbuild"), WindowStyle::Normal);
    ASSERT_TRUE(started.started) << started.error;
    tool = started.pid;
  }
  if (saved)
    kelt::test::SetEnvironment("KELT_TOOL_RUN", saved->c_str());
  else
    kelt::test::UnsetEnvironment("KELT_TOOL_RUN");
  ASSERT_TRUE(standins.WaitFor([](const auto& runs) {
    return test::RunsOf(runs, "qbuild").size() == 1;
  }));
  EXPECT_TRUE(ours.SignalSession(startPid, true));
  EXPECT_TRUE(ours.WaitSessionEnd(startPid, std::chrono::seconds(10)));
  EXPECT_FALSE(test::ProcessRuns(tool));
}

TEST(ProcessTree, DescendantsThroughEveryGeneration) {
  const auto entry = [](std::int64_t pid, std::int64_t parent, char state) {
    ProcessEntry p;
    p.pid = pid;
    p.parent = parent;
    p.state = state;
    return p;
  };
  // 10 -> 11 -> 12 (a zombie) -> 13; 10 -> 14; 20 -> 21; 30 <-> 31 (numbers
  // reused while the table was read).
  const std::vector<ProcessEntry> table = {
      entry(10, 1, 'S'),  entry(11, 10, 'S'), entry(12, 11, 'Z'),
      entry(13, 12, 'R'), entry(14, 10, 'S'), entry(20, 1, 'S'),
      entry(21, 20, 'S'), entry(30, 31, 'S'), entry(31, 30, 'S')};
  auto found = Descendants(table, 10);
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<std::int64_t>{11, 13, 14}));
  EXPECT_EQ(Descendants(table, 21), std::vector<std::int64_t>{});
  found = Descendants(table, 30);
  EXPECT_EQ(found, std::vector<std::int64_t>{31});
}

TEST(ProcessTree, ThisProcessIsInTheTableAsItIs) {
  const std::vector<ProcessEntry> table = ProcessTable();
  const auto self = std::find_if(table.begin(), table.end(), [](const auto& p) {
    return p.pid == ::getpid();
  });
  ASSERT_NE(self, table.end());
  EXPECT_EQ(self->parent, ::getppid());
  EXPECT_EQ(self->session, ::getsid(0));
  EXPECT_EQ(self->group, ::getpgrp());
  EXPECT_EQ(self->user, static_cast<std::int64_t>(::geteuid()));
  EXPECT_TRUE(self->Live());
  const std::vector<std::int64_t> session = SessionMembers(::getsid(0));
  EXPECT_NE(std::find(session.begin(), session.end(), ::getpid()),
            session.end());
}

} // namespace
} // namespace kelt
