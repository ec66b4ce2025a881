// Restoring a cacheable step's products from the stores instead of running
// its tools, and keeping a good run's products in the writable stores.
//
// Two keys name a step's result: the key of the inputs its tools were seen
// to read (where its runs were observed) and the key of the update graph's
// inputs. The first is what a checkout that ran the step asks for; the
// second is what any checkout can ask for before it has run the step, and
// a record found by it is used only when every input its run read (kept in
// the record's facts) is as it was. The first is asked of every store
// before the second, and reads only the files it names: the graph's
// inputs, every sheet of the project, are read only when it misses.
#pragma once

#include "CacheStats.h"
#include "StepKey.h"
#include "Uploads.h"

#include "cache/ActionRecord.h"
#include "cache/CacheSettings.h"
#include "cache/ResultStore.h"
#include "flow/StepCacheHook.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace kelt::resultcache {

class StepCache {
public:
  using Say = std::function<void(const std::string&)>;
  using DeviceNow = std::function<provenance::Device(const flow::DesignFiles&)>;

  // `statsDirectory`: where the counts of every run are kept (the local
  // store's directory); empty keeps them in this object only.
  StepCache(std::vector<std::unique_ptr<cache::ResultStore>> stores,
            DeviceNow device, VariableLookup variable, Say say,
            std::string statsDirectory = {});

  // With uploads, a good run goes to the shared stores in the background
  // and a hit from a shared store is kept in the local one the same way;
  // without, both are written before Publish or Restore returns. `quiet`
  // is how long FinishUploads waits for an upload that makes no progress;
  // a hit larger than nine tenths of `localCap` (0: no cap) is not kept in
  // the local store, where eviction would take it again at once.
  void SetUploads(std::unique_ptr<Uploads> uploads,
                  std::chrono::milliseconds quiet, std::int64_t localCap);

  std::optional<flow::RestoredStep> Restore(const flow::StepCacheStart& start);
  // The words Restore would say and the files it would write, found as
  // Restore finds a record (every blob present, the inputs confirmed) with
  // nothing restored or counted.
  std::optional<flow::ProbedStep> Probe(const flow::StepCacheStart& start);
  void Publish(const flow::StepCacheEnd& end);

  // Says what the uploads reported since the last call (each text once
  // per run, as the step's own messages are).
  void SayUploadMessages();
  // Before the program ends: waits for the uploads while they make
  // progress, stops the rest and says so. Returns how many were left.
  int FinishUploads();

  const CacheCounts& Counts() const { return m_counts; }

private:
  // Called with each record found for the step whose run read the inputs
  // as they are now (`facts`), in the order Restore asks, until it says
  // true.
  using Visit = std::function<bool(
      cache::ResultStore& store, const cache::ActionRecord& record,
      const std::string& key, flow::StepFacts& facts)>;
  // The key of the inputs the step's last run read (where it was observed)
  // is asked of every store first, then the key of the update graph's
  // inputs, which only then are read. True when `visit` said so.
  bool FindRecord(const flow::StepCacheStart& start, const Visit& visit);
  // The record's products written into the project; false, with `why`,
  // when any blob could not be read whole (nothing is then replaced).
  bool RestoreProducts(cache::ResultStore& store,
                       const cache::ActionRecord& record,
                       const std::string& project, std::string& why);
  void SayOnce(const std::string& text);
  void Count(const CacheCounts& more);
  // A record restored from a shared store, kept in the local one.
  void KeepLocally(cache::ResultStore& from, const cache::ActionRecord& record,
                   const std::string& project);

  std::vector<std::unique_ptr<cache::ResultStore>> m_stores;
  DeviceNow m_device;
  VariableLookup m_variable;
  Say m_say;
  std::string m_statsDirectory;
  std::set<std::string> m_said;
  CacheCounts m_counts;
  std::unique_ptr<Uploads> m_uploads;
  std::chrono::milliseconds m_uploadQuiet{0};
  std::int64_t m_localCap = 0;
};

// The design's device as its project keeps it (family and part), which
// holds whether or not a step that chose the part is running.
provenance::Device KeptDevice(const flow::DesignFiles& design);

// How the run record names a store: "local", "shared", "team".
std::string StoreWord(cache::StoreKind kind);

// "restored from the team cache (made 2027-01-03 18:02, 41:12 saved)".
std::string RestoredWords(cache::StoreKind kind, const std::string& madeAt,
                          std::int64_t savedMs);

// The cache settings of the project: its KELT.INI [cache] section and the
// environment.
cache::CacheSettings ProjectCacheSettings(const std::string& project);

// Installs the cache's hooks: the stores are opened from the project's
// KELT.INI [cache] section and KELT_CACHE when a step first asks for them.
// Writes to the shared stores go in the background.
void InstallResultCache();

// Before the program ends (both front ends): waits for the background
// uploads of every project's cache while they make progress (at most the
// cache's timeout without any), stops the rest and says what they said.
void FinishResultCacheUploads();

} // namespace kelt::resultcache
