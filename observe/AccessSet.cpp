// The observer's set of distinct accesses.
#include "AccessSet.h"

#include <algorithm>

namespace kelt::observe {

// Stores each file access as one byte string, so dropping duplicates and sorting are plain string
// work. Add builds the key, AppendKeys lends the stored keys out as views, SortKeys orders them
// and drops repeats, and AccessesOf or AppendLines splits them into their parts again.
void AccessSet::Add(AccessKind kind, std::string_view program,
                    std::string_view path) {
  // The member buffer keeps its capacity between calls, so two threads must not call Add on one
  // set at once.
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
  SortKeys(keys);
  return AccessesOf(keys);
}

void AccessSet::AppendKeys(std::vector<std::string_view>& keys) const {
  keys.reserve(keys.size() + m_keys.size());
  for (const std::string& key : m_keys)
    keys.push_back(key);
}

void SortKeys(std::vector<std::string_view>& keys) {
  // NUL is the lowest byte, so program "ab" sorts before "abc" whatever the paths.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
}

namespace {

// Calls `add(kind, program, path)` for each well-formed key.
template <typename Add>
void Split(const std::vector<std::string_view>& keys, Add add) {
  for (const std::string_view key : keys) {
    // Starts at 1 to step over the kind byte. For kind, "cc", NUL, "a.c" it finds 3: program from
    // 1, path from 4.
    const std::size_t nul = key.find('\0', 1);
    if (key.size() >= 2 && nul != std::string_view::npos)
      add(static_cast<AccessKind>(key[0]), key.substr(1, nul - 1),
          key.substr(nul + 1));
  }
}

} // namespace

std::vector<FileAccess> AccessesOf(const std::vector<std::string_view>& keys) {
  std::vector<FileAccess> out;
  out.reserve(keys.size());
  Split(keys, [&out](AccessKind kind, std::string_view program,
                     std::string_view path) {
    out.push_back({kind, std::string(program), std::string(path)});
  });
  return out;
}

void AppendLines(std::string& out, const std::vector<std::string_view>& keys) {
  std::size_t size = out.size();
  for (const std::string_view key : keys)
    size += key.size() + 4;
  out.reserve(size);
  Split(keys, [&out](AccessKind kind, std::string_view program,
                     std::string_view path) {
    AppendAccessLine(out, kind, program, path);
  });
}

} // namespace kelt::observe
