// Least-recently-used eviction of a local store: entries (records and
// blobs) are removed oldest use first until the store holds at most the
// target, never a pinned blob. A local store stamps an entry's
// modification time each time it is used, so that time is its last use
// (access times are not kept on many mounts).
#pragma once

#include <cstdint>
#include <set>
#include <string>

namespace kelt::cache {

// Bytes held by the store's entries (ac/ and cas/, temporary files left
// out).
std::int64_t StoredBytes(const std::string& root);

struct Evicted {
  std::int64_t remaining = 0;
  int removed = 0;
};
// Call with the eviction lock held. Temporary files of writers that died
// (older than an hour) go as well.
Evicted EvictLeastRecentlyUsed(const std::string& root, std::int64_t target,
                               const std::set<std::string>& pinned);

} // namespace kelt::cache
