// Template part of the file layer: record sort by an integer member.
#pragma once

#include <algorithm>

namespace kelt {

template <typename Record>
void SortT(std::vector<Record>& list, std::size_t first, std::size_t count,
           int /*direction*/, std::function<long long(const Record&)> member) {
  if (first >= list.size()) {
    return;
  }
  const auto end = list.begin() + static_cast<std::ptrdiff_t>(
                                      first + std::min(count, list.size() - first));
  std::stable_sort(list.begin() + static_cast<std::ptrdiff_t>(first), end,
                   [&member](const Record& a, const Record& b) {
                     return member(a) < member(b);
                   });
}

} // namespace kelt
