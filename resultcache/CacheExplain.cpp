// Comparing a step's key with the stored ones.
#include "CacheExplain.h"

#include "KeyIndex.h"
#include "StepCache.h"
#include "StepKey.h"

#include "cache/ActionRecord.h"
#include "cache/HttpStore.h"
#include "core/FileLayer.h"

#include <filesystem>

namespace kelt::resultcache {
namespace {

namespace fs = std::filesystem;

// Explains whether a step's result would come from the cache. ExplainStep builds the step's
// present key or keys, then gathers the stored keys of the same step and design, StoredKeys from a
// directory and IndexedKeys from a server. An equal address ends the search with a "stored in"
// line; otherwise the stored key with the fewest differing fields is reported. Messages from the
// server lookup go into the same list, ahead of that verdict.
struct StoredKey {
  StepKey key;
  std::string name; // its address
  std::string madeAt;
  std::string where;
};

// The records of a directory store for the step and design.
std::vector<StoredKey> StoredKeys(const std::string& directory,
                                  const std::string& where,
                                  const StepKey& like) {
  std::vector<StoredKey> out;
  std::error_code ec;
  // With the error code given, a directory that cannot be opened yields no entries instead of an
  // exception, so a store without "ac" simply has no keys.
  for (const auto& entry :
       fs::directory_iterator(fs::path(directory) / "ac", ec)) {
    const auto record =
        cache::ReadActionRecord(ReadFileBytes(entry.path().string()));
    if (!record)
      continue;
    // The directory mixes the records of different steps and designs, so each key text is read
    // back and kept only when both match.
    std::optional<StepKey> key = ReadKeyText(record->key);
    if (!key || key->step != like.step || key->design != like.design)
      continue;
    out.push_back({std::move(*key), entry.path().filename().string(),
                   record->madeAt, where});
  }
  return out;
}

// The records a server's key index names for the step and design.
std::vector<StoredKey> IndexedKeys(const cache::SharedStoreSettings& shared,
                                   const StepKey& like,
                                   std::vector<std::string>& lines) {
  cache::HttpStoreConfig config{
      shared.location, false, {}, shared.timeout, nullptr};
  // A credentials error is reported as a line, but the lookup still goes on with whatever was
  // read.
  if (!shared.tokenFile.empty()) {
    std::string error;
    config.credentials = cache::ReadCredentials(shared.tokenFile, error);
    if (!error.empty())
      lines.push_back(like.step + ": " + error);
  }
  cache::HttpStore store(std::move(config));
  const std::string where = cache::KindName(cache::StoreKind::Http);
  std::vector<StoredKey> out;
  for (const std::string& name : ReadKeyIndex(store, like.step, like.design)) {
    cache::ActionReply reply = store.GetAction(name);
    if (!reply.Ok()) {
      // A failed fetch that carries a message is reported; one without is passed over silently.
      // Either way the remaining names are still tried.
      if (!reply.message.empty())
        lines.push_back(like.step + ": " + reply.message);
      continue;
    }
    const auto record = cache::ReadActionRecord(reply.bytes);
    // The address worked out from the record must be the name it was fetched under, or the record
    // is dropped.
    if (!record || cache::ActionKeyOf(*record) != name)
      continue;
    std::optional<StepKey> key = ReadKeyText(record->key);
    if (!key || key->step != like.step || key->design != like.design)
      continue;
    out.push_back({std::move(*key), name, record->madeAt, where});
  }
  return out;
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts)
    text += (text.empty() ? "" : ", ") + part;
  return text;
}

} // namespace

std::vector<std::string>
ExplainStep(const flow::UpdateNode& node, const flow::DesignFiles& design,
            const std::optional<flow::StepFacts>& lastGood,
            const cache::CacheSettings& settings) {
  const std::string step = node.name;
  if (!Cacheable(node))
    return {step + ": its results are not cached"};
  const provenance::Device device = KeptDevice(design);
  const flow::StepFacts planned = PlannedInputs(node, design);
  std::vector<StepKey> now{
      BuildStepKey(node, design, planned, device, &ProcessVariable)};
  // The key from the observed inputs goes in front of the planned one, so it is compared first and
  // wins ties below. The lookups use only the step and design of the front key.
  if (lastGood && lastGood->observed)
    now.insert(
        now.begin(),
        BuildStepKey(node, design,
                     ObservedInputsNow(*lastGood, planned.options, &planned),
                     device, &ProcessVariable));

  std::vector<StoredKey> stored;
  std::vector<std::string> lines;
  if (settings.local)
    stored = StoredKeys(settings.local->directory,
                        cache::KindName(cache::StoreKind::Local), now.front());
  if (settings.shared) {
    if (settings.shared->kind == cache::StoreKind::SharedDirectory) {
      auto more = StoredKeys(settings.shared->location,
                             cache::KindName(cache::StoreKind::SharedDirectory),
                             now.front());
      stored.insert(stored.end(), more.begin(), more.end());
    } else {
      auto more = IndexedKeys(*settings.shared, now.front(), lines);
      stored.insert(stored.end(), more.begin(), more.end());
    }
  }
  // Local keys were gathered before shared ones, so a key held in both is reported as stored
  // locally.
  for (const StepKey& key : now)
    for (const StoredKey& s : stored)
      if (s.name == KeyOf(KeyText(key))) {
        lines.push_back(step + ": stored in " + s.where + " (made " + s.madeAt +
                        "): it is restored instead of run");
        return lines;
      }
  const StoredKey* nearest = nullptr;
  std::vector<std::string> fields;
  for (const StepKey& key : now)
    for (const StoredKey& s : stored) {
      // Only a strictly smaller count replaces the nearest: with 3, 1 and 1 differences the second
      // key stays. The pointer into stored holds because the vector no longer changes here.
      std::vector<std::string> differ = KeyDifferences(s.key, key);
      if (nearest == nullptr || differ.size() < fields.size()) {
        nearest = &s;
        fields = std::move(differ);
      }
    }
  // There is at least one present key, so this is reached only when no stored key was found.
  if (nearest == nullptr) {
    lines.push_back(step + ": no key of " + design.designName +
                    " is stored for this step");
    return lines;
  }
  lines.push_back(
      step + ": the nearest stored key (made " + nearest->madeAt + ", in " +
      nearest->where + ") differs in " +
      (fields.empty() ? std::string("none of its fields") : Joined(fields)));
  return lines;
}

} // namespace kelt::resultcache
