// The variants no other variant beats on every plotted figure: the Pareto
// front of an exploration. A variant is dominated when another one is at
// least as good on every figure and better on one; equal variants do not
// dominate each other, so both stay on the front.
#pragma once

#include "ExploreResults.h"

#include <optional>
#include <vector>

namespace kelt::flow {

// One point per variant, one value per figure; a point that lacks a value
// takes no part (it is neither on the front nor dominates another).
// `higherIsBetter` has one entry per figure. True per point on the front.
std::vector<bool>
ParetoFront(const std::vector<std::vector<std::optional<double>>>& points,
            const std::vector<bool>& higherIsBetter);

// The front of the variants that succeeded, by the figures numbered in
// `figures` (indices into the table), in the order of `results`.
std::vector<bool> ParetoFront(const std::vector<VariantResult>& results,
                              const FigureTable& table,
                              const std::vector<int>& figures);

} // namespace kelt::flow
