// Which stores a run uses, from the values of KELT.INI's [cache] section
// (or the user's settings) and the environment, both passed in: this
// reader looks at no file and no variable itself.
//
//   [cache]
//   URL=https://cache.example/kelt/   a team cache over HTTP(S), or
//   Dir=/net/team/kelt-cache          a shared directory (URL wins)
//   Writable=0                        write to that store (CI, a trusted
//                                     producer); read-only by default
//   TokenFile=~/.config/kelt/token    credentials for the URL (Credentials.h)
//   MaxSize=10G                       cap of the local store (K, M, G, T:
//                                     powers of 1024); 0 turns it off
//   Timeout=5                         seconds per request to the server
//                                     ("500ms" and "2.5" as well)
//
// KELT_CACHE in the environment names the shared store instead of URL/Dir:
// a URL (http:// or https://) or a directory; KELT_CACHE=off turns every
// store off, the local one too. The local store lives in
// $XDG_CACHE_HOME/kelt, else ~/.cache/kelt.
#pragma once

#include "cache/ResultStore.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelt::cache {

// The [cache] values as read, empty where a key is absent.
struct CacheProfile {
  std::string url;
  std::string dir;
  std::string writable;
  std::string tokenFile;
  std::string maxSize;
  std::string timeout;
  // What a relative Dir or TokenFile is relative to (the project).
  std::string baseDirectory;
};

struct CacheEnvironment {
  std::string keltCache;
  std::string xdgCacheHome;
  std::string home;
};

inline constexpr std::int64_t kDefaultMaxSize = std::int64_t{10} << 30;
inline constexpr std::chrono::milliseconds kDefaultTimeout{5000};

struct LocalStoreSettings {
  std::string directory;
  std::int64_t maxBytes = kDefaultMaxSize;
};

struct SharedStoreSettings {
  StoreKind kind = StoreKind::Http; // Http or SharedDirectory
  std::string location;             // URL or directory
  bool writable = false;
  std::string tokenFile;
  std::chrono::milliseconds timeout = kDefaultTimeout;
};

struct CacheSettings {
  std::optional<LocalStoreSettings> local;
  std::optional<SharedStoreSettings> shared;
  // Values that could not be used, each with what is used instead.
  std::vector<std::string> problems;
};

CacheSettings ReadCacheSettings(const CacheProfile& profile,
                                const CacheEnvironment& environment);

// KELT_CACHE, XDG_CACHE_HOME and HOME of this process.
CacheEnvironment ProcessCacheEnvironment();

} // namespace kelt::cache
