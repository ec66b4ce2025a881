// The recent keys of a step and design in a store that cannot list its
// records (an HTTP server offers only ac/ and cas/): a small index kept as
// an ac/ entry of its own, under the SHA-256 of a text naming the step and
// the design, listing the addresses of the newest records written for
// them, newest first. The upload worker adds each record it writes to such
// a store; `kelt --cache-explain` reads the index and then the records it
// names, each checked against its address like any record, so an index
// can only point at real entries. Two writers at once may lose one
// another's line: the index serves explanations, never restores.
//
//   kelt-key-index 1
//   <64 hex digits>
//   ...
#pragma once

#include "cache/ResultStore.h"

#include <string>
#include <vector>

namespace kelt::resultcache {

inline constexpr std::size_t kIndexedKeys = 16;

// The index's address for a step and design as keys name them.
std::string KeyIndexAddress(const std::string& step, const std::string& design);

// The addresses listed, newest first; none when the index is absent or
// unreadable.
std::vector<std::string> ReadKeyIndex(cache::ResultStore& store,
                                      const std::string& step,
                                      const std::string& design);

// Puts `key` first in the index (once), keeping the newest kIndexedKeys.
cache::StoreReply AddToKeyIndex(cache::ResultStore& store,
                                const std::string& step,
                                const std::string& design,
                                const std::string& key);

} // namespace kelt::resultcache
