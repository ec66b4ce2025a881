// What another thread sees of a store's transfers and how it ends them:
// the bytes moved so far (so a waiter can tell a slow upload from a stuck
// one) and a flag that makes every transfer in progress, and every later
// one, stop at once.
#pragma once

#include <atomic>
#include <cstdint>

namespace kelt::cache {

struct TransferControl {
  std::atomic<std::int64_t> moved{0};
  std::atomic<bool> cancelled{false};
};

} // namespace kelt::cache
