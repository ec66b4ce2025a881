// What a run's result says of itself, how a batch run's end is read as its
// tool's (in the result and in what the observer is told alike), and the
// verdict a step makes of its results and logs.
#include "core/ToolResult.h"
#include "core/Launcher.h"
#include "core/RunObserver.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace kelt {
namespace {

using Ending = ToolResult::Ending;

// An end the port reports as the user's Stop.
ToolResult StoppedEnd() {
  ToolResult end = ToolResult::SignalledBy(15);
  end.ending = Ending::Stopped;
  return end;
}

// Keeps what the observer was told at each run's end.
class Ends final : public RunObserver {
public:
  void RunStarted(const RunReport&) override {}
  // Copies the result out of the report, so the test can read it after the run is over and the
  // observer has been taken out.
  void RunEnded(const RunReport& run) override {
    results.push_back(run.result);
  }
  std::vector<ToolResult> results;
};

TEST(ToolResult, ABatchRunEndsAsItsToolDid) {
  struct Case {
    const char* what;
    ToolResult exit; // the interpreter's end, as the port reports it
    Ending ending;
    const char* failure;
  };
  const Case cases[] = {
      {"tool succeeded", ToolResult::ExitedWith(0), Ending::Exited, ""},
      {"tool failed", ToolResult::ExitedWith(2), Ending::Exited,
       "snl ended with exit status 2"},
      {"tool not found", ToolResult::ExitedWith(127), Ending::NotStarted,
       "snl could not be started: the command interpreter did not find it "
       "(exit status 127)"},
      {"tool not executable", ToolResult::ExitedWith(126), Ending::NotStarted,
       "snl could not be started: the command interpreter could not run it "
       "(exit status 126)"},
      {"tool killed", ToolResult::ExitedWith(128 + 9), Ending::Signalled,
       "snl ended on signal 9"},
      {"interpreter killed", ToolResult::SignalledBy(15), Ending::Signalled,
       "snl ended on signal 15"},
      {"stopped", StoppedEnd(), Ending::Stopped, "snl was stopped"},
      {"given up as KELT ended", ToolResult::GivenUp(), Ending::Abandoned,
       "snl was still running when KELT ended"},
  };
  test::RecordingUserPort user;
  for (const Case& c : cases) {
    test::JournalingLauncher launcher;
    launcher.exit = c.exit;
    Ends ends;
    SetRunObserver(&ends);
    const ToolResult result = ShellAndWait({.command = Command("./exebat.bat"),
                                            .style = WindowStyle::Minimized,
                                            .toolLine = "snl cpu.1 > snl.log"});
    SetRunObserver(nullptr);
    EXPECT_EQ(result.ending, c.ending) << c.what;
    EXPECT_EQ(result.command, "snl cpu.1 > snl.log") << c.what;
    EXPECT_EQ(result.FailureText(), c.failure) << c.what;
    ASSERT_EQ(ends.results.size(), 1u) << c.what;
    EXPECT_EQ(ends.results[0].FailureText(), c.failure) << c.what;
  }
  // Outside a batch run a status is the program's own.
  test::JournalingLauncher launcher;
  launcher.exit = ToolResult::ExitedWith(127);
  EXPECT_EQ(ShellAndWait(Command("quvex.exe"), WindowStyle::Normal).ending,
            Ending::Exited);
}

TEST(StepVerdict, KeepsTheFirstFailureWithItsFile) {
  test::TempDir dir;
  const std::string log = dir.Write("snl.log", "3 error(s), 1 warning(s)\r\n");
  const std::string empty = dir.Write("simprep.out", "done\r\n");
  ToolResult ok;
  ok.ending = Ending::Exited;
  ok.command = "snl cpu.1";
  ToolResult failed = ok;
  failed.exitStatus = 1;

  StepVerdict verdict;
  EXPECT_FALSE(verdict.Failed());
  verdict.Take(ok);
  EXPECT_FALSE(verdict.Failed());
  // The order matters: the log's failure comes first, so neither the failed run nor "later" may
  // replace its reason.
  verdict.LogReportsErrors(log);
  verdict.Take(failed);
  verdict.Fail("later");
  EXPECT_EQ(verdict.Reason(), "snl.log reports 3 errors (" + log + ")");

  StepVerdict uncounted;
  // This file has text but no error count, which the verdict takes as a failure too.
  uncounted.LogReportsErrors(empty);
  EXPECT_EQ(uncounted.Reason(),
            "simprep.out does not report \"0 error(s)\" (" + empty + ")");
  StepVerdict missing;
  missing.FileMissing(dir / "COUNTER.log");
  EXPECT_EQ(missing.Reason(),
            "COUNTER.log was not found (" + (dir / "COUNTER.log") + ")");
  StepVerdict exited;
  exited.Take(failed);
  EXPECT_EQ(exited.Reason(), "snl ended with exit status 1");
}

} // namespace
} // namespace kelt
