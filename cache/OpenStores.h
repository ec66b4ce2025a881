// The stores a run uses, made from its settings: the local store first
// (it answers fastest and keeps what the shared one gave), then the shared
// one. Problems opening them (an unreadable credentials file) are added to
// `problems`; the store is still opened, without credentials. `control`,
// where given, sees and stops the HTTP store's transfers.
#pragma once

#include "cache/CacheSettings.h"
#include "cache/ResultStore.h"
#include "cache/TransferControl.h"

#include <memory>
#include <string>
#include <vector>

namespace kelt::cache {

std::vector<std::unique_ptr<ResultStore>>
OpenStores(const CacheSettings& settings, std::vector<std::string>& problems,
           std::shared_ptr<TransferControl> control = nullptr);

} // namespace kelt::cache
