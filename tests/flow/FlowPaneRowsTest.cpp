// What the Flow Status pane's rows say, from states, runs and kept output.
#include "flow/FlowPaneRows.h"

#include "FlowFixture.h"

namespace kelt::flow::test {
namespace {

using C = ChartStep;
using std::chrono::seconds;

// Builds a waited-for run from t+start to t+end. Counts of -1 stand for a run with no counts: the
// stopped qbuild below passes -1 for both and its row has an empty counts text, where 0 and 0
// would give "0 errors". A stopped run is marked as not exited, so exactly one of the two flags is
// set.
RunRow Ran(const char* command, int start, int end, int errors = -1,
           int warnings = -1, bool stopped = false) {
  RunRow run;
  run.command = command;
  run.started = At(start);
  run.ended = At(end);
  run.waited = true;
  run.exited = !stopped;
  run.errors = errors;
  run.warnings = warnings;
  run.stopped = stopped;
  return run;
}

// What Tool Output kept of top.1's run that ended at t+1.
KeptOutput Kept(int errors, int warnings, int fresh,
                const char* design = "top.1", int ended = 1) {
  // Project and design match what In() gives a row, so by default this output belongs to the row's
  // design. The end time matters as well: it must fit the run's, or the run's own counts are
  // shown.
  KeptOutput kept;
  kept.present = true;
  kept.project = "/p";
  kept.design = design;
  kept.ended = At(ended);
  kept.errors = errors;
  kept.warnings = warnings;
  kept.warningLines = warnings;
  // Only the number of new lines matters to the rows, so the entries stay empty; 3 of them read as
  // "3 new". A negative count would turn into a huge size in this cast.
  kept.fresh.resize(static_cast<std::size_t>(fresh));
  return kept;
}

// PaneInputs holds a plain pointer to the kept output. These objects live at namespace scope so
// that the pointer is still good when a test body reads its case; a local inside one of the
// lambdas would be gone by then.
const KeptOutput kThirtyWarnings = Kept(0, 30, 3);
const KeptOutput kOtherDesignsWarnings = Kept(0, 30, 3, "shift.1");
const KeptOutput kCleanRun = Kept(0, 0, 0);

// A tool whose summary says 0 warnings although 30 warning lines were found in its output. Kept()
// sets both numbers alike, so the line count is overwritten afterwards; because they differ, the
// row gives both, as "0 warnings (30 warning lines)".
KeptOutput SummaryOfNone() {
  KeptOutput kept = Kept(0, 0, 30);
  kept.warningLines = 30;
  return kept;
}
const KeptOutput kSummaryOfNone = SummaryOfNone();

// The expected texts are compared whole, except that the reason is also looked for at the start of
// the accessible description. An empty text means the row must show nothing there. The name
// becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct PaneCase {
  const char* name;
  PaneInputs in;
  const char* state;
  const char* reason;
  const char* lastRun;
  const char* counts;
  bool canStop;
};

PaneInputs In(C step, StepState state, const char* reason) {
  PaneInputs in;
  in.step = step;
  // Kept() uses the same "/p" and "top.1". Changing either here without the other would make the
  // kept output count as another design's, and the cases that expect its counts would fail.
  in.design = {"/p", "top.1", "SCHEMATIC", "QF1200"};
  in.status = {state, reason};
  return in;
}

// Works on its own copy and returns it, so a case can be written as one expression inside the
// Values list and no case sees another's change.
template <typename Change> PaneInputs With(PaneInputs in, Change change) {
  change(in);
  return in;
}

class PaneRows : public ::testing::TestWithParam<PaneCase> {};

TEST_P(PaneRows, SayTheStateInWords) {
  const PaneCase& c = GetParam();
  // The time formatter is passed in, which is why the expected texts can say "t+0" instead of a
  // real date.
  const PaneRow row = MakePaneRow(c.in, &TestTime);
  EXPECT_EQ(row.stateText, c.state);
  EXPECT_EQ(row.reason, c.reason);
  EXPECT_EQ(row.lastRun, c.lastRun);
  EXPECT_EQ(row.countsText, c.counts);
  EXPECT_EQ(row.canStop, c.canStop);
  // Assistive technology reads the step, its state and the reason.
  EXPECT_EQ(row.accessibleName,
            std::string(StepTitle(c.in.step)) + ": " + c.state);
  // Searching backwards from position 0 can match only at the very start, so this is a prefix
  // test. Text may follow the reason: the rebuild test below finds the last run in the same
  // description.
  EXPECT_EQ(row.accessibleDescription.rfind(c.reason, 0), 0u)
      << row.accessibleDescription;
}

INSTANTIATE_TEST_SUITE_P(
    States, PaneRows,
    ::testing::Values(
        PaneCase{"done_with_its_last_run_and_counts",
                 With(In(C::Implementation, StepState::Done,
                         "done: top.bit was made t+41"),
                      [](PaneInputs& in) {
                        // The two runs adjoin, 11 s and then 30 s, and the row tells them as one
                        // run of 0:41 that began at t+0. Their counts are added: 1 + 1 gives the 2
                        // warnings.
                        in.lastSession = {Ran("snth top", 0, 11, 0, 1),
                                          Ran("qbuild", 11, 41, 0, 1)};
                      }),
                 "Done", "done: top.bit was made t+41", "Last run t+0, 0:41",
                 "0 errors, 2 warnings", false},
        PaneCase{"done_by_a_restore_says_where_from",
                 With(In(C::Implementation, StepState::Done,
                         "done: top.bit was made t+1"),
                      [](PaneInputs& in) {
                        // The saved time is in milliseconds: 2,472,000 ms is 2,472 s, shown as
                        // 41:12. The restore's own second, t+0 to t+1, does not appear in the
                        // text, since the cache it came from is told in its place.
                        RunRow restored = Ran("", 0, 1, 0, 2);
                        // A time of no known form is shown as it is.
                        restored.restored =
                            RestoredFrom{"team", "2027-01-03 18:02", "3.0",
                                         std::string(64, 'e'), 2'472'000};
                        in.lastSession = {restored};
                      }),
                 "Done", "done: top.bit was made t+1",
                 "Last run t+0, restored from the team cache (made "
                 "2027-01-03 18:02, 41:12 saved)",
                 "0 errors, 2 warnings", false},
        PaneCase{"a_stop_is_not_a_failure",
                 With(In(C::Implementation, StepState::Failed,
                         "stopped: qbuild was stopped at t+12"),
                      [](PaneInputs& in) {
                        // The step's state is Failed, just as in the next case, yet the row must
                        // say "Stopped". The time up to the stop is still shown.
                        in.lastSession = {Ran("qbuild", 0, 12, -1, -1, true)};
                      }),
                 "Stopped", "stopped: qbuild was stopped at t+12",
                 "Last run t+0, 0:12", "", false},
        PaneCase{"failed",
                 In(C::FunctionalSimulation, StepState::Failed,
                    "failed: snl.log reports 3 error(s)"),
                 "Failed", "failed: snl.log reports 3 error(s)", "", "", false},
        PaneCase{"running_with_its_expected_time_and_stop",
                 With(In(C::Implementation, StepState::Running, "running"),
                      [](PaneInputs& in) {
                        // Both times are given, so the text is "0:12 of about 0:37". The next case
                        // sets the elapsed time alone and gets "Running 0:03" with no estimate and
                        // no stop.
                        in.elapsed = seconds(12);
                        in.expected = seconds(37);
                        in.stoppable = true;
                      }),
                 "Running 0:12 of about 0:37", "running", "", "", true},
        PaneCase{"running_without_a_stoppable_tool",
                 With(In(C::DesignEntry, StepState::Running, "running"),
                      [](PaneInputs& in) { in.elapsed = seconds(3); }),
                 "Running 0:03", "running", "", "", false},
        PaneCase{"not_applicable_for_the_design_type",
                 With(In(C::FunctionalSimulation, StepState::NotRun,
                         "not run: no snl.log"),
                      [](PaneInputs& in) {
                        // The name and type are changed because the reason quotes both. A step
                        // that is not applicable gets this reason in place of the "not run: no
                        // snl.log" it came with.
                        in.design.designName = "top.vhd";
                        in.design.designType = "VHDL";
                        in.applicable = false;
                      }),
                 "Not applicable",
                 "not applicable: Functional Simulation is not used for "
                 "top.vhd (VHDL)",
                 "", "", false},
        PaneCase{"blocked_by_a_failed_implementation",
                 With(In(C::Download, StepState::NotRun, "not run"),
                      [](PaneInputs& in) { in.before = StepState::Failed; }),
                 "Blocked", "blocked: Implementation failed", "", "", false},
        PaneCase{"not_run_after_a_done_step",
                 With(In(C::TimingSimulation, StepState::NotRun,
                         "not run: no Timing Simulation run of top.1"),
                      [](PaneInputs& in) { in.before = StepState::Done; }),
                 "Not run", "not run: no Timing Simulation run of top.1", "",
                 "", false},
        PaneCase{"the_tool_outputs_counts_win_and_viewers_are_left_out",
                 With(In(C::FunctionalSimulation, StepState::Done,
                         "done: snl.log was made t+1"),
                      [](PaneInputs& in) {
                        // The viewer ran from t+1 to t+60. Were it counted, the last run would
                        // read 1:00; left out, only the one second of snl remains.
                        in.lastSession = {
                            Ran("snl top.1 > snl.log", 0, 1, 0, 0),
                            Ran("notepad snl.log", 1, 60)};
                        // This output ended at t+1, as the snl run did, and is of the same design.
                        // Its 30 warnings therefore replace the 0 that the run itself carries.
                        in.kept = &kThirtyWarnings;
                      }),
                 "Done", "done: snl.log was made t+1", "Last run t+0, 0:01",
                 "0 errors, 30 warnings, 3 new", false},
        // The counts are of the design's newest run, wherever it ran.
        PaneCase{"another_designs_tool_output_is_not_this_designs",
                 With(In(C::FunctionalSimulation, StepState::Failed,
                         "failed: snl.log reports 10 errors"),
                      [](PaneInputs& in) {
                        in.lastSession = {
                            Ran("snl top.1 > snl.log", 0, 1, 10, 1)};
                        // It ended at t+1 too, exactly like the run above, so the design's name is
                        // all that tells them apart. The run's own 10 errors and 1 warning must
                        // stay.
                        in.kept = &kOtherDesignsWarnings;
                      }),
                 "Failed", "failed: snl.log reports 10 errors",
                 "Last run t+0, 0:01", "10 errors, 1 warning", false},
        PaneCase{"a_run_from_the_command_line_since_the_windows_own",
                 With(In(C::FunctionalSimulation, StepState::Failed,
                         "failed: snl.log reports 10 errors"),
                      [](PaneInputs& in) {
                        in.lastSession = {
                            Ran("snl top.1 > snl.log", 100, 101, 10, 1)};
                        // This output ended at t+1 and the run at t+101, so it is the older of the
                        // two. Taking its counts would show a failed step with 0 errors.
                        in.kept = &kCleanRun;
                      }),
                 "Failed", "failed: snl.log reports 10 errors",
                 "Last run t+100, 0:01", "10 errors, 1 warning", false},
        PaneCase{"a_summary_beside_more_warning_lines_says_both",
                 With(In(C::FunctionalSimulation, StepState::Done, "done"),
                      [](PaneInputs& in) { in.kept = &kSummaryOfNone; }),
                 "Done", "done", "",
                 "0 errors, 0 warnings (30 warning lines), 30 new", false}),
    [](const auto& row) { return std::string(row.param.name); });

// A row links to its design's own log: the vendor's batch log, one file for
// every design, once rewritten by another design's run after this one's,
// is not this design's any more; nor is the one Tool Output kept.
TEST(PaneRowLinks, ALogRewrittenSinceTheRunIsNotItsLog) {
  kelt::test::TempDir dir;
  const std::string log = dir.Write("quillon1.log", "0 error(s)\r\n");
  // The file's own time stamp is the reference for both rows, so the result does not hang on when
  // the test runs or how finely the file system keeps time.
  const RunClock::time_point written = *FileStamp(log);
  struct Row {
    const char* name;
    RunClock::time_point ended; // of this design's run
    bool linked;
  };
  const Row rows[] = {
      {"written by this run", written, true},
      {"written an hour after this run", written - std::chrono::hours(1),
       false},
  };
  for (const Row& r : rows) {
    PaneInputs in = In(C::Implementation, StepState::Done, "done");
    // The log lies in the temporary directory, so the design has to live there too. The kept
    // output further down gets the same project for the same reason.
    in.design.projectDirectory = dir.Path();
    RunRow run = Ran("quillon1.bat", 0, 1, 0, 0);
    run.started = r.ended - std::chrono::seconds(5);
    run.ended = r.ended;
    run.log = log;
    in.lastSession = {run};
    // Checked first with the session's run as the only source of the log, then again with the kept
    // output added, as each could bring back a log that is no longer this design's.
    EXPECT_EQ(MakePaneRow(in, &TestTime).log, r.linked ? log : "") << r.name;

    KeptOutput kept = Kept(0, 0, 0);
    kept.project = dir.Path();
    kept.ended = r.ended;
    kept.log = log;
    in.kept = &kept;
    EXPECT_EQ(MakePaneRow(in, &TestTime).log, r.linked ? log : "")
        << r.name << ", as Tool Output kept it";
  }
}

// A rebuild's answer shows after the last run while it is about the good
// run the record has now; one of an older run (the step ran since) is not
// shown, and where the chart step has two update steps each is named.
TEST(PaneRowRebuilds, ShowTheAnswerOfTheGoodRunRebuilt) {
  Reproducibility same;
  same.result = Reproducibility::Result::Reproducible;
  // The start time serves as the identity of the run that was rebuilt. It is compared with the
  // good run in the record: 500 against 500 is shown, 500 against 900 is not.
  same.runStartedNs = 500;
  Reproducibility differs;
  differs.result = Reproducibility::Result::NotReproducible;
  differs.runStartedNs = 500;
  // The number is the byte where the files differ and is told for the first entry only; a product
  // that is missing has no such place, and its 0 does not show up in the text.
  differs.differences = {{"top.bit", ProductDifference::Kind::Differs, 1234},
                         {"top.QZB", ProductDifference::Kind::Missing, 0}};
  Reproducibility failed;
  failed.result = Reproducibility::Result::Failed;
  failed.failure = "implement failed: qbuild ended with exit status 1";
  failed.runStartedNs = 500;
  struct Row {
    const char* name;
    const Reproducibility* rebuild;
    std::optional<std::int64_t> goodRun;
    // Empty where the chart step has a single update step, so the answer stands unnamed; otherwise
    // it goes before the answer, as in "Synthesis reproducible".
    std::string title;
    const char* lastRun;
  };
  const Row rows[] = {
      {"reproducible", &same, 500, "", "Last run t+0, 0:05; reproducible"},
      {"differs", &differs, 500, "",
       "Last run t+0, 0:05; not reproducible: top.bit differs at byte "
       "1234, top.QZB was not made by the rebuild"},
      {"failed", &failed, 500, "",
       "Last run t+0, 0:05; rebuild failed: implement failed: qbuild "
       "ended with exit status 1"},
      {"of an older good run", &same, 900, "", "Last run t+0, 0:05"},
      {"no good run any more", &same, std::nullopt, "", "Last run t+0, 0:05"},
      {"one of two steps", &same, 500, "Synthesis",
       "Last run t+0, 0:05; Synthesis reproducible"},
  };
  for (const Row& r : rows) {
    PaneInputs in = In(C::Implementation, StepState::Done, "done");
    in.lastSession = {Ran("quillon1.bat", 0, 5, 0, 0)};
    // An answer that no longer applies must leave no trace, not even the "; " that would join it
    // to the last run.
    in.rebuilds = {RebuildWords(*r.rebuild, r.goodRun, r.title)};
    const PaneRow row = MakePaneRow(in, &TestTime);
    EXPECT_EQ(row.lastRun, r.lastRun) << r.name;
    EXPECT_NE(row.accessibleDescription.find(r.lastRun), std::string::npos)
        << r.name;
  }
}

} // namespace
} // namespace kelt::flow::test
