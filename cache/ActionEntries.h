// Records with their blobs: looking one up (served only when it reads
// back, its key text hashes to its name and every blob it names is
// present) and publishing one (the blobs first, so that no store ever
// holds a record before its blobs).
#pragma once

#include "cache/ActionRecord.h"
#include "cache/ResultStore.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace kelt::cache {

struct RecordLookup {
  // Ok: a record to restore from; Missing: none usable; Failed: the store
  // could not be asked (a miss for the run).
  ReplyStatus status = ReplyStatus::Missing;
  ActionRecord record;
  // Keeps the record's blobs in a local store until the restore is done.
  std::unique_ptr<BlobPin> pin;
  // Said once: why a record that was there is not used, or the store's
  // fault.
  std::string message;

  bool Hit() const { return status == ReplyStatus::Ok; }
};

RecordLookup LookUpRecord(ResultStore& store, std::string_view key);

// Writes the record's blobs (each found in `files` by its sha256, skipped
// where the store has it) and then the record under its key. A record of a
// step that was not reproducible is written to the local store only.
StoreReply PublishRecord(ResultStore& store, const ActionRecord& record,
                         const std::map<std::string, std::string>& files);

} // namespace kelt::cache
