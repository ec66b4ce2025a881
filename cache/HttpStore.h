// A store on an HTTP(S) server: GET and HEAD to read, PUT to write, under
// <url>ac/<key> and <url>cas/<sha256> (a WebDAV-enabled web server serving
// a directory is enough). Each request is bounded by the timeout: to
// connect, and for any stall while bytes move. A server that cannot be
// reached or stalls is taken as down for the rest of this store's life
// (one message), and a write refused with 401, 403 or 413 is reported once;
// after 401 or 403 no more writes are tried. Credentials go only into the
// request's Authorization header.
#pragma once

#include "cache/Credentials.h"
#include "cache/ResultStore.h"
#include "cache/TransferControl.h"

#include <chrono>
#include <memory>
#include <string>

namespace kelt::cache {

struct HttpStoreConfig {
  std::string url;
  bool writable = false;
  Credentials credentials;
  std::chrono::milliseconds timeout{5000};
  // Counts the bytes moved and stops transfers when cancelled; may be null.
  std::shared_ptr<TransferControl> control;
};

class HttpStore final : public ResultStore {
public:
  explicit HttpStore(HttpStoreConfig config);
  ~HttpStore() override;

  StoreKind Kind() const override { return StoreKind::Http; }
  std::string Where() const override { return m_where; }
  bool Writable() const override { return m_config.writable; }

  ActionReply GetAction(std::string_view key) override;
  StoreReply PutAction(std::string_view key, std::string_view bytes) override;

  StoreReply HasBlob(const BlobRef& blob) override;
  StoreReply GetBlob(const BlobRef& blob,
                     const std::string& destination) override;
  StoreReply PutBlob(const BlobRef& blob, const std::string& source) override;

  struct Request;
  struct Response;

private:
  Response Perform(Request& request);
  // The reply to a request that did not get 2xx or 404.
  StoreReply Trouble(const Response& response, bool write);
  StoreReply Down() const;
  StoreReply ReadOnly();
  StoreReply BadName(std::string_view name) const;
  std::string Name() const;

  HttpStoreConfig m_config;
  std::string m_where;
  void* m_curl = nullptr;
  bool m_down = false;
  bool m_writesOff = false;
  bool m_writeRefusalSaid = false;
  bool m_readRefusalSaid = false;
  bool m_readOnlySaid = false;
  bool m_serverErrorSaid = false;
};

} // namespace kelt::cache
