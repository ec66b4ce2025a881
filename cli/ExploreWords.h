// The lines the command-line exploration reports its copies, its start and
// its end with, each count in its noun's right number.
#pragma once

#include "explore/Exploration.h"

#include <cstddef>
#include <string>

namespace kelt::cli {

// "3 copies made in 0.120 s (2 files cloned, 1 linked, 0 copied)"
std::string CopiesMadeText(std::size_t variants, const flow::ExploreCost& cost);
// "exploring 1 variant of COUNTER.1 on the local engine, 1 at once"
std::string ExploringText(std::size_t variants, const std::string& design,
                          const std::string& engine, int atOnce);
// "1 of 1 variant succeeded; results in <path>"
std::string SucceededText(int succeeded, std::size_t variants,
                          const std::string& results);

} // namespace kelt::cli
