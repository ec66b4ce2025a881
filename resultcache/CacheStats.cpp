// The counts file of the local store.
#include "CacheStats.h"

#include "core/FileLayer.h"

#include <sstream>

namespace kelt::resultcache {
namespace {

// Keeps running totals of cache use in a small text file of name and number pairs inside the
// store's directory, and words them for the user. AddToStats reads the old totals through
// ReadStats, adds to them and writes them back, so both must use the same field names.
constexpr const char* kStatsName = "stats";

std::string StatsPath(const std::string& directory) {
  return JoinPath(directory, kStatsName);
}

} // namespace

CacheCounts ReadStats(const std::string& directory) {
  CacheCounts counts;
  // No file yet: nothing counted.
  std::istringstream in(ReadFileBytes(StatsPath(directory)));
  std::string field;
  long long value = 0;
  // Pairs may come in any order, and an unknown name is skipped with its number. Reading stops at
  // the first pair that does not parse, keeping what was read before it.
  while (in >> field >> value) {
    if (field == "hits")
      counts.hits = static_cast<int>(value);
    else if (field == "misses")
      counts.misses = static_cast<int>(value);
    else if (field == "bytes")
      counts.bytesRestored = value;
    else if (field == "saved-ms")
      counts.savedMs = value;
  }
  return counts;
}

void AddToStats(const std::string& directory, const CacheCounts& more) {
  // The argument holds increments, not new totals.
  CacheCounts counts = ReadStats(directory);
  counts.hits += more.hits;
  counts.misses += more.misses;
  counts.bytesRestored += more.bytesRestored;
  counts.savedMs += more.savedMs;
  // The directory must exist before the first counts file can be written into it.
  MakeDirectories(directory);
  std::ostringstream out;
  out << "hits " << counts.hits << "\nmisses " << counts.misses << "\nbytes "
      << counts.bytesRestored << "\nsaved-ms " << counts.savedMs << "\n";
  // Replaced whole, so a reader never sees half a file; a failure keeps the
  // old counts.
  RewriteFile(StatsPath(directory), out.str());
}

std::string StatsText(const CacheCounts& counts) {
  auto plural = [](long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  char bytes[32];
  const double b = static_cast<double>(counts.bytesRestored);
  // Units step by 1024: 1023 stays "1023 bytes", 1536 becomes "1.5 KB".
  if (b >= 1024.0 * 1024 * 1024)
    std::snprintf(bytes, sizeof bytes, "%.1f GB", b / (1024.0 * 1024 * 1024));
  else if (b >= 1024.0 * 1024)
    std::snprintf(bytes, sizeof bytes, "%.1f MB", b / (1024.0 * 1024));
  else if (b >= 1024.0)
    std::snprintf(bytes, sizeof bytes, "%.1f KB", b / 1024.0);
  else
    std::snprintf(bytes, sizeof bytes, "%lld bytes",
                  static_cast<long long>(counts.bytesRestored));
  // Rounds to the nearest second: 1499 ms gives 1, 1500 ms gives 2.
  const long long seconds = (counts.savedMs + 500) / 1000;
  char saved[32];
  // Hours are not wrapped into days; 3725 seconds reads "1:02:05".
  std::snprintf(saved, sizeof saved, "%lld:%02lld:%02lld", seconds / 3600,
                seconds / 60 % 60, seconds % 60);
  return plural(counts.hits, "hit", "hits") + ", " +
         plural(counts.misses, "miss", "misses") + ", " + bytes +
         " restored, " + saved + " saved";
}

} // namespace kelt::resultcache
