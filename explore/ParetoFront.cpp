// Non-dominated variants by pairwise comparison: explorations hold at most
// 64 variants, so the quadratic walk is the clear one.
#include "ParetoFront.h"

#include <cstddef>

namespace kelt::flow {
namespace {

// A point shorter than `figures` counts as incomplete, while values beyond that count are ignored.
// Dominates reads its values unchecked, so both of its points must pass here first.
bool Complete(const std::vector<std::optional<double>>& point,
              std::size_t figures) {
  if (point.size() < figures)
    return false;
  for (std::size_t f = 0; f < figures; ++f)
    if (!point[f])
      return false;
  return true;
}

// Whether a is at least as good as b on every figure and better on one.
bool Dominates(const std::vector<std::optional<double>>& a,
               const std::vector<std::optional<double>>& b,
               const std::vector<bool>& higherIsBetter) {
  bool better = false;
  for (std::size_t f = 0; f < higherIsBetter.size(); ++f) {
    // A figure where lower is better is negated, so larger means better for both kinds: delays of
    // 3 and 5 become -3 and -5, and 3 wins.
    const double x = higherIsBetter[f] ? *a[f] : -*a[f];
    const double y = higherIsBetter[f] ? *b[f] : -*b[f];
    if (x < y)
      return false;
    // Stays false when all figures are equal, which keeps equal points from removing each other.
    better = better || x > y;
  }
  return better;
}

} // namespace

std::vector<bool>
ParetoFront(const std::vector<std::vector<std::optional<double>>>& points,
            const std::vector<bool>& higherIsBetter) {
  const std::size_t figures = higherIsBetter.size();
  std::vector<bool> front(points.size(), false);
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Without figures no point could dominate another and all would land on the front; this leaves
    // the front empty instead.
    if (figures == 0 || !Complete(points[i], figures))
      continue;
    bool dominated = false;
    // Stops at the first dominating point. With higher better on both figures, (2, 9) falls to (3,
    // 10), while (3, 10) and (2, 12) both stay.
    for (std::size_t j = 0; j < points.size() && !dominated; ++j)
      dominated = j != i && Complete(points[j], figures) &&
                  Dominates(points[j], points[i], higherIsBetter);
    front[i] = !dominated;
  }
  return front;
}

std::vector<bool> ParetoFront(const std::vector<VariantResult>& results,
                              const FigureTable& table,
                              const std::vector<int>& figures) {
  std::vector<bool> higher;
  for (int f : figures) {
    // One index outside the table empties the whole front, still with one entry per result.
    if (f < 0 || f >= static_cast<int>(table.figures.size()))
      return std::vector<bool>(results.size(), false);
    higher.push_back(table.figures[static_cast<std::size_t>(f)].higherIsBetter);
  }
  std::vector<std::vector<std::optional<double>>> points;
  for (const VariantResult& r : results) {
    std::vector<std::optional<double>> point;
    // A variant that did not succeed, or whose row is too short, gets empty values, so Complete
    // leaves it out.
    for (int f : figures)
      point.push_back(r.progress.state == VariantState::Succeeded &&
                              f < static_cast<int>(r.figures.size())
                          ? r.figures[static_cast<std::size_t>(f)]
                          : std::nullopt);
    points.push_back(std::move(point));
  }
  return ParetoFront(points, higher);
}

} // namespace kelt::flow
