// Restoring a cacheable step's products from the stores instead of running
// its tools, and keeping a good run's products in the writable stores.
//
// Two keys name a step's result: the key of the inputs its tools were seen
// to read (where its runs were observed) and the key of the update graph's
// inputs. The first is what a checkout that ran the step asks for; the
// second is what any checkout can ask for before it has run the step, and
// a record found by it is used only when every input its run read (kept in
// the record's facts) is as it was.
#pragma once

#include "CacheStats.h"
#include "StepKey.h"

#include "cache/ActionRecord.h"
#include "cache/CacheSettings.h"
#include "cache/ResultStore.h"
#include "flow/StepCacheHook.h"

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

  std::optional<flow::RestoredStep> Restore(const flow::StepCacheStart& start);
  // The words Restore would say, found as Restore finds a record (every
  // blob present, the inputs confirmed) with nothing restored or counted.
  std::optional<std::string> Probe(const flow::StepCacheStart& start);
  void Publish(const flow::StepCacheEnd& end);

  const CacheCounts& Counts() const { return m_counts; }

private:
  // The record's products written into the project; false, with `why`,
  // when any blob could not be read whole (nothing is then replaced).
  bool RestoreProducts(cache::ResultStore& store,
                       const cache::ActionRecord& record,
                       const std::string& project, std::string& why);
  void SayOnce(const std::string& text);
  // The keys a step's result may be kept under, the first asked first.
  std::vector<std::string> KeysOf(const flow::StepCacheStart& start) const;
  void Count(const CacheCounts& more);

  std::vector<std::unique_ptr<cache::ResultStore>> m_stores;
  DeviceNow m_device;
  VariableLookup m_variable;
  Say m_say;
  std::string m_statsDirectory;
  std::set<std::string> m_said;
  CacheCounts m_counts;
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
void InstallResultCache();

} // namespace kelt::resultcache
