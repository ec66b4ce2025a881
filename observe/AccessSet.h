// The distinct accesses seen during a run: each (kind, program, path) once,
// however often the tool made it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/AccessList.h"

namespace kelt::observe {

class AccessSet {
public:
  void Add(AccessKind kind, std::string_view program, std::string_view path);
  // In a fixed order (kind, program, path), so one run's list reads the
  // same each time.
  std::vector<FileAccess> Sorted() const;
  // Its keys, valid while the set lives, for SortKeys.
  void AppendKeys(std::vector<std::string_view>& keys) const;

private:
  // kind, program, NUL, path: a program name holds no NUL.
  std::unordered_set<std::string> m_keys;
  std::string m_key;
};

// Keys of the form kind, program, NUL, path (as a set holds them and the
// preload library's log records them), each once, sorted by kind, program
// and path: the order of the keys' bytes.
void SortKeys(std::vector<std::string_view>& keys);
// Sorted keys as accesses, or as the access list's lines appended to `out`.
std::vector<FileAccess> AccessesOf(const std::vector<std::string_view>& keys);
void AppendLines(std::string& out, const std::vector<std::string_view>& keys);

} // namespace kelt::observe
