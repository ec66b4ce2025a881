// The exploration window's rules without a display: the switches a family
// offers by their captions, the progress line, times to a tenth, the
// columns (how each one sorts first) and cells, the plot's axes and points,
// and the window's size on a screen.
#include "explore/EXPL01M.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelt::flow {
namespace {

using namespace std::chrono_literals;

// One case of the switch test: the two family names go into OfferedSwitches, and the captions must
// come back complete and in this order.
struct OfferRow {
  const char* name;
  std::string statusFamily;
  std::string iniFamily;
  std::vector<std::string> captions;
};

class ExploreOfferedSwitches : public ::testing::TestWithParam<OfferRow> {};

TEST_P(ExploreOfferedSwitches, AsTheFamilysDialogOffersThem) {
  std::vector<std::string> captions;
  for (const SwitchOffer& offer :
       OfferedSwitches(GetParam().statusFamily, GetParam().iniFamily)) {
    captions.push_back(offer.caption);
    // SwitchLabel has to give the same caption for the switch's name, since the columns are titled
    // from names alone.
    EXPECT_EQ(SwitchLabel(offer.name), offer.caption);
  }
  EXPECT_EQ(captions, GetParam().captions);
}

// The captions are spelled out here rather than taken from SwitchLabel, so a changed caption fails
// the tests instead of changing the expectation with it.
const std::string kPerformance = "Use KDEV-Performance";
const std::string kPack = "Pack Design";
const std::string kTrim = "Trim Unconnected Signals";
const std::string kMerge = "Merge Flipflops Into I/O";
const std::string kGlobal = "Use Global Buffers For High Fanout Signals";
const std::string kRpms = "Create RPMs for K-MODS Registered Logic";
const std::string kUnused = "Unused Global Buffers";

INSTANTIATE_TEST_SUITE_P(
    Families, ExploreOfferedSwitches,
    ::testing::Values(
        // The QF1400 dialog disables Pack Design.
        OfferRow{"Qf1400",
                 "QF1400",
                 "",
                 {kPerformance, kTrim, kMerge, kGlobal, kRpms, kUnused}},
        // QF1200A shows Create RPMs off and disabled.
        OfferRow{"Qf1200a",
                 "QF1200A",
                 "",
                 {kPerformance, kPack, kTrim, kMerge, kGlobal, kUnused}},
        // QF1100 and QF1200 turn off all but two.
        OfferRow{"Qf1100", "QF1100", "", {kPack, kTrim}},
        // A lower-case QF1200 in the status table goes by KELT.INI's family.
        OfferRow{"LowerCaseQf1200ByIni",
                 "qf1200",
                 "QF1400",
                 {kPerformance, kTrim, kMerge, kGlobal, kRpms, kUnused}},
        // KELT.INI's QF1200A forces Create RPMs off whatever the status says.
        OfferRow{"IniQf1200aForcesRpmsOff",
                 "QF1400",
                 "QF1200A",
                 {kPerformance, kTrim, kMerge, kGlobal, kUnused}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ExploreWindowText, SwitchLabelIsTheNameWhereTheDialogHasNoBox) {
  EXPECT_EQ(SwitchLabel("MergeFFIO"), kMerge);
  EXPECT_EQ(SwitchLabel("NoSuchSwitch"), "NoSuchSwitch");
}

// Builds a variant whose placement effort equals its number and whose routing effort is 3, so
// number 2 reads "P2 R3". The figures match the figure table by position; an empty optional is a
// figure that was not found.
VariantResult Result(int number, VariantState state,
                     std::vector<std::optional<double>> figures = {}) {
  VariantResult r;
  r.variant.number = number;
  r.variant.placement = number;
  r.variant.routing = 3;
  r.progress.state = state;
  r.figures = std::move(figures);
  return r;
}

TEST(ExploreWindowText, ProgressCountsTheEndedVariants) {
  // Without variants there is no line at all, not "0 of 0 done".
  EXPECT_EQ(ProgressText({}), "");
  std::vector<VariantResult> results;
  for (VariantState s :
       {VariantState::Succeeded, VariantState::Running, VariantState::Pending,
        VariantState::Waiting, VariantState::Succeeded, VariantState::Waiting,
        VariantState::Running, VariantState::Waiting})
    results.push_back(Result(static_cast<int>(results.size()) + 1, s));
  EXPECT_EQ(ProgressText(results), "2 of 8 done");
  // This one was running. A failed variant counts as done too, so 2 becomes 3, and the failure is
  // also named on its own.
  results[1].progress.state = VariantState::Failed;
  EXPECT_EQ(ProgressText(results), "3 of 8 done, 1 failed");
  // Five have not ended by now: one pending, one running and three waiting. Stopping them makes
  // all 8 done, and the failed one stays failed.
  for (VariantResult& r : results)
    if (!VariantEnded(r.progress.state))
      r.progress.state = VariantState::Stopped;
  EXPECT_EQ(ProgressText(results), "8 of 8 done, 1 failed, 5 stopped");
}

TEST(ExploreWindowText, TimesToATenth) {
  EXPECT_EQ(Tenths(0), "0.0");
  EXPECT_EQ(Tenths(12.34), "12.3");
  EXPECT_EQ(Tenths(12.36), "12.4");
  // Rounding may carry into the whole seconds, but 60 seconds do not turn into a minute.
  EXPECT_EQ(Tenths(59.96), "60.0");
  // A negative time shows as zero, without a minus sign.
  EXPECT_EQ(Tenths(-0.2), "0.0");
}

TEST(ExploreWindowText, ElapsedTicksWhileRunningAndStopsAtTheEnd) {
  // Every time below is counted from this one instant and passed in, so the test neither sleeps
  // nor depends on the machine's speed.
  const RunClock::time_point start = RunClock::now();
  VariantProgress p;
  EXPECT_EQ(ElapsedAt(p, start + 5s), std::nullopt) << "waiting";
  p.state = VariantState::Running;
  p.started = start;
  EXPECT_DOUBLE_EQ(*ElapsedAt(p, start + 2500ms), 2.5);
  EXPECT_DOUBLE_EQ(*ElapsedAt(p, start + 4s), 4.0);
  p.state = VariantState::Succeeded;
  p.ended = start + 3s;
  // Once the end is set, the time asked for no longer matters: 60 s after the start still gives
  // the 3 s the variant took.
  EXPECT_DOUBLE_EQ(*ElapsedAt(p, start + 60s), 3.0);
  // Stopped before it started: no time.
  VariantProgress stopped;
  stopped.state = VariantState::Stopped;
  EXPECT_EQ(ElapsedAt(stopped, start), std::nullopt);

  const std::vector<ResultColumn> columns =
      ResultColumns(DefaultFigureTable(), {});
  // Found by kind, because the column's position shifts with the number of switches.
  const auto elapsed =
      std::find_if(columns.begin(), columns.end(), [](const ResultColumn& c) {
        return c.kind == ColumnKind::Elapsed;
      });
  ASSERT_NE(elapsed, columns.end());
  VariantResult r = Result(1, VariantState::Running);
  r.progress.started = start;
  // 1.249 s shows as "1.2", and the number is compared exactly, so it must be the rounded 1.2.
  // With 1.249 kept, rows that look equal would sort apart.
  const ResultCell cell = ResultCellOf(*elapsed, r, false, start + 1249ms);
  EXPECT_EQ(cell.text, "1.2");
  EXPECT_EQ(cell.number, 1.2) << "sorts by the tenth it shows";
}

TEST(ExploreWindowColumns, FiguresSortTheirBetterEndFirst) {
  FigureTable table = DefaultFigureTable();
  // A fourth figure, where higher is better, shows that the columns follow the table passed in: it
  // lands after the default figures and before "Best".
  table.figures.push_back({"Slack ps", true, "Slack: ([0-9]+)"});
  const std::vector<ResultColumn> columns =
      ResultColumns(table, {"MergeFFIO", "UseGlobalBuffers"});
  std::vector<std::string> names;
  std::vector<bool> descending;
  for (const ResultColumn& c : columns) {
    names.push_back(c.name);
    descending.push_back(c.descendingFirst);
  }
  // The order is fixed: two columns for the variant, one for each switch, state and time, then the
  // figures and "Best". The first figure is thus at 4 plus the number of switches, here 6.
  EXPECT_EQ(names,
            (std::vector<std::string>{"Variant", "Efforts", kMerge, kGlobal,
                                      "State", "Elapsed seconds", "Fmax MHz",
                                      "CLBs", "Delay ns", "Slack ps", "Best"}));
  // Fmax and slack (max) highest first; CLBs and delay (min) lowest first;
  // "best" above the rest; the others in their natural order.
  EXPECT_EQ(descending,
            (std::vector<bool>{false, false, false, false, false, false, true,
                               false, false, true, true}));
  // Headers keep to short lines; the caption stays whole in the name.
  EXPECT_EQ(columns[3].header, "Use Global\nBuffers For\nHigh Fanout\nSignals");
  // The unit goes on its own line even though "Fmax MHz" is shorter than "Buffers For", which
  // stays on one line above.
  EXPECT_EQ(columns[6].header, "Fmax\nMHz");
  EXPECT_EQ(columns[7].header, "CLBs");
}

TEST(ExploreWindowColumns, WrapWordsKeepsLongWordsWhole) {
  // A line may break after a hyphen, which stays at the end of its line.
  EXPECT_EQ(WrapWords("Use KDEV-Performance", 11), "Use KDEV-\nPerformance");
  // "Registered-" has 11 characters against a limit of 8 and is still not cut.
  EXPECT_EQ(WrapWords("Registered-Logic-Things", 8),
            "Registered-\nLogic-\nThings");
  // Text that fits comes back unchanged: no blank is added at a hyphen.
  EXPECT_EQ(WrapWords("-x a-b", 11), "-x a-b");
  EXPECT_EQ(WrapWords("Merge Flipflops Into I/O", 11),
            "Merge\nFlipflops\nInto I/O");
  // Outer and repeated blanks go, and the 11 characters left just fit, so the limit is inclusive.
  EXPECT_EQ(WrapWords("  Pack   Design ", 11), "Pack Design");
  EXPECT_EQ(WrapWords("", 11), "");
}

TEST(ExploreWindowColumns, CellsOfAVariant) {
  const std::vector<ResultColumn> columns =
      ResultColumns(DefaultFigureTable(), {"MergeFFIO"});
  // The variant failed with two of its three figures read; the middle one, CLBs, is missing.
  VariantResult r = Result(2, VariantState::Failed, {120.5, std::nullopt, 7});
  r.variant.switches = {{"MergeFFIO", true}};
  r.progress.note = "qbuild: exit status 3";
  std::vector<std::string> texts;
  std::vector<std::optional<double>> numbers;
  for (const ResultColumn& c : columns) {
    const ResultCell cell = ResultCellOf(c, r, true, RunClock::now());
    texts.push_back(cell.text);
    numbers.push_back(cell.number);
  }
  // A failed variant shows no figures, and without a start there is no time either. The "best"
  // comes from the true passed to ResultCellOf, not from the state.
  EXPECT_EQ(texts, (std::vector<std::string>{"2", "P2 R3", "on", "failed", "",
                                             "", "", "", "best"}));
  EXPECT_EQ(numbers[0], 2);
  // The number stays in the cell although its text is empty. With one switch the figures begin at
  // column 5.
  EXPECT_EQ(numbers[5], 120.5);
  EXPECT_EQ(numbers[6], std::nullopt);
  EXPECT_EQ(numbers[7], 7);
  // The state stays one short word; why it failed is its tip.
  EXPECT_EQ(ResultCellOf(columns[3], r, false, {}).tip, r.progress.note);
  EXPECT_EQ(ResultCellOf(columns[2], r, false, {}).tip, kMerge + ": on");
}

TEST(ExploreWindowPlot, AxesFromTheFigureTable) {
  const PlotAxes defaults = DefaultPlotAxes(DefaultFigureTable());
  EXPECT_EQ(defaults.y, 0) << "Fmax up";
  EXPECT_EQ(defaults.x, 1) << "CLBs across";
  FigureTable table;
  table.figures = {{"Delay ns", false, "d ([0-9]+)"},
                   {"Power mW", false, "p ([0-9]+)"},
                   {"Slack ps", true, "s ([0-9]+)"}};
  const PlotAxes chosen = DefaultPlotAxes(table);
  EXPECT_EQ(chosen.y, 2);
  // Delay and Power are both better when low; the first in the table is taken.
  EXPECT_EQ(chosen.x, 0);
  table.figures = {{"A", true, "a ([0-9]+)"}, {"B", true, "b ([0-9]+)"}};
  EXPECT_EQ(DefaultPlotAxes(table).x, 1) << "no min figure: the other one";
  table.figures.resize(1);
  // With a single figure nothing is left for the x axis, and -1 says so.
  EXPECT_EQ(DefaultPlotAxes(table).x, -1);
}

TEST(ExploreWindowPlot, PointsOfTheVariantsWithBothFigures) {
  const FigureTable table = DefaultFigureTable();
  // Variant 3 lacks its CLBs. Variant 4 has every figure but failed; if it were plotted, 200 MHz
  // at 10 CLBs would push all the others off the front.
  const std::vector<VariantResult> results = {
      Result(1, VariantState::Succeeded, {100, 50, 9}),
      Result(2, VariantState::Succeeded, {90, 60, 8}),
      Result(3, VariantState::Succeeded, {95, std::nullopt, 8}),
      Result(4, VariantState::Failed, {200, 10, 1}),
      Result(5, VariantState::Succeeded, {120, 70, 7})};
  // The axes are given as x, then y: CLBs (1) across and Fmax (0) up.
  const std::vector<PlotPoint> points = PlotPoints(results, table, {1, 0});
  // The checks below index the points, so a wrong count has to end the test here.
  ASSERT_EQ(points.size(), 3u);
  EXPECT_EQ(points[0].variant, 1);
  EXPECT_EQ(points[0].x, 50);
  EXPECT_EQ(points[0].y, 100);
  EXPECT_TRUE(points[0].front);
  EXPECT_EQ(points[1].variant, 2);
  // Variant 1 beats this one on both axes, with 50 CLBs against 60 and 100 MHz against 90.
  EXPECT_FALSE(points[1].front);
  EXPECT_EQ(points[2].variant, 5);
  // Variant 5 needs the most CLBs, 70, but no other point reaches its 120 MHz, so it is on the
  // front as well.
  EXPECT_TRUE(points[2].front);
}

TEST(ExploreWindowSize, TheWholeWindowFitsTheScreen) {
  const ExploreWindowSize wide = WindowSizeFor(1280, 770);
  EXPECT_LE(wide.width, 1280);
  EXPECT_LE(wide.height, 770);
  // The lower bound keeps a tiny window from passing just because it fits.
  EXPECT_GE(wide.width, 1100);
  EXPECT_TRUE(wide.plotBeside);
  // 1280 by 800 at twice the scale.
  const ExploreWindowSize small = WindowSizeFor(640, 370);
  EXPECT_LE(small.width, 640);
  EXPECT_LE(small.height, 370);
  EXPECT_GE(small.width, 600);
  // A window at most 640 wide has no room for the plot next to the table.
  EXPECT_FALSE(small.plotBeside);
}

} // namespace
} // namespace kelt::flow
