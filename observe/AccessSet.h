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

private:
  // kind, program, NUL, path: a program name holds no NUL.
  std::unordered_set<std::string> m_keys;
  std::string m_key;
};

} // namespace kelt::observe
