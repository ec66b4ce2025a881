// The arguments of --run and --update: the exact "kelt: ..." reasons of bad
// usage, and a whole request taken.
#include "cli/RunArguments.h"
#include "cli/ArgumentReader.h"
#include "core/CommandLineRun.h"

#include <gtest/gtest.h>

namespace kelt::cli {
namespace {

// These tests give argument lists to ParseRunArguments and check either the reason for a refusal
// or the request built from the list. Refusals are compared as whole texts, so the table also
// fixes which fault is reported when a line has several. A second table checks that two separate
// decisions agree about the same line: the one the program's entry makes from ArgumentReader and
// AsksForRun, and the one IsCommandLineRun makes. A list that asks for no run is not an error; it
// comes back with isRun false.
struct RunUsageRow {
  const char* name;
  std::vector<std::string> args;
  const char* error; // the whole reason
};

class RunUsage : public ::testing::TestWithParam<RunUsageRow> {};

TEST_P(RunUsage, IsRefusedWithItsReason) {
  const ParsedRun parsed = ParseRunArguments(GetParam().args);
  // A refused line still counts as a run: even a lone --dry-run has isRun set, so that its reason
  // can be reported.
  ASSERT_TRUE(parsed.isRun);
  EXPECT_EQ(parsed.error, GetParam().error);
}

// An empty value, or an option where a value belongs, counts as a missing value. When the second
// --design has no value, that is reported rather than the repetition, and an unknown option is
// reported ahead of --yes with --no. The wording of a conflict does not follow the order on the
// line: "--update --run" still reads "--run and --update".
INSTANTIATE_TEST_SUITE_P(
    Rows, RunUsage,
    ::testing::Values(
        RunUsageRow{"RunWithoutStep", {"--run"}, "--run needs a value"},
        RunUsageRow{
            "StepIsAnOption", {"--run", "--yes"}, "--run needs a value"},
        RunUsageRow{"EmptyProject",
                    {"--run", "funcsim", "--project", ""},
                    "--project needs a value"},
        RunUsageRow{"DesignTwice",
                    {"--run", "funcsim", "--design", "A", "--design", "B"},
                    "--design is given twice"},
        RunUsageRow{"SecondValueMissingWins",
                    {"--run", "funcsim", "--design", "A", "--design"},
                    "--design needs a value"},
        RunUsageRow{"YesAndNo",
                    {"--run", "funcsim", "--yes", "--no"},
                    "--yes and --no exclude each other"},
        RunUsageRow{"RunAndUpdate",
                    {"--update", "--run", "synth"},
                    "--run and --update exclude each other"},
        RunUsageRow{
            "DryRunAlone", {"--dry-run"}, "--dry-run goes with --update"},
        RunUsageRow{"DownloadWithRun",
                    {"--run", "implement", "--download"},
                    "--download goes with --update"},
        RunUsageRow{"UnknownStep",
                    {"--run", "route"},
                    "unknown step 'route' (funcsim, timesim, synth or "
                    "implement)"},
        RunUsageRow{
            "RebuildWithoutStep", {"--rebuild"}, "--rebuild needs a value"},
        RunUsageRow{"RebuildAndRun",
                    {"--rebuild", "implement", "--run", "implement"},
                    "--rebuild and --run exclude each other"},
        RunUsageRow{"RebuildAndUpdate",
                    {"--update", "--rebuild", "synth"},
                    "--rebuild and --update exclude each other"},
        RunUsageRow{"RebuildAndInputs",
                    {"--inputs", "synth", "--rebuild", "synth"},
                    "--rebuild and --inputs exclude each other"},
        RunUsageRow{"UnknownOptionFirst",
                    {"--run", "funcsim", "--fast", "--yes", "--no"},
                    "unknown option '--fast'"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RunArguments, AWholeRequestIsTaken) {
  // Options may come in any order, and a blank inside a value is kept. Giving --no twice is
  // accepted, unlike a second --design.
  const ParsedRun run =
      ParseRunArguments({"--project", "/p q", "--run", "timesim", "--design",
                         "TOP.VHD", "--no", "--no"});
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(run.request.step, "timesim");
  EXPECT_EQ(run.request.project, "/p q");
  EXPECT_EQ(run.request.design, "TOP.VHD");
  EXPECT_EQ(run.request.answer, Answer::No);
  EXPECT_FALSE(run.request.update);

  const ParsedRun update =
      ParseRunArguments({"--update", "--download", "--dry-run"});
  ASSERT_EQ(update.error, "");
  // Both --dry-run and --download may accompany one --update.
  EXPECT_TRUE(update.request.update && update.request.dryRun &&
              update.request.download);

  const ParsedRun rebuild = ParseRunArguments(
      {"--rebuild", "implement", "--design", "CPU.1", "--project", "/p"});
  ASSERT_TRUE(rebuild.isRun);
  ASSERT_EQ(rebuild.error, "");
  EXPECT_EQ(rebuild.request.rebuild, "implement");
  // A rebuild is kept in its own field and step stays empty, so it cannot be mistaken for a --run
  // of the same step.
  EXPECT_EQ(rebuild.request.step, "");
  EXPECT_EQ(rebuild.request.design, "CPU.1");

  // Neither --debug nor an exploration is a run, even though --project is an option of both runs
  // and explorations.
  EXPECT_FALSE(ParseRunArguments({"--debug"}).isRun);
  EXPECT_FALSE(ParseRunArguments({"--explore", "--project", "/p"}).isRun);
}

// The window's single-instance check leaves out a kelt whose command line
// makes it a run without a window; that must be every command line the
// program's entry sends past the window, and none that opens the window.
struct FormRow {
  const char* name;
  std::vector<std::string> args;
  // The result that both decisions must give for this line.
  bool withoutWindow;
};

class ProgramForm : public ::testing::TestWithParam<FormRow> {};

TEST_P(ProgramForm, CountsAsARunWithoutAWindowExactlyWhenTheEntrySendsItOn) {
  const std::vector<std::string>& args = GetParam().args;
  // This repeats the entry's choice from its two parts. Each decision is compared with the row and
  // not with the other, so a failure shows which one is off, and both being wrong in the same way
  // is noticed too.
  const bool entrySendsItOn =
      ArgumentReader(args).Has({"--explore"}) || AsksForRun(args);
  EXPECT_EQ(entrySendsItOn, GetParam().withoutWindow);
  EXPECT_EQ(IsCommandLineRun(args), GetParam().withoutWindow);
}

// DryRunAlone counts as a run although the usage table refuses it: the user gets a reason, not a
// window. The -platform row has an option with a separate value, and neither of the two may turn
// the line into a run.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProgramForm,
    ::testing::Values(
        FormRow{"Window", {}, false},
        FormRow{"WindowWithDebug", {"--debug"}, false},
        FormRow{"WindowWithQtSwitches", {"-platform", "xcb"}, false},
        FormRow{"Run", {"--run", "implement", "--project", "/p"}, true},
        FormRow{
            "RunAfterItsProject", {"--project", "/p", "--run", "synth"}, true},
        FormRow{"Update", {"--update"}, true},
        FormRow{"DryRunAlone", {"--dry-run"}, true},
        FormRow{"DownloadAlone", {"--download"}, true},
        FormRow{"Explore", {"--explore", "--slots", "2"}, true},
        FormRow{"Inputs", {"--inputs", "implement"}, true},
        FormRow{
            "Rebuild", {"--rebuild", "implement", "--project", "/p"}, true}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace kelt::cli
