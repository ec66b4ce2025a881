// The counts kept beside the local store: summed over runs, zero for a
// store that has none yet.
#include "resultcache/CacheStats.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace kelt::resultcache {
namespace {

TEST(CacheStats, RunsAddUpAndADirectoryWithoutCountsReadsZero) {
  const test::TempDir dir;
  const std::string store = dir / "local";
  EXPECT_EQ(ReadStats(store), CacheCounts{});
  AddToStats(store, {1, 0, 1000, 40000});
  AddToStats(store, {2, 1, 234, 1000});
  EXPECT_EQ(ReadStats(store), (CacheCounts{3, 1, 1234, 41000}));
  EXPECT_EQ(StatsText(ReadStats(store)),
            "3 hits, 1 miss, 1.2 KB restored, 0:00:41 saved");
}

} // namespace
} // namespace kelt::resultcache
