// The monitor over real launches (through the journaling launcher): runs
// land in the record with their step, text and judged log, states follow
// runs and file changes, and an unusable record is reported once.
#include "FlowFixture.h"

#include "core/FlowHooks.h"
#include "core/Launcher.h"
#include "core/ToolWatch.h"
#include "flow/ContentJudge.h"
#include "project/ProjectLock.h"
#include "project/ProjectStatus.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/Wait.h"

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace kelt::flow::test {
namespace {

using C = ChartStep;

// Gives a test a project in a temporary directory that is also the working directory, so a log
// written through dir lies where a tool line such as "snl top.1 > snl.log" puts it. A test plays
// the tool's part through the launcher's hooks, then reads the outcome from the monitor, its
// record or the recording user port.
class Monitored : public ::testing::Test {
protected:
  // InstallFlow comes last, once the user port, the project status and the working directory are
  // those of the test.
  void SetUp() override {
    SetUserPort(&user);
    // ProjectStatus outlives a test, so values left by an earlier one are cleared first. The loop
    // walks the keys by their integer value and covers just those from STATUS_DESIGN_NAME to
    // STATUS_PART.
    for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
      ProjectStatus(key, STATUS_RESET);
    // A project: its directory holds SKETCHER.INI.
    dir.Write("SKETCHER.INI", "[Sketcher]\r\n");
    ProjectStatus(STATUS_PROJECT, dir.Path());
    ProjectStatus(STATUS_DESIGN_NAME, "top.1");
    ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
    ProjectStatus(STATUS_FAMILY, "QF1200");
    previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    InstallFlow();
  }
  // Undoes SetUp before the members are destroyed: the flow goes while its project directory is
  // still current, the process then leaves that directory, and the port pointer is dropped because
  // user ends with the fixture.
  void TearDown() override {
    RemoveFlow();
    std::filesystem::current_path(previous);
    SetUserPort(nullptr);
  }
  // The design implemented an hour ago from a sheet older still, so that
  // the steps after the implementation may be done.
  void ImplementedEarlier() {
    dir.Write("SCH/top.1", "sheet");
    // The time is set after the write, because writing stamps the file with the present. Two hours
    // here against one hour for top.bit leaves the output newer than its sheet.
    std::filesystem::last_write_time(dir / "SCH/top.1",
                                     std::chrono::file_clock::now() -
                                         std::chrono::hours(2));
    dir.Write("top.bit", "bits");
    std::filesystem::last_write_time(dir / "top.bit",
                                     std::chrono::file_clock::now() -
                                         std::chrono::hours(1));
  }
  // Runs the event loop until the monitor's states change, or 5 s pass.
  bool WaitForStates() {
    bool changed = false;
    // Only a signal sent after this connection counts. The lambda refers to the local flag, so the
    // connection must be cut before the function returns.
    const QMetaObject::Connection seen = QObject::connect(
        Monitor(), &FlowMonitor::StatesChanged, [&changed] { changed = true; });
    const bool held = kelt::test::WaitUntil([&changed] { return changed; },
                                            std::chrono::seconds(5));
    QObject::disconnect(seen);
    return held;
  }

  kelt::test::TempDir dir;
  kelt::test::RecordingUserPort user;
  // Its onStart hook runs at a launch and lets a test write the files the tool would have left; a
  // startError makes the launch fail instead.
  kelt::test::JournalingLauncher launcher;
  // The working directory belongs to the whole process, so it is kept here for TearDown to
  // restore.
  std::filesystem::path previous;
};

TEST_F(Monitored, ABatchRunIsRecordedUnderItsToolLineWithItsLogJudged) {
  // The log is written at the launch, so it is in place when the run ends and is judged.
  launcher.onStart = [this](const auto&) {
    dir.Write("snl.log", "snl: 3 error(s), 1 warning(s)\r\n");
  };
  {
    // The run takes its step from the scope that is open at the launch; the block closes the scope
    // before the record is read.
    const RunStepScope step(C::FunctionalSimulation);
    (void)ShellAndWait({.command = Command("./exebat.bat"),
                        .style = WindowStyle::Minimized,
                        .toolLine = "snl top.1 > snl.log"});
  }
  // nullopt asks for runs whatever their step, unlike C::None, which asks for those that belong to
  // no step.
  const std::vector<RunRow> runs =
      Monitor()->Record().Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 1u);
  // The record shows the toolLine, not the ./exebat.bat command that was launched.
  EXPECT_EQ(runs[0].command, "snl top.1 > snl.log");
  EXPECT_EQ(runs[0].step, C::FunctionalSimulation);
  EXPECT_EQ(runs[0].design, "top.1");
  // Compared with current_path(), which gives the resolved directory; the text of dir.Path() may
  // differ from it when a symbolic link is on the way.
  EXPECT_EQ(std::filesystem::path(runs[0].directory),
            std::filesystem::current_path());
  // The redirection in the tool line names the log, and its summary "3 error(s), 1 warning(s)"
  // gives the counts 3 and 1.
  EXPECT_EQ(runs[0].errors, 3);
  EXPECT_EQ(runs[0].warnings, 1);
  // An error count above zero in the log is enough to fail the step, and the reason names both the
  // log and the count.
  const StepStatus status = Monitor()->Status(C::FunctionalSimulation);
  EXPECT_EQ(status.state, StepState::Failed);
  EXPECT_NE(status.reason.find("failed: snl.log reports 3 error(s) of snl"),
            std::string::npos)
      << status.reason;
}

TEST_F(Monitored, AStepShowsRunningWhileItsToolRuns) {
  StepState during = StepState::NotRun;
  std::string badge;
  ImplementedEarlier();
  {
    const RunStepScope step(C::Download);
    // Start and wait are taken apart here, because ShellAndWait would return only after the run
    // and leave no moment to look at the running step.
    const StartResult started =
        Launcher().Start(Command("kdebug"), WindowStyle::Normal);
    ASSERT_TRUE(started.started);
    // The step counts as running from this object on until End is given the exit result, so the
    // state and the badge have to be read in between.
    ObservedRun run{Command("kdebug")};
    during = Monitor()->Status(C::Download).state;
    badge = Monitor()->BadgeText(C::Download);
    (void)run.End(Launcher().WaitForExit(started.pid));
  }
  EXPECT_EQ(during, StepState::Running);
  // The elapsed time (a loaded machine may take a second), no expected
  // time before the step has run once.
  EXPECT_TRUE(badge == "0:00" || badge == "0:01") << badge;
  EXPECT_EQ(Monitor()->Status(C::Download).state, StepState::Done);
}

TEST_F(Monitored, AProgramThatDoesNotStartIsAFailedRun) {
  launcher.startError = "kdebug was not found in the PATH directories";
  {
    const RunStepScope step(C::Download);
    (void)ShellAndWait(Command("kdebug"), WindowStyle::Normal);
  }
  // No process ever existed, yet the attempt counts as a run of the step. The failure shows even
  // though this test has made no implementation for the download to use.
  const StepStatus status = Monitor()->Status(C::Download);
  EXPECT_EQ(status.state, StepState::Failed);
  EXPECT_NE(status.reason.find("kdebug could not be started"),
            std::string::npos)
      << status.reason;
}

// How a program is left running.
struct LeftRunning {
  const char* what;
  // A plain function pointer, so the rows can only hold lambdas that capture nothing; they cannot
  // reach the fixture.
  void (*launch)();
};

// googletest finds this overload through the namespace of LeftRunning and prints the row by its
// name instead of as raw bytes.
void PrintTo(const LeftRunning& left, std::ostream* os) {
  *os << left.what;
}

// Monitored is already a googletest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class MonitoredLeftRunning : public Monitored,
                             public ::testing::WithParamInterface<LeftRunning> {
};

TEST_P(MonitoredLeftRunning, AProgramClosedLaterIsNoLongerLeftRunning) {
  {
    const RunStepScope step(C::Implementation);
    GetParam().launch();
  }
  // Guards the use of starts[0] below, which gives the pid to close.
  ASSERT_EQ(launcher.starts.size(), 1u);
  std::vector<RunRow> runs = Monitor()->Record().Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(RunResultText(runs[0]), "left running");
  // The row has an end time already while the program is left running: the moment it was left. It
  // is kept to compare with the time after the close.
  const RunClock::time_point left = runs[0].ended;

  // The designer closes it.
  launcher.End(launcher.starts[0].pid);
  // The close must change the existing row and not add another, so the count stays 1 while the
  // result goes from "left running" to "ok".
  runs = Monitor()->Record().Runs(std::nullopt, "", 10);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(RunResultText(runs[0]), "ok");
  // Equality is allowed because the close may follow within one tick of the clock.
  EXPECT_GE(runs[0].ended, left);
  EXPECT_TRUE(
      Monitor()->Record().Runs(std::nullopt, "left running", 10).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Launches, MonitoredLeftRunning,
    ::testing::Values(LeftRunning{"ToolLaunch",
                                  [] {
                                    (void)ToolLaunch(Command("kdesk.exe"),
                                                     WindowStyle::Normal, "",
                                                     false, false);
                                  }},
                      LeftRunning{"WinLaunch2",
                                  [] {
                                    (void)WinLaunch2(
                                        APP_SCRIBA, Command("scriba top.1"),
                                        WindowStyle::Normal, "", false);
                                  }}),
    [](const ::testing::TestParamInfo<LeftRunning>& row) {
      // The name becomes part of the test's name, so it must be unique among the rows and hold
      // only letters, digits and underscores.
      return std::string(row.param.what);
    });

TEST_F(Monitored, AStepOnAProjectInUseIsRefusedAndHoldsTheLockWhileItRuns) {
  bool ran = false;
  bool lockedWhileRunning = false;
  // The hook only looks for the lock file and never makes it, so finding it shows that RunFlowHook
  // takes the lock around the hook.
  SetFlowHook(FlowAction::FunctionalSimulation, [&] {
    ran = true;
    lockedWhileRunning = std::filesystem::exists(dir / kProjectLockFileName);
  });
  {
    // Another run holds the project (this process: a live owner).
    const ProjectLock other(dir.Path());
    ASSERT_TRUE(other.Held()) << other.Problem();
    RunFlowHook(FlowAction::FunctionalSimulation);
  }
  EXPECT_FALSE(ran);
  ASSERT_EQ(user.boxes.size(), 1u);
  // The owner named in the message is this very process, since the other lock was taken here.
  EXPECT_NE(user.boxes[0].text.find("Another KELT (process " +
                                    std::to_string(::getpid()) +
                                    ") is running a step on this project"),
            std::string::npos)
      << user.boxes[0].text;

  RunFlowHook(FlowAction::FunctionalSimulation);
  // The hook refers to locals of this test, so it is taken out before they end.
  SetFlowHook(FlowAction::FunctionalSimulation, nullptr);
  EXPECT_TRUE(ran);
  EXPECT_TRUE(lockedWhileRunning);
  EXPECT_FALSE(std::filesystem::exists(dir / kProjectLockFileName));
  // Still the one box from the refusal: the run that went through showed none.
  EXPECT_EQ(user.boxes.size(), 1u);
}

TEST_F(Monitored, EditingTheDesignTurnsTheImplementationOutOfDate) {
  dir.Write("SCH/top.1", "design");
  dir.Write("top.bit", "bits");
  // The sheet is stamped 60 minutes ago and top.bit 55 minutes ago, so the output is newer and the
  // step starts as done. The edit then stamps the sheet with the present, which is later than
  // top.bit.
  const auto past = std::chrono::file_clock::now() - std::chrono::hours(1);
  std::filesystem::last_write_time(dir / "SCH/top.1", past);
  std::filesystem::last_write_time(dir / "top.bit",
                                   past + std::chrono::minutes(5));
  // Brings the monitor to the done state first, so that the change waited for below comes from the
  // edit.
  Monitor()->Refresh();
  ASSERT_EQ(Monitor()->Status(C::Implementation).state, StepState::Done);
  {
    // The block closes the stream, which flushes the text to the file before the wait begins.
    std::ofstream edit(dir / "SCH/top.1", std::ios::app);
    edit << " more";
  }
  // The wait connects after the edit, so it relies on the monitor announcing the change from the
  // event loop and not during the write.
  ASSERT_TRUE(WaitForStates());
  const StepStatus status = Monitor()->Status(C::Implementation);
  EXPECT_EQ(status.state, StepState::OutOfDate);
  EXPECT_NE(status.reason.find("top.1 changed"), std::string::npos);
  EXPECT_NE(status.reason.find("after top.bit was made"), std::string::npos);
}

TEST_F(Monitored, AnUnusableRecordIsReportedOnceOnTheMessageLine) {
  // The flow from SetUp already works with a record, so it is removed before the record's path is
  // replaced and installed again to meet the unusable one.
  RemoveFlow();
  // Not KELT's to set aside, as a damaged record would be.
  std::filesystem::remove(dir / kRunRecordFileName);
  // A directory under the record's name cannot be opened as a file. The remove above is needed
  // because a directory cannot be created where a file of that name exists.
  std::filesystem::create_directory(dir / kRunRecordFileName);
  InstallFlow();
  Monitor()->Refresh();
  const std::string line = user.MessageLine();
  EXPECT_NE(line.find("works on without it"), std::string::npos) << line;
  // Another text serves as a probe: a second report would overwrite it, so finding "other" after
  // the next Refresh shows that the report was not repeated.
  user.SetMessageLine("other");
  Monitor()->Refresh();
  EXPECT_EQ(user.MessageLine(), "other");
  // Runs still count for this session.
  ImplementedEarlier();
  {
    const RunStepScope step(C::Download);
    (void)ShellAndWait(Command("kdebug"), WindowStyle::Normal);
  }
  EXPECT_EQ(Monitor()->Status(C::Download).state, StepState::Done);
}

TEST_F(Monitored, NotepadOnTheLogIsNoRunOfTheStepAndTheLineSaysWhatRan) {
  launcher.onStart = [this](const kelt::test::LaunchRecord& start) {
    // The hook runs for the notepad launch too; the check on the text keeps that launch from
    // writing the log again.
    if (start.text.find("exebat") != std::string::npos)
      dir.Write("snl.log", "snl: 0 error(s), 2 warning(s)\r\n");
  };
  {
    const RunStepScope step(C::FunctionalSimulation);
    {
      (void)ShellAndWait({.command = Command("./exebat.bat"),
                          .style = WindowStyle::Minimized,
                          .toolLine = "snl top.1 > snl.log"});
    }
    (void)ToolLaunch({.command = Command("notepad ").Arg("snl.log"),
                      .raiseMain = true,
                      .viewer = true});
  }
  ASSERT_EQ(launcher.starts.size(), 2u);
  // The viewer is launched inside the same step scope, yet it is filed under C::None. The step
  // therefore keeps a single run and its state does not depend on the viewer.
  const std::vector<RunRow> step =
      Monitor()->Record().Runs(C::FunctionalSimulation, "", 10);
  ASSERT_EQ(step.size(), 1u);
  EXPECT_EQ(step[0].command, "snl top.1 > snl.log");
  const std::vector<RunRow> other = Monitor()->Record().Runs(C::None, "", 10);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].command, "notepad snl.log");
  // The line still tells of the simulation although notepad was launched after it. Zero errors are
  // left out, and the last part is the time taken.
  EXPECT_EQ(user.MessageLine(),
            "Functional simulation done: snl.log, 2 warnings, 0:00");

  // The next run of a step clears the line; its own end says what it did.
  std::string during;
  {
    const RunStepScope download(C::Download);
    const StartResult started =
        Launcher().Start(Command("kdebug"), WindowStyle::Normal);
    ASSERT_TRUE(started.started);
    ObservedRun run{Command("kdebug")};
    // Read between the start of the observed run and its end, the only time at which the cleared
    // line can be seen.
    during = user.MessageLine();
    (void)run.End(Launcher().WaitForExit(started.pid));
  }
  EXPECT_EQ(during, "");
  // rfind with position 0 tests for a prefix, so the rest of the line is left open.
  EXPECT_EQ(user.MessageLine().rfind("Download done: ", 0), 0u)
      << user.MessageLine();
}

TEST_F(Monitored, AFailedStepSaysWhyAndAStoppedOneKeepsTheStopLine) {
  launcher.onStart = [this](const kelt::test::LaunchRecord&) {
    dir.Write("snl.log", "snl: 3 error(s), 0 warning(s)\r\n");
  };
  {
    const RunStepScope step(C::FunctionalSimulation);
    (void)ShellAndWait({.command = Command("./exebat.bat"),
                        .style = WindowStyle::Minimized,
                        .toolLine = "snl top.1 > snl.log"});
  }
  // The message line words the failure more briefly than the status reason, which has "3 error(s)
  // of snl" for the same kind of log.
  EXPECT_EQ(user.MessageLine(),
            "Functional simulation failed: snl.log reports 3 errors");

  // Without this the next launch would write the log with 3 errors again.
  launcher.onStart = nullptr;
  {
    const RunStepScope step(C::Implementation);
    // ToolStart is used in steps, so that the stop can be asked for after the tool is announced
    // and before it is waited for.
    ToolStart waited(Command("qbuild"), WindowStyle::Normal, Lifetime::Waited);
    ASSERT_TRUE(waited.Started());
    ObservedRun run{Command("qbuild")};
    waited.Announce();
    ASSERT_TRUE(StopWaitedTool());
    (void)run.End(waited.Wait());
  }
  // run.End comes after the stop, yet it must not replace this line with a message that the step
  // failed.
  EXPECT_EQ(user.MessageLine(), "Stopped: qbuild");
}

TEST(LogProblems, AreCountedFromTheSummariesElseFromTheLines) {
  const struct {
    const char* text;
    // Errors first, then warnings. A count too large for an int is capped: 99999999999999 gives
    // 1000000000.
    std::pair<int, int> counts;
  } rows[] = {
      {"0 error(s)", {0, 0}},
      {"snl: 12 error(s)\r\n3 warning(s)\r\n", {12, 3}},
      {"2 Errors, 1 Warning", {2, 1}},
      {"top12 error", {0, 0}}, // a number inside a word is no count
      // Without a summary, the lines that begin with the words count.
      {"ERROR: no count given", {1, 0}},
      {"note: no error given\r\nwarning: W1\r\n", {0, 1}},
      {"99999999999999 errors", {1000000000, 0}},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CountLogProblems(row.text), row.counts) << row.text;
}

TEST(RunLogs, AreFoundByRedirectionOrProgram) {
  // The redirection target is taken relative to the run's directory, here /p.
  EXPECT_EQ(RunLogPath("snl -d top.1 > snl.log", "/p", "top.1"), "/p/snl.log");
  // Without a redirection the program decides which log is read.
  EXPECT_EQ(RunLogPath("qbuild -p q1 top top.bit", "/p", "top.1"),
            "/p/top.OUT");
  // The directory in front of the program's name is ignored when the program is recognised.
  EXPECT_EQ(RunLogPath("/bin/simprep -f x", "/p", "top.1"), "/p/simprep.out");
  // An empty path means that the run has no log to judge, which is not an error.
  EXPECT_EQ(RunLogPath("kdebug -d top.BIT", "/p", "top.1"), "");
  // Case and the .EXE ending do not matter, but the name must match as a whole, so notepadx is no
  // viewer.
  EXPECT_TRUE(IsViewerProgram("NOTEPAD.EXE top.OUT"));
  EXPECT_FALSE(IsViewerProgram("notepadx"));
}

} // namespace
} // namespace kelt::flow::test

namespace kelt::flow::test {
namespace {

// A step run from the chart leaves the facts of its good run, as the update
// does: a later touch keeps it done, a failed run leaves it without.
TEST_F(Monitored, AGoodRunFromTheChartKeepsItsFilesFacts) {
  dir.Write("SCH/top.1", "sheet\r\n");
  struct Run {
    const char* log;
    bool kept;
  };
  // The order matters: the good run leaves facts, and the failed run after it must take them away
  // again, not merely add none.
  for (const Run& r : {Run{"snl: 0 error(s), 0 warning(s)\r\n", true},
                       Run{"snl: 2 error(s), 0 warning(s)\r\n", false}}) {
    launcher.onStart = [this, &r](const auto&) { dir.Write("snl.log", r.log); };
    {
      const RunStepScope step(C::FunctionalSimulation);
      (void)ShellAndWait({.command = Command("./exebat.bat"),
                          .style = WindowStyle::Minimized,
                          .toolLine = "snl top.1 > snl.log"});
    }
    // Facts are looked up by the design's name and the step's key, so the second pass asks for the
    // same entry as the first.
    const std::optional<StepFacts> facts =
        Monitor()->Record().GoodFacts("top.1", "funcsim");
    ASSERT_EQ(facts.has_value(), r.kept) << r.log;
    // After the failed run there are no facts, and the optional must not be read.
    if (!facts)
      continue;
    ASSERT_EQ(facts->inputs.size(), 1u);
    EXPECT_EQ(std::filesystem::path(facts->inputs[0].path).filename(), "top.1");
    ASSERT_EQ(facts->outputs.size(), 1u);
    EXPECT_TRUE(facts->outputs[0].exists);
    // Touched: the stamps call it out of date, the content keeps it done.
    std::filesystem::last_write_time(
        dir / "SCH/top.1",
        std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    // Now the sheet's stamp is an hour ahead of the log's, while its bytes are those recorded in
    // the facts; the state has to be worked out anew from both.
    Monitor()->Refresh();
    EXPECT_EQ(Monitor()->Status(C::FunctionalSimulation).state, StepState::Done)
        << Monitor()->Status(C::FunctionalSimulation).reason;
  }
}

// The implementation of a VHDL design from the chart runs its synthesis
// first, in the same session: the implementation's facts hold the netlist
// the synthesis has just made, so the update's judge finds both steps up
// to date after the run, as after the update's own run of them.
TEST_F(Monitored, AnImplementationKeepsTheNetlistItsSynthesisMadeFirst) {
  ProjectStatus(STATUS_DESIGN_NAME, "DEC.VHD");
  ProjectStatus(STATUS_DESIGN_TYPE, "VHDL");
  dir.Write("DEC.VHD", "entity dec is end;\r\n");
  // SetUp installed the flow for top.1, so the monitor is refreshed after the project status has
  // turned to the VHDL design.
  Monitor()->Refresh();
  const DesignFiles design = CurrentDesignFiles();
  NameResolver names;
  // The paths come from FilesOf, so the files written by the test are the ones the design's steps
  // are judged by.
  const std::vector<std::string> netlist =
      FilesOf(FileSet::SynthesisNetlist, design, names);
  const std::vector<std::string> made =
      FilesOf(FileSet::ImplementationOut, design, names);
  ASSERT_EQ(netlist.size(), 1u);
  ASSERT_FALSE(made.empty());
  // An ofstream creates a file but not its directory, so the netlist's directory has to be there
  // first.
  std::filesystem::create_directories(
      std::filesystem::path(netlist[0]).parent_path());
  // Only qbuild writes the implementation's files; the launch of snth passes through here without
  // effect.
  launcher.onStart = [&](const kelt::test::LaunchRecord& start) {
    if (start.program == "qbuild")
      for (const std::string& path : made)
        std::ofstream(path, std::ios::binary) << "bits\r\n";
  };
  {
    // One scope spans both launches. If the implementation's inputs were noted when the scope
    // opens, the facts would miss the netlist written between the launches, and the judge would
    // find that input changed.
    const RunStepScope step(C::Implementation);
    (void)ShellAndWait(Command("snth dec"), WindowStyle::Minimized);
    // The synthesiser leaves its netlist as it ends.
    std::ofstream(netlist[0], std::ios::binary) << "netlist\r\n";
    (void)ShellAndWait(Command("qbuild dec"), WindowStyle::Minimized);
  }
  ASSERT_TRUE(Monitor()->Record().GoodFacts("DEC.VHD", "implement"));
  UpdateJudge judge({design, &Monitor()->Record(), false},
                    [](RunClock::time_point) { return std::string(); });
  // The plan may hold other steps that were not run here, so only the synthesis and the
  // implementation are checked.
  for (const PlannedStep& step : judge.Plan())
    if (step.node->stage == UpdateStage::Synthesis ||
        step.node->stage == UpdateStage::Implementation) {
      EXPECT_EQ(step.verdict, Verdict::UpToDate)
          << step.node->name << ": " << step.reason;
    }
}

} // namespace
} // namespace kelt::flow::test
