// Directory stores. Every write is a temporary file in the entry's folder
// renamed over the entry: rename is atomic on one file system, so readers
// and other writers only ever see a whole entry, and the last of several
// writers of one name wins with an entry as good as the others'.
#include "DirectoryStore.h"

#include "BlobFiles.h"
#include "Eviction.h"
#include "StorePins.h"

#include <filesystem>

namespace kelt::cache {
namespace fs = std::filesystem;

DirectoryStore::DirectoryStore(DirectoryStoreConfig config)
    : m_config(std::move(config)) {}

// Starts the messages of this store, so that a reader can tell which store and which root they
// speak of.
std::string DirectoryStore::Name() const {
  return KindName(m_config.kind) + " " + m_config.root;
}

// Does not check the name. Callers pass it through IsDigestText first, and a new caller must too:
// the / of fs::path drops the root when the name is absolute.
std::string DirectoryStore::PathOf(const char* folder,
                                   std::string_view name) const {
  return (fs::path(m_config.root) / folder / std::string(name)).string();
}

StoreReply DirectoryStore::BadName(std::string_view name) const {
  return StoreReply::Fault(Name() + ": \"" + std::string(name) +
                           "\" is not a key or digest");
}

// Only the first refusal carries a text; later ones are faults with an empty message, so a run
// with many results says it once. PutAction and PutBlob share the flag.
StoreReply DirectoryStore::RefuseWrite() {
  if (m_refusalSaid)
    return StoreReply::Fault({});
  m_refusalSaid = true;
  return StoreReply::Fault(Name() +
                           " is read-only (writing to it is a setting): "
                           "nothing is written to it in this run");
}

// Marks a local entry as used by setting its modification time to now. A failure is ignored, since
// the entry itself is still good; entries of a shared store keep their times.
void DirectoryStore::Used(const std::string& path) const {
  if (!Local())
    return;
  std::error_code ignored;
  fs::last_write_time(path, fs::file_time_type::clock::now(), ignored);
}

// Hands back the bytes as stored, without parsing them as a record.
ActionReply DirectoryStore::GetAction(std::string_view key) {
  ActionReply reply;
  if (!IsDigestText(key)) {
    // Assigns only the StoreReply part of the reply; its bytes stay empty.
    static_cast<StoreReply&>(reply) = BadName(key);
    return reply;
  }
  const std::string path = PathOf("ac", key);
  std::string error;
  std::optional<std::string> bytes = ReadWholeFile(path, error);
  if (!bytes) {
    // ReadWholeFile leaves `error` empty just when the file does not exist, which is an ordinary
    // miss and needs no message.
    reply.status = error.empty() ? ReplyStatus::Missing : ReplyStatus::Failed;
    if (!error.empty())
      reply.message = Name() + ": ac/" + std::string(key) +
                      " cannot be read (" + error + ")";
    return reply;
  }
  Used(path);
  reply.status = ReplyStatus::Ok;
  reply.bytes = std::move(*bytes);
  return reply;
}

StoreReply DirectoryStore::PutAction(std::string_view key,
                                     std::string_view bytes) {
  if (!IsDigestText(key))
    return BadName(key);
  if (!m_config.writable)
    return RefuseWrite();
  const std::string folder = (fs::path(m_config.root) / "ac").string();
  std::error_code ec;
  // The result is not looked at here: if the folder could not be made, WriteNewFile fails below
  // and reports why.
  fs::create_directories(folder, ec);
  // Must lie in the folder of the entry, so that the rename in Commit stays on one file system.
  const std::string temporary = TemporaryNameIn(folder);
  if (std::string error = WriteNewFile(temporary, bytes); !error.empty())
    return StoreReply::Fault(Name() + ": ac/" + std::string(key) +
                             " could not be written (" + error + ")");
  return Commit(temporary, PathOf("ac", key));
}

// Does nothing for a shared store, whose records other users may still read.
void DirectoryStore::DropAction(std::string_view key) {
  if (!Local() || !IsDigestText(key))
    return;
  std::error_code ignored;
  fs::remove(PathOf("ac", key), ignored);
}

// Answers with a miss rather than a fault, so that a bad blob counts as an absent one. Only a
// local store deletes the file; in a shared one it stays where it is.
StoreReply DirectoryStore::Damaged(const BlobRef& blob,
                                   const std::string& problem) {
  std::string text = Name() + ": blob cas/" + blob.sha256 + " " + problem;
  if (Local()) {
    std::error_code ignored;
    fs::remove(PathOf("cas", blob.sha256), ignored);
    text += "; it was removed, and the step runs";
  } else {
    text += "; it is not used, and the step runs";
  }
  return StoreReply::Miss(std::move(text));
}

// Compares the size only and reads no content, so Done does not vouch for the bytes; GetBlob
// checks the digest.
StoreReply DirectoryStore::HasBlob(const BlobRef& blob) {
  if (!IsDigestText(blob.sha256))
    return BadName(blob.sha256);
  const std::string path = PathOf("cas", blob.sha256);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec)
    return StoreReply::Miss();
  // BlobFileProblem supplies the wording here; with the size already wrong it returns before it
  // hashes.
  if (blob.size >= 0 && static_cast<std::int64_t>(size) != blob.size)
    return Damaged(blob, BlobFileProblem(path, blob));
  Used(path);
  return StoreReply::Done();
}

// Tries to leave no file at `destination` unless the reply is Done, so that an older file there is
// not mistaken for the blob.
StoreReply DirectoryStore::GetBlob(const BlobRef& blob,
                                   const std::string& destination) {
  std::error_code ignored;
  if (!IsDigestText(blob.sha256)) {
    fs::remove(destination, ignored);
    return BadName(blob.sha256);
  }
  const std::string path = PathOf("cas", blob.sha256);
  if (!fs::is_regular_file(path, ignored)) {
    fs::remove(destination, ignored);
    return StoreReply::Miss();
  }
  if (std::string error = CopyBytes(path, destination); !error.empty())
    return StoreReply::Fault(Name() + ": blob cas/" + blob.sha256 +
                             " could not be copied to " + destination + " (" +
                             error + ")");
  // Checks the copy and not the stored file, so the digest covers the very bytes the caller will
  // use, errors in copying included.
  if (std::string problem = BlobFileProblem(destination, blob);
      !problem.empty()) {
    fs::remove(destination, ignored);
    return Damaged(blob, problem);
  }
  Used(path);
  return StoreReply::Done();
}

StoreReply DirectoryStore::PutBlob(const BlobRef& blob,
                                   const std::string& source) {
  if (!IsDigestText(blob.sha256))
    return BadName(blob.sha256);
  if (!m_config.writable)
    return RefuseWrite();
  const std::string final = PathOf("cas", blob.sha256);
  std::error_code ec;
  // An entry of the right size is taken as present and only marked as used. With an unknown size,
  // or an entry of another size, the blob is copied again and Commit replaces what is there.
  const auto present = fs::file_size(final, ec);
  if (!ec && blob.size >= 0 &&
      static_cast<std::int64_t>(present) == blob.size) {
    Used(final);
    return StoreReply::Done();
  }
  const std::string folder = (fs::path(m_config.root) / "cas").string();
  fs::create_directories(folder, ec);
  const std::string temporary = TemporaryNameIn(folder);
  if (std::string error = CopyBytes(source, temporary); !error.empty())
    return StoreReply::Fault(Name() + ": " + source + " could not be stored (" +
                             error + ")");
  // Checked before the rename, so that a source which no longer matches its digest, perhaps
  // because it changed after it was hashed, never appears under that name.
  if (std::string problem = BlobFileProblem(temporary, blob);
      !problem.empty()) {
    fs::remove(temporary, ec);
    return StoreReply::Fault(Name() + ": " + source + " was not stored as " +
                             blob.sha256 + ": " + problem);
  }
  return Commit(temporary, final);
}

// Gives the path of the store's own file, not a copy, so the caller must not change it. Only the
// size is checked, and the entry is not marked as used.
std::string DirectoryStore::BlobFile(const BlobRef& blob) {
  if (!IsDigestText(blob.sha256))
    return {};
  const std::string path = PathOf("cas", blob.sha256);
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  if (ec || (blob.size >= 0 && static_cast<std::int64_t>(size) != blob.size))
    return {};
  return path;
}

StoreReply DirectoryStore::Commit(const std::string& temporary,
                                  const std::string& final) {
  std::error_code ec;
  // Taken before the rename, after which the temporary name no longer exists.
  const auto size = fs::file_size(temporary, ec);
  fs::rename(temporary, final, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    return StoreReply::Fault(Name() + ": " + final + " could not be written (" +
                             ec.message() + ")");
  }
  KeepCap(static_cast<std::int64_t>(size));
  return StoreReply::Done();
}

// Runs after the new entry is in place, so the first count by StoredBytes already includes it and
// `added` is not added again. Replacing an entry adds its full size without taking off the old
// one, so the sum can run high until an eviction sets it anew.
void DirectoryStore::KeepCap(std::int64_t added) {
  if (!Local() || m_config.maxBytes <= 0)
    return;
  // Counted once, then kept up to date by what this store adds; other
  // writers' additions are seen at the next eviction's count.
  if (m_bytes)
    *m_bytes += added;
  else
    m_bytes = StoredBytes(m_config.root);
  if (*m_bytes <= m_config.maxBytes)
    return;
  // Without the lock the eviction is skipped and m_bytes stays above the cap, so the next write
  // tries again. With a cap of 1000 bytes, an eviction aims for 1000 / 10 * 9 = 900; dividing
  // first keeps a very large cap from overflowing.
  const EvictionLock lock(m_config.root, std::chrono::seconds(5));
  if (!lock.Held())
    return;
  // Down to nine tenths, so that the next few writes do not evict again.
  const Evicted evicted = EvictLeastRecentlyUsed(
      m_config.root, m_config.maxBytes / 10 * 9, LivePins(m_config.root));
  // Replaces the running sum with what the eviction found, which corrects any drift.
  m_bytes = evicted.remaining;
}

std::unique_ptr<BlobPin>
DirectoryStore::Pin(const std::vector<std::string>& sha256s) {
  // KeepCap evicts in a local store only, so a shared one needs no pins. Callers must expect the
  // null pointer.
  if (!Local())
    return nullptr;
  return PinBlobs(m_config.root, sha256s);
}

} // namespace kelt::cache
