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
  std::vector<FileAccess> out;
  out.reserve(m_keys.size());
  for (const std::string& key : m_keys) {
    const std::size_t nul = key.find('\0');
    out.push_back({static_cast<AccessKind>(key[0]), key.substr(1, nul - 1),
                   key.substr(nul + 1)});
  }
  std::sort(out.begin(), out.end());
  return out;
}

} // namespace kelt::observe
