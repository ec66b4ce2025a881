// Lookup and publication of records.
#include "ActionEntries.h"

namespace kelt::cache {

// Turns a key into a record to restore from, and a finished record into stored blobs and text,
// over one ResultStore. Both directions take the blob list from BlobsOf and the name from
// ActionKeyOf, so a lookup asks for what publishing stored. A lookup that fails returns early and
// holds no pin.
RecordLookup LookUpRecord(ResultStore& store, std::string_view key) {
  RecordLookup lookup;
  ActionReply reply = store.GetAction(key);
  if (!reply.Ok()) {
    lookup.status = reply.status;
    lookup.message = std::move(reply.message);
    return lookup;
  }
  const std::string name = KindName(store.Kind()) + " " + store.Where() +
                           ": record ac/" + std::string(key);
  std::string why;
  std::optional<ActionRecord> record = ReadActionRecord(reply.bytes, &why);
  if (!record || ActionKeyOf(*record) != key) {
    // What lies under this key cannot be used, so the store is told to drop it; the status keeps
    // its default, Missing.
    store.DropAction(key);
    lookup.message =
        name + " is not used: " +
        (record ? std::string("its key text does not hash to its name") : why);
    return lookup;
  }
  std::vector<std::string> digests;
  const std::vector<BlobRef> blobs = BlobsOf(*record);
  for (const BlobRef& blob : blobs)
    digests.push_back(blob.sha256);
  // Pinned before the checks below: a blob found present but pinned only afterwards could be gone
  // in between.
  lookup.pin = store.Pin(digests);
  for (const BlobRef& blob : blobs) {
    StoreReply has = store.HasBlob(blob);
    if (!has.Ok()) {
      // Only Failed is passed on; any other status counts as Missing, as a record lacking one blob
      // cannot be restored.
      lookup.status = has.status == ReplyStatus::Failed ? ReplyStatus::Failed
                                                        : ReplyStatus::Missing;
      lookup.message = std::move(has.message);
      lookup.pin.reset();
      return lookup;
    }
  }
  lookup.status = ReplyStatus::Ok;
  lookup.record = std::move(*record);
  return lookup;
}

StoreReply PublishRecord(ResultStore& store, const ActionRecord& record,
                         const std::map<std::string, std::string>& files) {
  const std::string name = KindName(store.Kind()) + " " + store.Where();
  if (store.Kind() != StoreKind::Local && !record.reproducible)
    return StoreReply::Fault(name + ": not written, the step did not prove "
                                    "reproducible");
  std::string why;
  const std::string text = WriteActionRecord(record, &why);
  if (text.empty())
    return StoreReply::Fault(name + ": the record cannot be written: " + why);
  for (const BlobRef& blob : BlobsOf(record)) {
    // A query that fails is treated like an absent blob: the put is tried and its reply decides.
    if (store.HasBlob(blob).Ok())
      continue;
    const auto file = files.find(blob.sha256);
    if (file == files.end())
      return StoreReply::Fault(name + ": no file was given for blob " +
                               blob.sha256);
    StoreReply put = store.PutBlob(blob, file->second);
    if (!put.Ok())
      return put;
  }
  return store.PutAction(ActionKeyOf(record), text);
}

} // namespace kelt::cache
