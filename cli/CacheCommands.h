// `kelt --cache-stats` and `kelt --cache-explain STEP`: what the result
// cache did on this computer, and why a step's result is not in it.
#pragma once

#include <string>

namespace kelt::cli {

// Hits, misses, bytes restored and time saved, summed over every run.
int ShowCacheStats(const std::string& project);
// The fields of the step's key that differ from the nearest stored key of
// the step and the current design.
int ExplainCacheMiss(const std::string& step);

} // namespace kelt::cli
