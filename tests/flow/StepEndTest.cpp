// The line a step ends with on the message line, from the step's runs.
#include "flow/StepEnd.h"

#include "FlowFixture.h"

namespace kelt::flow::test {
namespace {

using C = ChartStep;

// Builds the row of a tool that was started, waited for and ended by itself, which the helpers
// below then alter. Times are seconds on the scale of At, so 11 and 41 make a run of 30 seconds.
// The default of -1 for errors and warnings means the log was not counted, which differs from a
// count of 0: an uncounted run leaves the warnings part out of the message, a count of 0 shows "0
// warnings".
RunRow Ran(const char* command, int start, int end, int exitCode = 0,
           int errors = -1, int warnings = -1, const char* log = "") {
  RunRow run;
  run.command = command;
  run.started = At(start);
  run.ended = At(end);
  run.waited = true;
  run.exited = true;
  run.exitCode = exitCode;
  run.errors = errors;
  run.warnings = warnings;
  run.log = log;
  return run;
}

struct EndCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits and
  // underscores only.
  const char* name;
  C step;
  // In the order the step ran them; the message is drawn from the whole list, not just from the
  // last entry.
  std::vector<RunRow> runs;
  const char* product;
  const char* message;
};

class StepEnd : public ::testing::TestWithParam<EndCase> {};

TEST_P(StepEnd, SaysWhatHappened) {
  const EndCase& c = GetParam();
  EXPECT_EQ(StepEndMessage(c.step, c.runs, c.product), c.message);
}

// A start that failed has no exit to judge, so the message must come from startError and not from
// exitCode, which stays 0 here.
RunRow NotStarted() {
  RunRow run = Ran("kdebug", 0, 0);
  run.startedOk = false;
  run.waited = false;
  run.exited = false;
  run.startError = "kdebug was not found";
  return run;
}

// The exit code stays 0, so only the stopped flag keeps this row from reading as a good run.
RunRow Stopped() {
  RunRow run = Ran("qbuild -p q1200pq100-4 CPU CPU.bit", 0, 12, 0);
  run.exited = false;
  run.stopped = true;
  return run;
}

// Neither waited for nor ended, so there is no outcome to report and the expected message is
// empty.
RunRow LeftRunning() {
  RunRow run = Ran("scriba", 0, 0);
  run.waited = false;
  run.exited = false;
  return run;
}

// With crashed set, exitCode holds the signal number: 11 here reads as "signal 11", not as an exit
// status.
RunRow Crashed() {
  RunRow run = Ran("snl cpu.1 > snl.log", 0, 3, 11);
  run.crashed = true;
  return run;
}

// Warnings add up over the tools (1 + 1 = 2) and the time runs from the first start to the last
// tool's end, 0 to 41. A viewer is left out of both the verdict and the time: notepad ends at 90
// with status 1, yet the step is done after 0:30. A failed tool decides even when a later one
// succeeds.
INSTANTIATE_TEST_SUITE_P(
    Runs, StepEnd,
    ::testing::Values(
        EndCase{"implementation_with_warnings_over_two_tools",
                C::Implementation,
                {Ran("snth cpu", 0, 11, 0, 0, 1, "/p/snth.log"),
                 Ran("qbuild -p q1200pq100-4 CPU CPU.bit", 11, 41, 0, 0, 1,
                     "/p/CPU.OUT")},
                "CPU.bit",
                "Implementation done: CPU.bit, 2 warnings, 0:41"},
        EndCase{"one_warning_is_singular",
                C::FunctionalSimulation,
                {Ran("snl cpu.1 > snl.log", 0, 1, 0, 0, 1, "/p/snl.log")},
                "snl.log",
                "Functional simulation done: snl.log, 1 warning, 0:01"},
        EndCase{"uncounted_log_and_no_product",
                C::Download,
                {Ran("kdebug", 0, 65)},
                "",
                "Download done: 1:05"},
        EndCase{"errors_in_the_log",
                C::FunctionalSimulation,
                {Ran("snl cpu.1 > snl.log", 0, 1, 0, 3, 0, "/p/snl.log")},
                "snl.log",
                "Functional simulation failed: snl.log reports 3 errors"},
        EndCase{"exit_status_before_a_later_good_tool",
                C::Implementation,
                {Ran("snth cpu", 0, 4, 2), Ran("qbuild", 4, 9)},
                "",
                "Implementation failed: snth ended with exit status 2"},
        EndCase{"signal",
                C::FunctionalSimulation,
                {Crashed()},
                "",
                "Functional simulation failed: snl ended on signal 11"},
        EndCase{"not_started",
                C::Download,
                {NotStarted()},
                "",
                "Download failed: kdebug could not be started: kdebug was "
                "not found"},
        EndCase{"stopped_names_the_command",
                C::Implementation,
                {Stopped()},
                "",
                "Stopped: qbuild -p q1200pq100-4 CPU CPU.bit"},
        EndCase{"a_failing_viewer_changes_nothing",
                C::Implementation,
                {Ran("qbuild", 0, 30, 0, 0, 0, "/p/CPU.OUT"),
                 Ran("notepad /p/CPU.OUT", 30, 90, 1)},
                "CPU.bit",
                "Implementation done: CPU.bit, 0 warnings, 0:30"},
        EndCase{"a_tool_left_running_says_nothing",
                C::DesignEntry,
                {LeftRunning()},
                "",
                ""},
        EndCase{"no_runs_say_nothing", C::Implementation, {}, "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::flow::test
