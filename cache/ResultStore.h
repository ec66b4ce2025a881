// The result cache's stores: where action records and the blobs they name
// are kept, on this computer (LocalStore), in a directory shared by a team
// (SharedDirectoryStore) or on an HTTP(S) server (HttpStore).
//
// Every backend has the same layout, so a shared directory can be served
// over HTTP as it is:
//   ac/<key hex>      an action record (ActionRecord.h), addressed by the
//                     SHA-256 of its key text
//   cas/<sha256 hex>  a blob (a product or a log), addressed by its content
// Keys and digests are 64 lower-case hex digits; any other text is refused
// before it can name a path.
//
// Replies. Every call returns a reply value and nothing throws. `Ok` is a
// hit or a done write, `Missing` a miss, `Failed` a fault of the store (an
// unreachable server, a refused write, a read-only store, a full disk). A
// reader treats Failed like Missing: a fault of the cache never stops a run.
// `message` is for the designer and is said once per store object (so once
// per run when a run keeps its stores): a store that has already reported a
// fault (the server unreachable, writes refused with 401/403/413) answers
// later calls with the same status and an empty message. Messages name the
// store by Where(), which never holds credentials.
//
// Time. An HTTP store bounds each request by its timeout (a setting,
// default 5 s): connecting and any stall of the transfer. A server that
// could not be reached or stalled is down for the rest of the store's life:
// later calls fail at once, so a run pays the timeout once.
//
// Integrity. GetBlob writes the blob to the file the caller names and checks
// it against its sha256 (and its size where the BlobRef has one). A blob
// that does not match is a miss, its message says why ("damaged", "cut
// short"), and a local store removes it. Whatever the reply, unless it is
// Ok the destination file is gone afterwards: a failed or damaged read never
// leaves a half-written file. Restoring writes to a temporary name and
// renames it into place itself.
//
// Records. A record is served only if every blob it names is present: look
// records up with LookUpRecord (ActionEntries.h), which pins the blobs in a
// local store (so eviction cannot take them while they are restored) and
// then checks each one, rather than with GetAction alone. Publish with
// PublishRecord, which writes the blobs before the record.
//
// Writers. Every write goes to a temporary file in the store and is renamed
// into place, so several processes may write the same key or blob at once:
// one whole entry remains. Shared stores are read-only unless writing is
// enabled.
//
// A store object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kelt::cache {

enum class StoreKind { Local, SharedDirectory, Http };

enum class ReplyStatus { Ok, Missing, Failed };

struct StoreReply {
  ReplyStatus status = ReplyStatus::Failed;
  // For the designer; empty when there is nothing (more) to say.
  std::string message;

  bool Ok() const { return status == ReplyStatus::Ok; }
  static StoreReply Done() { return {ReplyStatus::Ok, {}}; }
  static StoreReply Miss(std::string text = {}) {
    return {ReplyStatus::Missing, std::move(text)};
  }
  static StoreReply Fault(std::string text) {
    return {ReplyStatus::Failed, std::move(text)};
  }
};

// An action record's bytes on Ok.
struct ActionReply : StoreReply {
  std::string bytes;
};

// A blob by content: its SHA-256 and, where known, its size (-1 when not).
struct BlobRef {
  std::string sha256;
  std::int64_t size = -1;

  bool operator==(const BlobRef&) const = default;
};

// Holds blobs of a local store against eviction while it lives.
class BlobPin {
public:
  virtual ~BlobPin() = default;
};

class ResultStore {
public:
  virtual ~ResultStore() = default;

  virtual StoreKind Kind() const = 0;
  // The directory or the URL (without credentials), for messages.
  virtual std::string Where() const = 0;
  virtual bool Writable() const = 0;

  // --- action records under ac/<key> ----------------------------------
  virtual ActionReply GetAction(std::string_view key) = 0;
  virtual StoreReply PutAction(std::string_view key,
                               std::string_view bytes) = 0;
  // Removes a record that was found unusable (unreadable, or its key text
  // not hashing to its name); only a local store does.
  virtual void DropAction(std::string_view key) { (void)key; }

  // --- blobs under cas/<sha256> ---------------------------------------
  // Ok when present (and of the BlobRef's size where it has one).
  virtual StoreReply HasBlob(const BlobRef& blob) = 0;
  // Writes the blob to `destination` (created or replaced), checked.
  virtual StoreReply GetBlob(const BlobRef& blob,
                             const std::string& destination) = 0;
  // Stores the file `source`, which must hold exactly the blob: a source
  // that does not hash to blob.sha256 is refused.
  virtual StoreReply PutBlob(const BlobRef& blob,
                             const std::string& source) = 0;

  // The file that holds a stored blob where the store keeps each blob as a
  // file of its own that no writer changes (a directory store; entries are
  // replaced by rename, never rewritten); empty otherwise or when absent.
  virtual std::string BlobFile(const BlobRef& blob) {
    (void)blob;
    return {};
  }

  // Keeps these blobs from eviction until the pin is destroyed; null where
  // the store does not evict (shared and HTTP stores).
  virtual std::unique_ptr<BlobPin>
  Pin(const std::vector<std::string>& sha256s) {
    (void)sha256s;
    return nullptr;
  }
};

// True for 64 lower-case hex digits: a key or a digest.
bool IsDigestText(std::string_view text);

// "the local cache", "the shared cache", "the team cache": how messages
// name a store of that kind.
std::string KindName(StoreKind kind);

} // namespace kelt::cache
