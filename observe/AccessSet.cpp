// The observer's set of distinct accesses.
#include "AccessSet.h"

#include <algorithm>

namespace kelt::observe {

void AccessSet::Add(AccessKind kind, std::string_view program,
                    std::string_view path) {
  m_key.clear();
  m_key += static_cast<char>(kind);
  m_key += program;
  m_key += '\0';
  m_key += path;
  m_keys.insert(m_key);
}

std::vector<FileAccess> AccessSet::Sorted() const {
  std::vector<std::string_view> keys;
  AppendKeys(keys);
  return SortedAccesses(std::move(keys));
}

void AccessSet::AppendKeys(std::vector<std::string_view>& keys) const {
  keys.reserve(keys.size() + m_keys.size());
  for (const std::string& key : m_keys)
    keys.push_back(key);
}

std::vector<FileAccess> SortedAccesses(std::vector<std::string_view> keys) {
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::vector<FileAccess> out;
  out.reserve(keys.size());
  for (const std::string_view key : keys) {
    const std::size_t nul = key.find('\0', 1);
    if (key.size() < 2 || nul == std::string_view::npos)
      continue;
    out.push_back({static_cast<AccessKind>(key[0]),
                   std::string(key.substr(1, nul - 1)),
                   std::string(key.substr(nul + 1))});
  }
  return out;
}

} // namespace kelt::observe
