/*
 * Builds the exploration's three report lines from plain values, keeping no state and printing
 * nothing; Counted gets both forms of a noun and joins the fitting one to its number.
 */
#include "ExploreWords.h"

#include "core/Counted.h"

#include <cstdio>

namespace kelt::cli {

std::string CopiesMadeText(std::size_t variants,
                           const flow::ExploreCost& cost) {
  char seconds[32];
  // Three decimals, so 0.12 reads "0.120"; a text too long for the buffer is cut, not overrun.
  std::snprintf(seconds, sizeof seconds, "%.3f", cost.copySeconds);
  // Only the cloned count carries the noun: 1, 2 and 0 give "1 file cloned, 2 linked, 0 copied".
  return Counted(static_cast<long long>(variants), "copy", "copies") +
         " made in " + seconds + " s (" +
         Counted(cost.counts.cloned, "file", "files") + " cloned, " +
         std::to_string(cost.counts.linked) + " linked, " +
         std::to_string(cost.counts.copied) + " copied)";
}

std::string ExploringText(std::size_t variants, const std::string& design,
                          const std::string& engine, int atOnce) {
  return "exploring " +
         Counted(static_cast<long long>(variants), "variant", "variants") +
         " of " + design + " on the " + engine + " engine, " +
         std::to_string(atOnce) + " at once";
}

std::string SucceededText(int succeeded, std::size_t variants,
                          const std::string& results) {
  // The noun follows the total, not the successes: "1 of 3 variants".
  return std::to_string(succeeded) + " of " +
         Counted(static_cast<long long>(variants), "variant", "variants") +
         " succeeded; results in " + results;
}

} // namespace kelt::cli
