// The command-line exploration's report lines count in the right number.
#include "cli/ExploreWords.h"

#include <gtest/gtest.h>

namespace kelt::cli {
namespace {

// The report functions are called with counts of one and of several, and their whole lines are
// compared, so that each noun agrees with its count.
TEST(ExploreWords, CountsReadInTheirNounsNumber) {
  flow::ExploreCost one;
  one.copySeconds = 0.25;
  one.counts.cloned = 1;
  one.counts.linked = 1;
  one.counts.copied = 1;
  // Only the cloned count will differ from the first cost: "file" or "files" follows that count,
  // and the linked and copied counts carry no noun.
  flow::ExploreCost many = one;
  many.counts.cloned = 4;
  // Seconds are written with three decimals, so 0.25 reads 0.250.
  const struct {
    std::string text;
    std::string expected;
  } rows[] = {
      {CopiesMadeText(1, one),
       "1 copy made in 0.250 s (1 file cloned, 1 linked, 1 copied)"},
      {CopiesMadeText(3, many),
       "3 copies made in 0.250 s (4 files cloned, 1 linked, 1 copied)"},
      {ExploringText(1, "COUNTER.1", "local", 1),
       "exploring 1 variant of COUNTER.1 on the local engine, 1 at once"},
      {ExploringText(6, "COUNTER.1", "slurm", 4),
       "exploring 6 variants of COUNTER.1 on the slurm engine, 4 at once"},
      {SucceededText(1, 1, "/p/explore/results.csv"),
       "1 of 1 variant succeeded; results in /p/explore/results.csv"},
      {SucceededText(2, 6, "r.csv"),
       "2 of 6 variants succeeded; results in r.csv"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.text, row.expected);
}

} // namespace
} // namespace kelt::cli
