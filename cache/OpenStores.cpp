// One store per configured place.
#include "OpenStores.h"

#include "DirectoryStore.h"
#include "HttpStore.h"

namespace kelt::cache {

// Makes up to two stores from the settings, the local one ahead of the shared one. A shared
// directory returns early; only the HTTP path reads credentials and takes over the transfer
// control.
std::vector<std::unique_ptr<ResultStore>>
OpenStores(const CacheSettings& settings, std::vector<std::string>& problems,
           std::shared_ptr<TransferControl> control) {
  std::vector<std::unique_ptr<ResultStore>> stores;
  if (settings.local) {
    stores.push_back(std::make_unique<DirectoryStore>(
        DirectoryStoreConfig{settings.local->directory, StoreKind::Local, true,
                             settings.local->maxBytes}));
  }
  if (!settings.shared)
    return stores;
  const SharedStoreSettings& shared = *settings.shared;
  if (shared.kind == StoreKind::SharedDirectory) {
    stores.push_back(std::make_unique<DirectoryStore>(DirectoryStoreConfig{
        shared.location, StoreKind::SharedDirectory, shared.writable, 0}));
    return stores;
  }
  // Filled by position, so the order must match the fields of HttpStoreConfig. The empty braces
  // are the credentials, which are set below only when a token file is named.
  HttpStoreConfig http{
      shared.location, shared.writable, {}, shared.timeout, std::move(control)};
  if (!shared.tokenFile.empty()) {
    std::string error;
    http.credentials = ReadCredentials(shared.tokenFile, error);
    if (!error.empty())
      problems.push_back(error);
  }
  stores.push_back(std::make_unique<HttpStore>(std::move(http)));
  return stores;
}

} // namespace kelt::cache
