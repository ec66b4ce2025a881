// The Pareto front of an exploration: which variants no other one beats on
// both plotted figures, with ties, figures better low or high, variants
// without a figure and a single variant.
#include "explore/ParetoFront.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kelt::flow {
namespace {

using Point = std::vector<std::optional<double>>;

struct FrontRow {
  const char* name;
  std::vector<Point> points;
  std::vector<bool> higherIsBetter;
  std::vector<bool> front;
};

class ParetoFrontRows : public ::testing::TestWithParam<FrontRow> {};

TEST_P(ParetoFrontRows, MarksTheNonDominated) {
  EXPECT_EQ(ParetoFront(GetParam().points, GetParam().higherIsBetter),
            GetParam().front);
}

constexpr std::nullopt_t kNone = std::nullopt;

INSTANTIATE_TEST_SUITE_P(
    Rows, ParetoFrontRows,
    ::testing::Values(
        // Frequency up, CLBs down: (100 MHz, 50) beats (90, 60); (120, 70)
        // trades CLBs for speed and stays.
        FrontRow{"FrequencyUpClbsDown",
                 {{100, 50}, {90, 60}, {120, 70}},
                 {true, false},
                 {true, false, true}},
        // The same values read with both figures better higher: now the
        // point with most CLBs and most speed beats the others.
        FrontRow{"BothHigherIsBetter",
                 {{100, 50}, {90, 60}, {120, 70}},
                 {true, true},
                 {false, false, true}},
        FrontRow{"BothLowerIsBetter",
                 {{100, 50}, {90, 60}, {120, 70}},
                 {false, false},
                 {true, true, false}},
        // Equal points do not dominate each other; a point equal on one
        // figure and worse on the other is dominated.
        FrontRow{"TiesStayTogether",
                 {{100, 50}, {100, 50}, {100, 55}, {95, 50}},
                 {true, false},
                 {true, true, false, false}},
        // A variant without a figure is neither on the front nor can it push
        // one off it.
        FrontRow{"MissingFigureTakesNoPart",
                 {{kNone, 10}, {100, 50}, {90, kNone}, {80, 60}},
                 {true, false},
                 {false, true, false, false}},
        FrontRow{"ShortPointTakesNoPart",
                 {{200}, {100, 50}},
                 {true, false},
                 {false, true}},
        FrontRow{"SingleVariant", {{100, 50}}, {true, false}, {true}},
        FrontRow{"NoVariant", {}, {true, false}, {}},
        FrontRow{"OneFigureIsTheBestOnly",
                 {{100}, {120}, {120}},
                 {true},
                 {false, true, true}}),
    [](const auto& row) { return std::string(row.param.name); });

VariantResult Result(int number, VariantState state,
                     std::vector<std::optional<double>> figures) {
  VariantResult r;
  r.variant.number = number;
  r.progress.state = state;
  r.figures = std::move(figures);
  return r;
}

TEST(ParetoFrontResults, OnlySucceededVariantsByTheTablesDirections) {
  // The default table: Fmax better higher, CLBs and delay better lower.
  const FigureTable table = DefaultFigureTable();
  const std::vector<VariantResult> results = {
      Result(1, VariantState::Succeeded, {100, 50, 9}),
      Result(2, VariantState::Succeeded, {90, 60, 8}),
      // Better on both but failed: its figures are no result.
      Result(3, VariantState::Failed, {200, 10, 1}),
      Result(4, VariantState::Succeeded, {120, 70, 7})};
  EXPECT_EQ(ParetoFront(results, table, {0, 1}),
            (std::vector<bool>{true, false, false, true}));
  // By CLBs and delay (both lower) variant 2 trades CLBs for delay.
  EXPECT_EQ(ParetoFront(results, table, {1, 2}),
            (std::vector<bool>{true, true, false, true}));
  // A figure the table does not have marks nothing.
  EXPECT_EQ(ParetoFront(results, table, {0, 7}),
            (std::vector<bool>{false, false, false, false}));
}

} // namespace
} // namespace kelt::flow
