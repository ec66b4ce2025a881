// Pins of a local store: a restore lists the blobs it is about to read in
// pins/<id>.pin and holds pins/<id>.lock while it reads them; eviction
// takes no blob a live pin names. A pin whose holder died (its lock is
// stale) is removed by the next eviction. Pins are written, and read by
// eviction, under the store's eviction lock, so a pin is either seen by an
// eviction or made after it has finished.
#pragma once

#include "cache/ResultStore.h"

#include <QLockFile>

#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelt::cache {

// The store-wide lock eviction and pinning take (<root>/evict.lock).
class EvictionLock {
public:
  EvictionLock(const std::string& root, std::chrono::milliseconds wait);
  bool Held() const { return m_held; }

private:
  QLockFile m_lock;
  bool m_held = false;
};

std::unique_ptr<BlobPin> PinBlobs(const std::string& root,
                                  const std::vector<std::string>& sha256s);

// The digests named by live pins; stale pins are removed on the way.
// Called with the eviction lock held.
std::set<std::string> LivePins(const std::string& root);

} // namespace kelt::cache
