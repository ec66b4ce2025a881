// A store in a directory: the local cache of this computer (a size cap,
// least-recently-used eviction, pins, damaged entries removed), or a
// directory a team shares (read-only unless writing is enabled, nothing
// removed, no eviction: whoever runs it keeps its size).
#pragma once

#include "cache/ResultStore.h"

#include <cstdint>
#include <optional>
#include <string>

namespace kelt::cache {

struct DirectoryStoreConfig {
  std::string root;
  StoreKind kind = StoreKind::Local; // Local or SharedDirectory
  bool writable = true;
  // Local only: the most bytes the store keeps; 0 for no cap.
  std::int64_t maxBytes = 0;
};

class DirectoryStore final : public ResultStore {
public:
  explicit DirectoryStore(DirectoryStoreConfig config);

  StoreKind Kind() const override { return m_config.kind; }
  std::string Where() const override { return m_config.root; }
  bool Writable() const override { return m_config.writable; }

  ActionReply GetAction(std::string_view key) override;
  StoreReply PutAction(std::string_view key, std::string_view bytes) override;
  void DropAction(std::string_view key) override;

  StoreReply HasBlob(const BlobRef& blob) override;
  StoreReply GetBlob(const BlobRef& blob,
                     const std::string& destination) override;
  StoreReply PutBlob(const BlobRef& blob, const std::string& source) override;
  std::string BlobFile(const BlobRef& blob) override;

  std::unique_ptr<BlobPin>
  Pin(const std::vector<std::string>& sha256s) override;

private:
  bool Local() const { return m_config.kind == StoreKind::Local; }
  std::string Name() const;
  std::string PathOf(const char* folder, std::string_view name) const;
  StoreReply RefuseWrite();
  StoreReply BadName(std::string_view name) const;
  // A blob that does not hold what its name says: a miss, removed here.
  StoreReply Damaged(const BlobRef& blob, const std::string& problem);
  // Renames a written temporary into place and keeps the cap.
  StoreReply Commit(const std::string& temporary, const std::string& final);
  void Used(const std::string& path) const;
  void KeepCap(std::int64_t added);

  DirectoryStoreConfig m_config;
  bool m_refusalSaid = false;
  std::optional<std::int64_t> m_bytes;
};

} // namespace kelt::cache
