// What the result cache did for the runs on this computer, kept beside the
// local store as a small text ("hits 3\nmisses 1\nbytes 1234\nsaved-ms
// 41000\n"), so `kelt --cache-stats` sums every run, the window's and the
// command line's.
#pragma once

#include <cstdint>
#include <string>

namespace kelt::resultcache {

struct CacheCounts {
  int hits = 0;
  int misses = 0;
  std::int64_t bytesRestored = 0;
  std::int64_t savedMs = 0;
  bool operator==(const CacheCounts&) const = default;
};

// The counts kept in the directory (zero where there are none).
CacheCounts ReadStats(const std::string& directory);
// Adds to them, through a temporary file renamed into place. Two runs
// ending at once may lose one's addition: the counts are a summary, not a
// ledger.
void AddToStats(const std::string& directory, const CacheCounts& more);

// "3 hits, 1 miss, 1.2 MB restored, 41:00 saved".
std::string StatsText(const CacheCounts& counts);

} // namespace kelt::resultcache
