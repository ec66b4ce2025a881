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

#include <QCoreApplication>
#include <QMetaObject>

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

// The file as this checkout will have it when the step is asked for: as a
// restore before it will leave it, where the plan predicts one, else as it
// is.
flow::FileFacts FileWhenAsked(const std::string& path,
                              const flow::StepCacheStart& start) {
  if (start.predicted != nullptr)
    if (const auto at = start.predicted->find(path);
        at != start.predicted->end())
      return at->second;
  return flow::StatFacts(path);
}

// The inputs the record's run read, as they are in this checkout; none
// when one of them differs. Digests of `known` facts are not read again.
std::optional<flow::StepFacts> Confirmed(const cache::ActionRecord& record,
                                         const flow::StepCacheStart& start,
                                         const flow::StepFacts* known) {
  std::optional<flow::StepFacts> kept = FactsOfRecord(record.facts);
  if (!kept)
    return std::nullopt;
  const std::string& project = start.design.projectDirectory;
  flow::StepFacts now;
  now.observed = kept->observed;
  now.options = start.planned.Options();
  now.startedNs = flow::NowNs();
  // The files KELT writes from the options are not compared, but kept as
  // this checkout has them where it has them: the tools read them, and
  // the next restore's key of the inputs read names them.
  std::vector<const flow::FileFacts*> compared;
  for (const flow::FileFacts& f : kept->inputs) {
    flow::FileFacts taken =
        FileWhenAsked(provenance::PathOfName(f.path, project), start);
    const bool fromOptions = WrittenFromOptions(f.path);
    if (fromOptions && !taken.exists)
      continue;
    taken.by = f.by;
    now.inputs.push_back(std::move(taken));
    compared.push_back(fromOptions ? nullptr : &f);
  }
  // What the judge and the last good run already know is not read again.
  const flow::StepFacts* last = start.lastGood ? &*start.lastGood : nullptr;
  DigestWithKnown(now.inputs, {known, start.planned.IfRead(), last});
  for (std::size_t i = 0; i < now.inputs.size(); ++i) {
    const flow::FileFacts* was = compared[i];
    const flow::FileFacts& is = now.inputs[i];
    if (was != nullptr &&
        (was->exists != is.exists || (was->exists && was->sha256 != is.sha256)))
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

std::string StoreWord(cache::StoreKind kind) {
  switch (kind) {
  case cache::StoreKind::Local:
    return "local";
  case cache::StoreKind::SharedDirectory:
    return "shared";
  case cache::StoreKind::Http:
    return "team";
  }
  return "local";
}

std::string RestoredWords(cache::StoreKind kind, const std::string& madeAt,
                          std::int64_t savedMs) {
  return flow::RestoredWords({StoreWord(kind), madeAt, {}, {}, savedMs});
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

void StepCache::SetUploads(std::unique_ptr<Uploads> uploads,
                           std::chrono::milliseconds quiet,
                           std::int64_t localCap) {
  m_uploads = std::move(uploads);
  m_uploadQuiet = quiet;
  m_localCap = localCap;
}

void StepCache::SayUploadMessages() {
  if (m_uploads)
    for (const std::string& text : m_uploads->TakeMessages())
      SayOnce(text);
}

int StepCache::FinishUploads() {
  if (!m_uploads)
    return 0;
  const int left = m_uploads->Finish(m_uploadQuiet);
  SayUploadMessages();
  if (left > 0)
    SayOnce(std::to_string(left) +
            (left == 1 ? " upload of the result cache was"
                       : " uploads of the result cache were") +
            " not finished when KELT ended (nothing moved for " +
            std::to_string(m_uploadQuiet.count()) +
            " ms); a later good run keeps the step again");
  return left;
}

void StepCache::SayOnce(const std::string& text) {
  if (!text.empty() && m_say && m_said.insert(text).second)
    m_say(text);
}

bool StepCache::FindRecord(const flow::StepCacheStart& start,
                           const Visit& visit) {
  const provenance::Device device = m_device(start.design);
  auto ask = [&](const flow::StepFacts& inputs) {
    const std::string key = KeyOf(KeyText(
        BuildStepKey(start.node, start.design, inputs, device, m_variable)));
    for (auto& store : m_stores) {
      cache::RecordLookup lookup = cache::LookUpRecord(*store, key);
      SayOnce(lookup.message);
      if (!lookup.Hit())
        continue;
      if (std::optional<flow::StepFacts> facts =
              Confirmed(lookup.record, start, &inputs);
          facts && visit(*store, lookup.record, key, *facts))
        return true;
    }
    return false;
  };
  // The inputs the last run read are the few files its tools opened (and
  // the names they looked for, still to be missing); the graph's inputs
  // are every sheet of the project.
  if (start.lastGood && start.lastGood->observed &&
      ask(ObservedInputsNow(*start.lastGood, start.planned.Options(),
                            start.planned.IfRead())))
    return true;
  return ask(start.planned.Facts());
}

std::optional<flow::RestoredStep>
StepCache::Restore(const flow::StepCacheStart& start) {
  SayUploadMessages();
  if (!Cacheable(start.node) || m_stores.empty())
    return std::nullopt;
  const std::string& project = start.design.projectDirectory;
  std::optional<flow::RestoredStep> restored;
  FindRecord(start, [&](cache::ResultStore& store,
                        const cache::ActionRecord& record,
                        const std::string& key, flow::StepFacts& facts) {
    std::string why;
    if (!RestoreProducts(store, record, project, why)) {
      SayOnce(why);
      return false;
    }
    const std::int64_t saved = SavedMs(record);
    CacheCounts hit;
    hit.hits = 1;
    hit.savedMs = saved;
    for (const cache::CachedProduct& p : record.products)
      hit.bytesRestored += std::max<std::int64_t>(p.blob.size, 0);
    Count(hit);
    if (store.Kind() != cache::StoreKind::Local)
      KeepLocally(store, record, project);
    restored.emplace();
    restored->facts = std::move(facts);
    restored->run.restored = flow::RestoredFrom{
        StoreWord(store.Kind()), record.madeAt, record.madeBy, key, saved};
    restored->words = flow::RestoredWords(*restored->run.restored);
    if (!record.logName.empty())
      restored->run.log = JoinPath(project, record.logName);
    restored->run.errors = record.errors;
    restored->run.warnings = record.warnings;
    return true;
  });
  if (restored)
    return restored;
  CacheCounts miss;
  miss.misses = 1;
  Count(miss);
  return std::nullopt;
}

std::optional<flow::ProbedStep>
StepCache::Probe(const flow::StepCacheStart& start) {
  if (!Cacheable(start.node) || m_stores.empty())
    return std::nullopt;
  // Files a restore before it writes are predicted for the graph's inputs
  // only: the inputs a last run read are asked as they are on disk.
  if (start.predicted != nullptr && start.lastGood)
    return std::nullopt;
  // As Restore finds a record, without writing a file or counting.
  std::optional<flow::ProbedStep> probed;
  const std::string& project = start.design.projectDirectory;
  FindRecord(start, [&](cache::ResultStore& store,
                        const cache::ActionRecord& record,
                        const std::string& key, flow::StepFacts&) {
    probed.emplace();
    probed->words = flow::RestoredWords({StoreWord(store.Kind()), record.madeAt,
                                         record.madeBy, key, SavedMs(record)});
    // Where RestoreProducts puts them.
    auto write = [&](const std::string& name, const cache::BlobRef& blob) {
      flow::FileFacts f;
      f.path = JoinPath(project, name);
      f.exists = true;
      f.size = static_cast<std::uint64_t>(std::max<std::int64_t>(blob.size, 0));
      f.sha256 = blob.sha256;
      probed->writes.push_back(std::move(f));
    };
    for (const cache::CachedProduct& p : record.products)
      write(p.name, p.blob);
    if (!record.logName.empty() &&
        std::none_of(record.products.begin(), record.products.end(),
                     [&](const auto& p) { return p.name == record.logName; }))
      write(record.logName, record.log);
    return true;
  });
  return probed;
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
  // The run's log goes back beside the products, where its run left it.
  std::vector<cache::CachedProduct> files = record.products;
  if (!record.logName.empty() &&
      std::none_of(files.begin(), files.end(),
                   [&](const auto& p) { return p.name == record.logName; }))
    files.push_back({record.logName, record.log});
  for (const cache::CachedProduct& p : files) {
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

void StepCache::KeepLocally(cache::ResultStore& from,
                            const cache::ActionRecord& record,
                            const std::string& project) {
  // Within the local cap, with room to spare: a record larger than what
  // eviction leaves would push its own blobs out.
  std::int64_t bytes = 0;
  for (const cache::BlobRef& blob : cache::BlobsOf(record))
    bytes += std::max<std::int64_t>(blob.size, 0);
  if (m_localCap > 0 && bytes > m_localCap / 10 * 9)
    return;
  // The products are in the project now, checked; the worker reads what
  // else the record names (its log) from its own shared store.
  std::map<std::string, std::string> files;
  for (const cache::CachedProduct& p : record.products)
    files[p.blob.sha256] = JoinPath(project, p.name);
  if (m_uploads) {
    if (m_uploads->Takes(true))
      m_uploads->Add(Upload{record, files, true, nullptr});
    return;
  }
  for (auto& store : m_stores)
    if (store->Kind() == cache::StoreKind::Local && store->Writable())
      SayOnce(CopyRecord(from, *store, record, files).message);
}

void StepCache::Publish(const flow::StepCacheEnd& end) {
  SayUploadMessages();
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
      // A log outside the project is kept by content only: it has no place
      // in another checkout.
      if (const std::string name = provenance::PortableName(log, project);
          InProject(name))
        record.logName = name;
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
  const bool background = m_uploads && m_uploads->Takes(false);
  for (const std::string& text : texts) {
    record.key = text;
    // The local store first, while the step waits: it is a copy on this
    // disk, and the uploads then read its blobs, which no later step can
    // change, rather than the products.
    cache::ResultStore* local = nullptr;
    for (auto& store : m_stores) {
      const bool isLocal = store->Kind() == cache::StoreKind::Local;
      if (!store->Writable() || (!isLocal && !record.reproducible) ||
          (!isLocal && background))
        continue;
      const cache::StoreReply put = cache::PublishRecord(*store, record, files);
      SayOnce(put.message);
      if (isLocal && put.Ok())
        local = store.get();
    }
    if (!background || !record.reproducible)
      continue;
    Upload upload{record, files, false, nullptr};
    if (local != nullptr) {
      std::vector<std::string> digests;
      for (const cache::BlobRef& blob : cache::BlobsOf(record))
        digests.push_back(blob.sha256);
      upload.pin = local->Pin(digests);
      for (const cache::BlobRef& blob : cache::BlobsOf(record))
        if (std::string kept = local->BlobFile(blob); !kept.empty())
          upload.files[blob.sha256] = std::move(kept);
    }
    m_uploads->Add(std::move(upload));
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

namespace {

// One cache per project for the life of the program: stores that failed
// once stay quiet, and the counts cover the whole run.
std::map<std::string, std::unique_ptr<StepCache>>& Caches() {
  static std::map<std::string, std::unique_ptr<StepCache>> caches;
  return caches;
}

// Said on the thread that runs the steps: the worker only posts a call.
void WakeToSay(const std::string& project) {
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr)
    return;
  QMetaObject::invokeMethod(
      app,
      [project] {
        const auto at = Caches().find(project);
        if (at != Caches().end() && at->second)
          at->second->SayUploadMessages();
      },
      Qt::QueuedConnection);
}

StepCache& CacheOf(const std::string& project) {
  auto& cache = Caches()[project];
  if (cache)
    return *cache;
  const cache::CacheSettings settings = ProjectCacheSettings(project);
  std::vector<std::string> problems = settings.problems;
  auto stores = cache::OpenStores(settings, problems);
  for (const std::string& problem : problems)
    ShowMessage(problem);
  cache = std::make_unique<StepCache>(
      std::move(stores), &KeptDevice, &ProcessVariable,
      [](const std::string& text) { ShowMessage(text); },
      settings.local ? settings.local->directory : std::string());
  // The worker's own stores (their problems were said above).
  auto control = std::make_shared<cache::TransferControl>();
  std::vector<std::string> again;
  auto uploads =
      std::make_unique<Uploads>(cache::OpenStores(settings, again, control),
                                control, [project] { WakeToSay(project); });
  cache->SetUploads(std::move(uploads),
                    settings.shared ? settings.shared->timeout
                                    : cache::kDefaultTimeout,
                    settings.local ? settings.local->maxBytes : 0);
  return *cache;
}

} // namespace

void InstallResultCache() {
  flow::SetStepCacheHooks(
      {[](const flow::StepCacheStart& start) {
         return CacheOf(start.design.projectDirectory).Restore(start);
       },
       [](const flow::StepCacheEnd& end) {
         CacheOf(end.design.projectDirectory).Publish(end);
       },
       [](const flow::StepCacheStart& start) {
         return CacheOf(start.design.projectDirectory).Probe(start);
       }});
  // A step run from the chart or by --run asks just before its tools start.
  SetStepRestoreHook(&flow::RestoreBeforeTools);
}

void FinishResultCacheUploads() {
  for (auto& [project, cache] : Caches())
    if (cache)
      cache->FinishUploads();
}

} // namespace kelt::resultcache
