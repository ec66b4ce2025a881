// Eviction by last use over the store's two folders.
#include "Eviction.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace kelt::cache {
namespace fs = std::filesystem;
namespace {

// Scans a store's two folders into a flat list of these entries, which StoredBytes sums and
// EvictLeastRecentlyUsed sorts by modification time and deletes from the old end. Nothing is kept
// between calls: the files on disk are the only state, so each call walks both folders again.
struct Entry {
  fs::path path;
  fs::file_time_type used;
  std::int64_t size = 0;
  bool blob = false;
};

// Entries of ac/ and cas/; old temporaries removed on the way when asked.
std::vector<Entry> Entries(const std::string& root, bool sweepTemporaries) {
  std::vector<Entry> entries;
  const auto now = fs::file_time_type::clock::now();
  for (const char* folder : {"ac", "cas"}) {
    std::error_code ec;
    for (const fs::directory_entry& e :
         fs::directory_iterator(fs::path(root) / folder, ec)) {
      std::error_code statError;
      if (!e.is_regular_file(statError))
        continue;
      // A file that another process removes during the scan fails here and is skipped.
      const auto used = e.last_write_time(statError);
      if (statError)
        continue;
      const std::string name = e.path().filename().string();
      // A recent temporary may still be in the middle of a write, so it is neither listed nor
      // removed.
      if (name.front() == '.') {
        if (sweepTemporaries && now - used > std::chrono::hours(1))
          fs::remove(e.path(), statError);
        continue;
      }
      const auto size = e.file_size(statError);
      if (statError)
        continue;
      entries.push_back({e.path(), used, static_cast<std::int64_t>(size),
                         std::string_view(folder) == "cas"});
    }
  }
  return entries;
}

} // namespace

std::int64_t StoredBytes(const std::string& root) {
  std::int64_t total = 0;
  for (const Entry& e : Entries(root, false))
    total += e.size;
  return total;
}

Evicted EvictLeastRecentlyUsed(const std::string& root, std::int64_t target,
                               const std::set<std::string>& pinned) {
  std::vector<Entry> entries = Entries(root, true);
  Evicted result;
  for (const Entry& e : entries)
    result.remaining += e.size;
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    // The path breaks ties, so entries with equal times go in a fixed order.
    return a.used != b.used ? a.used < b.used : a.path < b.path;
  });
  for (const Entry& e : entries) {
    // With 100 bytes held, a target of 60 and oldest entries of 30 and 20, both go and 50 remain.
    if (result.remaining <= target)
      break;
    // Pinned blobs still count in remaining, so the result can stay above the target.
    if (e.blob && pinned.count(e.path.filename().string()))
      continue;
    std::error_code ec;
    // A file that could not be removed stays counted, and the loop goes on to newer entries.
    if (fs::remove(e.path, ec)) {
      result.remaining -= e.size;
      ++result.removed;
    }
  }
  return result;
}

} // namespace kelt::cache
