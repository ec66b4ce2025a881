// Step states and their reasons on real projects: files with set stamps and
// runs in the run record.
#include "FlowFixture.h"

#include "record/TimeText.h"

#include <QDateTime>
#include <QLocale>

namespace kelt::flow::test {
namespace {

using S = StepState;
using C = ChartStep;

// A project file, its name relative to the project directory, with its stamp in seconds after the
// tests' zero time. TestTime writes stamp 10 as "t+10".
struct FileAt {
  const char* name;
  int stamp;
};
// A run to put into the record, with start and end on the same scale as the file stamps, so that
// runs and files can be ordered against each other.
struct RunAt {
  C step;
  const char* command;
  int start;
  int end;
  int exitCode;
};
// One project situation and the state and full reason expected for one step of it. The reason is
// compared as a whole, so a change of wording in the product has to be repeated here.
struct Case {
  const char* what;
  std::vector<FileAt> files;
  std::vector<RunAt> runs;
  C step;
  S state;
  std::string reason;
  // Comes last with a default, so that a row names the family only when it matters. QF1700 does:
  // there a top.bit does not count as output, and the missing top.prg is reported.
  const char* family = "QF1200";
};

// Lets GoogleTest show the row's description when a case fails, rather than the raw bytes of the
// struct.
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.what;
}

// FlowProject is already a test fixture, so the parameter comes in through WithParamInterface.
// TestWithParam would bring in a second Test base class.
class StepStates : public FlowProject,
                   public ::testing::WithParamInterface<Case> {};

// Builds the project in the order family, files, runs, and derives the step last, since the status
// is worked out from what is on disk and in the record at that moment.
TEST_P(StepStates, ComeOutRightWithTheirReason) {
  const Case& c = GetParam();
  design.family = c.family;
  for (const FileAt& f : c.files)
    File(f.name, f.stamp);
  for (const RunAt& r : c.runs)
    Record(Run(r.step, r.command, r.start, r.end, r.exitCode));
  const StepStatus status = Derive(c.step);
  // Prints the reason when the state is wrong, which usually tells at once which rule was applied
  // instead.
  EXPECT_EQ(status.state, c.state) << status.reason;
  EXPECT_EQ(status.reason, c.reason);
}

// Ends at t+60, the same moment as the stamp of top.bit in the rows that use it, so the run and
// its product agree and only the other files decide the result.
const RunAt kGoodBuild{C::Implementation, "qbuild -p q1 top top.bit", 50, 60,
                       0};

// The rows fix the order in which the rules win. A failed last run comes before file stamps: the
// build ending at t+130 with status 2 gives Failed although top.bit is newer than its source.
// Otherwise the newest output is compared with the inputs, and only a strictly newer input makes
// the step out of date, so source 60 against output 60 is Done. A report stands in for the output
// only where there is no bitstream: with top.bit at 60 and top.OUT at 80, a source at 70 still
// means out of date.
INSTANTIATE_TEST_SUITE_P(
    Rules, StepStates,
    ::testing::Values(
        Case{"design entry without its source",
             {},
             {},
             C::DesignEntry,
             S::NotRun,
             "not run: no top.1"},
        Case{"design entry with the source in SCH",
             {{"SCH/top.1", 10}},
             {},
             C::DesignEntry,
             S::Done,
             "done: top.1 was made t+10"},
        Case{"implementation without output",
             {{"SCH/top.1", 10}},
             {},
             C::Implementation,
             S::NotRun,
             "not run: no top.bit"},
        Case{"design edited after the bitstream",
             {{"SCH/top.1", 120}, {"top.bit", 60}},
             {kGoodBuild},
             C::Implementation,
             S::OutOfDate,
             "out of date: top.1 changed t+120, after top.bit was made t+60"},
        Case{"bitstream made after the design",
             {{"SCH/top.1", 10}, {"top.bit", 60}},
             {kGoodBuild},
             C::Implementation,
             S::Done,
             "done: top.bit was made t+60"},
        Case{"equal stamps count as fresh",
             {{"SCH/top.1", 60}, {"top.bit", 60}},
             {},
             C::Implementation,
             S::Done,
             "done: top.bit was made t+60"},
        Case{"the newest output counts, names as on disk",
             {{"SCH/top.1", 70}, {"TOP.BIT", 60}, {"top.qbt", 80}},
             {},
             C::Implementation,
             S::Done,
             "done: top.qbt was made t+80"},
        Case{"the report counts only without configuration data",
             {{"SCH/top.1", 10}, {"top.OUT", 50}},
             {},
             C::Implementation,
             S::Done,
             "done: top.OUT was made t+50"},
        Case{"the bitstream is named before a newer report",
             {{"SCH/top.1", 70}, {"top.bit", 60}, {"top.OUT", 80}},
             {},
             C::Implementation,
             S::OutOfDate,
             "out of date: top.1 changed t+70, after top.bit was made t+60"},
        Case{"profile changed after the build",
             {{"SCH/top.1", 10}, {"top.bit", 60}, {"ZPF.PRO", 90}},
             {},
             C::Implementation,
             S::OutOfDate,
             "out of date: ZPF.PRO changed t+90, after top.bit was made t+60"},
        Case{"design source missing beside its output",
             {{"top.bit", 60}},
             {},
             C::Implementation,
             S::OutOfDate,
             "out of date: no top.1"},
        Case{"EPLD output is the .prg",
             {{"SCH/top.1", 10}, {"top.bit", 60}},
             {},
             C::Implementation,
             S::NotRun,
             "not run: no top.prg",
             "QF1700"},
        Case{"failed last build after a good one",
             {{"SCH/top.1", 10}, {"top.bit", 60}},
             {kGoodBuild,
              {C::Implementation, "qbuild -p q1 top top.bit", 100, 130, 2}},
             C::Implementation,
             S::Failed,
             "failed: qbuild ended with exit status 2 at t+130"},
        Case{"good build after a failed one",
             {{"SCH/top.1", 10}, {"top.bit", 160}},
             {{C::Implementation, "qbuild -p q1 top top.bit", 100, 130, 2},
              {C::Implementation, "qbuild -p q1 top top.bit", 140, 160, 0}},
             C::Implementation,
             S::Done,
             "done: top.bit was made t+160"},
        Case{"netlist older than the design",
             {{"SCH/top.1", 90}, {"snl.log", 40}},
             {},
             C::FunctionalSimulation,
             S::OutOfDate,
             "out of date: top.1 changed t+90, after snl.log was made t+40"},
        Case{"timing data older than the translation",
             {{"SCH/top.1", 10}, {"top.qzb", 80}, {"qdlba.qdl", 70}},
             {{C::TimingSimulation, "runTsim.bat  top", 90, 95, 0}},
             C::TimingSimulation,
             S::OutOfDate,
             "out of date: top.qzb changed t+80, after qdlba.qdl was made "
             "t+70"},
        Case{"timing simulation never run",
             {{"SCH/top.1", 10}, {"qdlba.qdl", 70}},
             {},
             C::TimingSimulation,
             S::NotRun,
             "not run: no Timing Simulation run of top.1"},
        Case{"timing data exported after the last timing run",
             {{"SCH/top.1", 10}, {"top.qzb", 20}, {"qdlba.qdl", 100}},
             {{C::TimingSimulation, "runTsim.bat  top", 90, 95, 0}},
             C::TimingSimulation,
             S::OutOfDate,
             "out of date: qdlba.qdl changed t+100, after the last Timing "
             "Simulation run ended t+95"},
        Case{"timing simulation without timing data",
             {{"SCH/top.1", 10}},
             {{C::TimingSimulation, "runTsim.bat  top", 90, 95, 0}},
             C::TimingSimulation,
             S::OutOfDate,
             "out of date: no qdlba.qdl"},
        Case{"download after the bitstream",
             {{"top.bit", 60}},
             {{C::Download, "kdebug -d top.BIT", 70, 200, 0}},
             C::Download,
             S::Done,
             "done: the last Download run ended t+200"},
        Case{"bitstream remade after the download",
             {{"top.bit", 300}},
             {{C::Download, "kdebug -d top.BIT", 70, 200, 0}},
             C::Download,
             S::OutOfDate,
             "out of date: top.bit changed t+300, after the last Download run "
             "ended t+200"},
        Case{"download never run",
             {{"top.bit", 60}},
             {},
             C::Download,
             S::NotRun,
             "not run: no Download run of top.1"}));

// The viewer ends later and well, at t+40 with status 0, yet the reason still names qbuild and its
// status 3 at t+30. Taking the verdict from the last run alone would call this step done, because
// top.bit at t+60 is newer than its source.
TEST_F(FlowProject, AViewerAfterAFailedToolDoesNotHideTheFailure) {
  File("SCH/top.1", 10);
  File("top.bit", 60);
  Record(Run(C::Implementation, "qbuild -p q1 top top.bit", 20, 30, 3, 7));
  Record(Run(C::Implementation, "notepad top.OUT", 31, 40, 0, 7));
  const StepStatus status = Derive(C::Implementation);
  EXPECT_EQ(status.state, S::Failed);
  EXPECT_EQ(status.reason, "failed: qbuild ended with exit status 3 at t+30");
}

// Covers the causes of failure one by one. Each text must name the program and the time, and the
// time goes through the function passed in, so the test does not depend on the local clock format.
TEST_F(FlowProject, FailuresNameTheirCause) {
  RunRow crashed = Run(C::Download, "kdebug -d top.BIT", 10, 20);
  // With this flag set, the exit code is read as a signal number: 11 gives "ended on signal 11"
  // and not "exit status 11".
  crashed.crashed = true;
  crashed.exitCode = 11;
  RunRow missing = Run(C::Download, "kdebug", 30, 30);
  // A program that never started has no exit status to report, so the text carries the start error
  // instead.
  missing.startedOk = false;
  missing.startError = "kdebug was not found in the PATH directories";
  RunRow logged = Run(C::FunctionalSimulation, "snl top.1 > snl.log", 40, 50);
  logged.log = dir / "snl.log";
  // The error count from the log is enough to fail the run. The text then names the log by its
  // file name, without the directory, and the tool second.
  logged.errors = 2;
  const struct {
    RunRow run;
    std::string text;
  } rows[] = {
      {crashed, "kdebug ended on signal 11 at t+20"},
      {missing, "kdebug could not be started at t+30: kdebug was not found "
                "in the PATH directories"},
      {logged, "snl.log reports 2 error(s) of snl at t+50"},
  };
  // Both functions are checked on the same row, so the verdict and the text that explains it
  // cannot drift apart.
  for (const auto& row : rows) {
    EXPECT_TRUE(RunFailed(row.run)) << row.text;
    EXPECT_EQ(RunFailureText(row.run, &TestTime), row.text);
  }
  // A program that was started but not waited for has no known outcome. It must not be judged a
  // failure, or leaving a desktop tool open would turn its step red.
  RunRow leftRunning = Run(C::Implementation, "kdesk.exe", 60, 60);
  leftRunning.waited = false;
  leftRunning.exited = false;
  EXPECT_FALSE(RunFailed(leftRunning));
}

// The guide file is found through the text of HTR.PRO. Its stamp of 70 lies after the 60 of
// top.bit, and it is the only input here that does, so the reason can name nothing else.
TEST_F(FlowProject, GuideFileNamedInHtrProIsAnInput) {
  File("SCH/top.1", 10);
  File("top.bit", 60);
  File("old.qbt", 70);
  dir.Write("HTR.PRO", " placer_effort=2\r\n guide=old.qbt\r\n");
  // Puts the profile at t+20, before top.bit at t+60. Otherwise the freshly written profile could
  // itself be the newer input and hide what is tested.
  std::filesystem::last_write_time(dir / "HTR.PRO",
                                   std::chrono::file_clock::from_sys(At(20)));
  const StepStatus status = Derive(C::Implementation);
  EXPECT_EQ(status.reason,
            "out of date: old.qbt changed t+70, after top.bit was made t+60");
}

// Works on StepInputs filled by hand, without a project on disk. The elapsed time is now minus
// runningSince: 75 seconds give "1:15".
TEST(StepRunning, ShowsElapsedAndExpected) {
  StepInputs inputs;
  inputs.design = {"/nowhere", "top.1", "SCHEMATIC", "QF1200"};
  inputs.now = At(75);
  // A reference into inputs, so setting the expected time further down changes what the second
  // call sees.
  StepRuns& runs = inputs.runs[static_cast<std::size_t>(C::Implementation)];
  runs.runningSince = At(0);
  EXPECT_EQ(DeriveStepStatus(C::Implementation, inputs, &TestTime).reason,
            "running since t+0, 1:15 elapsed");
  // 3725 seconds are 1 hour, 2 minutes and 5 seconds, shown as "1:02:05". The hours appear only
  // when needed, as the "1:15" beside it shows.
  runs.expected = std::chrono::seconds(3725);
  const StepStatus status =
      DeriveStepStatus(C::Implementation, inputs, &TestTime);
  EXPECT_EQ(status.state, S::Running);
  EXPECT_EQ(status.reason, "running since t+0, 1:15 elapsed, expected 1:02:05");
}

// The newest session's verdict: a Stop is told as a stop, a tool that went
// wrong as a failure, each with what happened.
TEST(StepLastSession, AStopReadsStoppedAndAFailureFailed) {
  // Both rows end in the state Failed. Only the wording tells a stop from a tool that went wrong.
  const struct {
    const char* name;
    bool stopped;
    int exitCode;
    const char* reason;
  } rows[] = {
      {"stopped", true, 15, "stopped: qbuild was stopped at t+12"},
      {"failed", false, 2, "failed: qbuild ended with exit status 2 at t+12"},
  };
  for (const auto& row : rows) {
    StepInputs inputs;
    inputs.design = {"/nowhere", "top.1", "SCHEMATIC", "QF1200"};
    inputs.now = At(75);
    RunRow run;
    run.step = C::Implementation;
    run.design = "top.1";
    run.command = "qbuild -p Q1408PQ160-5 TOP TOP.bit";
    run.started = At(0);
    run.ended = At(12);
    run.waited = true;
    run.exited = true;
    // A stopped run is also marked crashed, as it ended on a signal. The stop has to win, or the
    // reason would read "ended on signal 15".
    run.crashed = row.stopped;
    run.exitCode = row.exitCode;
    run.stopped = row.stopped;
    // The session is a list of runs, here with a single one, and its verdict becomes the verdict
    // of the step.
    inputs.runs[static_cast<std::size_t>(C::Implementation)].lastSession = {
        run};
    const StepStatus status =
        DeriveStepStatus(C::Implementation, inputs, &TestTime);
    EXPECT_EQ(status.state, S::Failed) << row.name;
    EXPECT_EQ(status.reason, row.reason) << row.name;
  }
}

// The date is left out only for a time of the current day. The day therefore has to come from the
// real calendar, while the clock time is fixed to make the text predictable.
TEST(LocalTimes, FollowTheLocaleWithSecondsAndADateForAnotherDay) {
  // Copies the current default locale. The default holds for the whole process, so it is put back
  // at the end for the tests that follow.
  const QLocale before;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  const QDateTime today(QDate::currentDate(), QTime(14, 2, 11));
  // Goes from Qt's time to the run clock through milliseconds since the Unix epoch.
  const auto at = [](const QDateTime& t) {
    return RunClock::time_point(
        std::chrono::milliseconds(t.toMSecsSinceEpoch()));
  };
  EXPECT_EQ(LocalTimeText(at(today)), "14:02:11");
  const std::string earlier = LocalTimeText(at(today.addDays(-3)));
  // The date is written by QLocale itself, so the test asks for the locale's short form without
  // fixing how Qt spells it.
  EXPECT_EQ(earlier,
            QLocale()
                    .toString(today.addDays(-3).date(), QLocale::ShortFormat)
                    .toStdString() +
                " 14:02:11");
  // The same moment in a 12-hour locale: 14:02:11 becomes 2:02:11 PM, with the seconds kept.
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(LocalTimeText(at(today)), "2:02:11 PM");
  QLocale::setDefault(before);
}

} // namespace
} // namespace kelt::flow::test
