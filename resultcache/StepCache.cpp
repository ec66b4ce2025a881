// Restoring and publishing a step's result.
#include "StepCache.h"

#include "cache/ActionEntries.h"
#include "cache/OpenStores.h"
#include "core/ErrorReporting.h"
#include "core/FileLayer.h"
#include "core/StepRestoreHook.h"
#include "flow/StepRestore.h"
#include "project/ProfileFile.h"
#include "project/ProjectIni.h"
#include "record/Reproducibility.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>

namespace kelt::resultcache {
namespace {

namespace fs = std::filesystem;

constexpr const char* kKeltVersion = "3.0";
constexpr const char* kPartSuffix = ".kelt-restore";

// A record's facts text: how long the run took ("took-ms 41000") on its
// first line, then the run record's text of the run's facts (which keeps
// no times of its own).
constexpr std::string_view kTookField = "took-ms ";

std::string RecordFactsText(const flow::StepFacts& facts) {
  const std::int64_t took = facts.endedNs > facts.startedNs
                                ? (facts.endedNs - facts.startedNs) / 1'000'000
                                : 0;
  return std::string(kTookField) + std::to_string(took) + "\n" +
         flow::EncodeFacts(facts);
}

std::optional<flow::StepFacts> FactsOfRecord(const std::string& text) {
  const std::size_t eol = text.find('\n');
  if (text.rfind(kTookField, 0) != 0 || eol == std::string::npos)
    return std::nullopt;
  return flow::DecodeFacts(std::string_view(text).substr(eol + 1));
}

std::string UtcNow() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
  return text;
}

// A project-relative name: what a product may be called in a record.
bool InProject(const std::string& name) {
  return !name.empty() && name.front() != '/' && name.front() != '$' &&
         name.front() != '~';
}

// The facts with every path as the key names it, so a record made in one
// checkout serves another.
flow::StepFacts Portable(flow::StepFacts facts, const std::string& project) {
  for (auto* list : {&facts.inputs, &facts.outputs})
    for (flow::FileFacts& f : *list)
      f.path = provenance::PortableName(f.path, project);
  facts.written.clear();
  return facts;
}

// The option files KELT writes for a step just before its tools start
// (and the device lines of the vendor profile): what they hold follows
// from the option record and the device, which the key holds, and a
// checkout that has not run the step has other bytes or none yet.
bool WrittenFromOptions(const std::string& name) {
  std::string upper = fs::path(name).filename().string();
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper == "HTR.PRO" || upper == "ZPF.PRO" || upper == "EPFIT.OPT" ||
         upper == "SYNTH.INI";
}

// The inputs the record's run read, as they are in this checkout; none
// when one of them differs.
std::optional<flow::StepFacts> Confirmed(const cache::ActionRecord& record,
                                         const flow::StepCacheStart& start) {
  std::optional<flow::StepFacts> kept = FactsOfRecord(record.facts);
  if (!kept)
    return std::nullopt;
  const std::string& project = start.design.projectDirectory;
  flow::StepFacts now;
  now.observed = kept->observed;
  now.options = start.planned.options;
  now.startedNs = flow::NowNs();
  std::erase_if(kept->inputs, [](const flow::FileFacts& f) {
    return WrittenFromOptions(f.path);
  });
  for (const flow::FileFacts& f : kept->inputs) {
    flow::FileFacts taken =
        flow::StatFacts(provenance::PathOfName(f.path, project));
    taken.by = f.by;
    now.inputs.push_back(std::move(taken));
  }
  std::vector<flow::FileFacts*> toRead;
  for (flow::FileFacts& f : now.inputs)
    toRead.push_back(&f);
  flow::DigestAll(toRead);
  for (std::size_t i = 0; i < now.inputs.size(); ++i) {
    const flow::FileFacts& was = kept->inputs[i];
    const flow::FileFacts& is = now.inputs[i];
    if (was.exists != is.exists || (was.exists && was.sha256 != is.sha256))
      return std::nullopt;
  }
  return now;
}

std::int64_t SavedMs(const cache::ActionRecord& record) {
  if (record.facts.rfind(kTookField, 0) != 0)
    return 0;
  return std::atoll(record.facts.c_str() + kTookField.size());
}

} // namespace

std::string RestoredWords(cache::StoreKind kind, const std::string& madeAt,
                          std::int64_t savedMs) {
  // "2027-01-03T18:02:00Z" shown in this computer's time.
  std::string made = madeAt;
  std::tm utc{};
  if (strptime(madeAt.c_str(), "%Y-%m-%dT%H:%M:%SZ", &utc) != nullptr) {
    const std::time_t at = timegm(&utc);
    std::tm local{};
    localtime_r(&at, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    made = text;
  }
  const std::int64_t seconds = (savedMs + 500) / 1000;
  char saved[32];
  if (seconds >= 3600)
    std::snprintf(saved, sizeof saved, "%lld:%02lld:%02lld",
                  static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60));
  else
    std::snprintf(saved, sizeof saved, "%lld:%02lld",
                  static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return "restored from " + cache::KindName(kind) + " (made " + made + ", " +
         saved + " saved)";
}

provenance::Device KeptDevice(const flow::DesignFiles& design) {
  provenance::Device device = provenance::CurrentDevice();
  device.family = design.family;
  const ProfileValue part =
      ReadProfileValue(JoinPath(design.projectDirectory, kSettingsFileName),
                       kSettingsSection, "design_part");
  if (part.found && !part.value.empty())
    device.part = part.value;
  return device;
}

StepCache::StepCache(std::vector<std::unique_ptr<cache::ResultStore>> stores,
                     DeviceNow device, VariableLookup variable, Say say,
                     std::string statsDirectory)
    : m_stores(std::move(stores)), m_device(std::move(device)),
      m_variable(std::move(variable)), m_say(std::move(say)),
      m_statsDirectory(std::move(statsDirectory)) {}

void StepCache::SayOnce(const std::string& text) {
  if (!text.empty() && m_say && m_said.insert(text).second)
    m_say(text);
}

std::optional<flow::RestoredStep>
StepCache::Restore(const flow::StepCacheStart& start) {
  if (!Cacheable(start.node) || m_stores.empty())
    return std::nullopt;
  const provenance::Device device = m_device(start.design);
  std::vector<std::string> keys;
  if (start.lastGood && start.lastGood->observed)
    keys.push_back(KeyOf(
        KeyText(BuildStepKey(start.node, start.design,
                             ObservedInputsNow(*start.lastGood, start.planned),
                             device, m_variable))));
  keys.push_back(KeyOf(KeyText(BuildStepKey(
      start.node, start.design, start.planned, device, m_variable))));
  for (auto& store : m_stores)
    for (const std::string& key : keys) {
      cache::RecordLookup lookup = cache::LookUpRecord(*store, key);
      SayOnce(lookup.message);
      if (!lookup.Hit())
        continue;
      std::optional<flow::StepFacts> facts = Confirmed(lookup.record, start);
      if (!facts)
        continue;
      std::string why;
      if (!RestoreProducts(*store, lookup.record, start.design.projectDirectory,
                           why)) {
        SayOnce(why);
        continue;
      }
      const std::int64_t saved = SavedMs(lookup.record);
      CacheCounts hit;
      hit.hits = 1;
      hit.savedMs = saved;
      for (const cache::CachedProduct& p : lookup.record.products)
        hit.bytesRestored += std::max<std::int64_t>(p.blob.size, 0);
      Count(hit);
      return flow::RestoredStep{
          std::move(*facts),
          RestoredWords(store->Kind(), lookup.record.madeAt, saved)};
    }
  CacheCounts miss;
  miss.misses = 1;
  Count(miss);
  return std::nullopt;
}

void StepCache::Count(const CacheCounts& more) {
  m_counts.hits += more.hits;
  m_counts.misses += more.misses;
  m_counts.bytesRestored += more.bytesRestored;
  m_counts.savedMs += more.savedMs;
  if (!m_statsDirectory.empty())
    AddToStats(m_statsDirectory, more);
}

bool StepCache::RestoreProducts(cache::ResultStore& store,
                                const cache::ActionRecord& record,
                                const std::string& project, std::string& why) {
  // Every blob is read to a name beside its product and checked first;
  // only when all are whole are they renamed into place.
  std::vector<std::pair<std::string, std::string>> parts;
  auto dropParts = [&] {
    for (const auto& [part, product] : parts) {
      std::error_code ec;
      fs::remove(part, ec);
    }
  };
  for (const cache::CachedProduct& p : record.products) {
    const std::string product = JoinPath(project, p.name);
    std::error_code ec;
    fs::create_directories(fs::path(product).parent_path(), ec);
    const std::string part = product + kPartSuffix;
    parts.emplace_back(part, product);
    const cache::StoreReply got = store.GetBlob(p.blob, part);
    if (!got.Ok()) {
      dropParts();
      why = got.message.empty()
                ? cache::KindName(store.Kind()) + ": " + p.name +
                      " could not be restored; the step runs"
                : got.message;
      return false;
    }
  }
  for (const auto& [part, product] : parts) {
    std::error_code ec;
    fs::rename(part, product, ec);
    if (ec) {
      dropParts();
      why = "cannot restore " + product + ": " + ec.message();
      return false;
    }
  }
  return true;
}

void StepCache::Publish(const flow::StepCacheEnd& end) {
  if (!Cacheable(end.node))
    return;
  const bool anyWritable =
      std::any_of(m_stores.begin(), m_stores.end(),
                  [](const auto& store) { return store->Writable(); });
  if (!anyWritable)
    return;
  const std::string& project = end.design.projectDirectory;
  cache::ActionRecord record;
  std::map<std::string, std::string> files;
  for (const flow::FileFacts& f : end.facts.outputs) {
    if (!f.exists)
      continue;
    const std::string name = provenance::PortableName(f.path, project);
    // A product outside the project cannot be put back in another
    // checkout: such a step is not kept at all.
    if (!InProject(name) || !f.sha256)
      return;
    record.products.push_back(
        {name, {*f.sha256, static_cast<std::int64_t>(f.size)}});
    files[*f.sha256] = f.path;
  }
  if (record.products.empty())
    return;
  std::sort(record.products.begin(), record.products.end(),
            [](const auto& a, const auto& b) { return a.name < b.name; });
  // The log of the step's last run, else the first product: a record
  // always names one.
  std::string log;
  for (const flow::RunRow& run : end.runs)
    if (!run.log.empty() && Exist(run.log))
      log = run.log;
  record.log = record.products.front().blob;
  if (!log.empty())
    if (const flow::FileFacts f = flow::TakeFacts(log, true); f.sha256) {
      record.log = {*f.sha256, static_cast<std::int64_t>(f.size)};
      files[*f.sha256] = log;
    }
  for (const flow::RunRow& run : end.runs) {
    record.errors += std::max(run.errors, 0);
    record.warnings += std::max(run.warnings, 0);
  }
  record.facts = RecordFactsText(Portable(end.facts, project));
  // A step the rebuild found making other bytes is kept on this computer
  // only.
  record.reproducible = true;
  if (end.record != nullptr)
    if (const auto rebuilt =
            end.record->LastRebuild(end.design.designName, end.node.name))
      record.reproducible =
          rebuilt->result != flow::Reproducibility::Result::NotReproducible;
  record.madeAt = UtcNow();
  record.madeBy = kKeltVersion;

  const provenance::Device device = m_device(end.design);
  std::vector<std::string> texts{KeyText(
      BuildStepKey(end.node, end.design, end.facts, device, m_variable))};
  if (end.facts.observed)
    texts.push_back(KeyText(
        BuildStepKey(end.node, end.design, end.planned, device, m_variable)));
  for (const std::string& text : texts) {
    record.key = text;
    for (auto& store : m_stores) {
      if (!store->Writable() ||
          (store->Kind() != cache::StoreKind::Local && !record.reproducible))
        continue;
      const cache::StoreReply put = cache::PublishRecord(*store, record, files);
      SayOnce(put.message);
    }
  }
}

cache::CacheSettings ProjectCacheSettings(const std::string& project) {
  const std::string ini = JoinPath(project, kSettingsFileName);
  auto value = [&](const char* key) {
    return ReadProfileValue(ini, "cache", key).value;
  };
  const cache::CacheProfile profile{value("URL"),
                                    value("Dir"),
                                    value("Writable"),
                                    value("TokenFile"),
                                    value("MaxSize"),
                                    value("Timeout"),
                                    project};
  return cache::ReadCacheSettings(profile, cache::ProcessCacheEnvironment());
}

void InstallResultCache() {
  // One cache per project for the life of the program: stores that failed
  // once stay quiet, and the counts cover the whole run.
  static std::map<std::string, std::unique_ptr<StepCache>> caches;
  auto cacheOf = [](const std::string& project) -> StepCache& {
    auto& cache = caches[project];
    if (!cache) {
      const cache::CacheSettings settings = ProjectCacheSettings(project);
      std::vector<std::string> problems = settings.problems;
      auto stores = cache::OpenStores(settings, problems);
      for (const std::string& problem : problems)
        ShowMessage(problem);
      cache = std::make_unique<StepCache>(
          std::move(stores), &KeptDevice, &ProcessVariable,
          [](const std::string& text) { ShowMessage(text); },
          settings.local ? settings.local->directory : std::string());
    }
    return *cache;
  };
  flow::SetStepCacheHooks(
      {[cacheOf](const flow::StepCacheStart& start) {
         return cacheOf(start.design.projectDirectory).Restore(start);
       },
       [cacheOf](const flow::StepCacheEnd& end) {
         cacheOf(end.design.projectDirectory).Publish(end);
       }});
  // A step run from the chart or by --run asks just before its tools start.
  SetStepRestoreHook(&flow::RestoreBeforeTools);
}

} // namespace kelt::resultcache
