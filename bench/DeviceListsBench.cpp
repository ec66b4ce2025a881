// Filling the Part and Speed lists from large part tables: the time per
// entry must stay flat as the table grows (no quadratic de-duplication).
#include "project/DeviceLists.h"
#include "project/PartTable.h"

#include <benchmark/benchmark.h>

namespace {

// n entries over n/4 parts, each with two packages and duplicated speeds.
std::vector<kelt::PartEntry> MakeTable(std::int64_t n) {
  std::vector<kelt::PartEntry> table;
  table.reserve(static_cast<std::size_t>(n));
  for (std::int64_t i = 0; i < n; ++i)
    table.push_back({"QF" + std::to_string(10000 + i / 4),
                     i % 2 ? "PL84" : "TQ144",
                     "-" + std::to_string(i % 3 + 2)});
  return table;
}

void BM_FillPartList(benchmark::State& state) {
  const auto table = MakeTable(state.range(0));
  kelt::SetPartTableLoader([&table] { kelt::PartTable() = table; });
  kelt::ListBox parts;
  for (auto _ : state) {
    kelt::FillPartList(parts);
    benchmark::DoNotOptimize(parts.items.data());
  }
  state.SetComplexityN(state.range(0));
  kelt::SetPartTableLoader({});
}
BENCHMARK(BM_FillPartList)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity();

void BM_FillSpeedList(benchmark::State& state) {
  // One part with many distinct speeds: the worst case for collecting once.
  std::vector<kelt::PartEntry> table;
  for (std::int64_t i = 0; i < state.range(0); ++i)
    table.push_back({"QF1402", "PL84", "-" + std::to_string(i)});
  kelt::PartTable() = table;
  const kelt::ListBox parts{{"QF1402"}, 0};
  const kelt::ListBox packages{{"PL84"}, 0};
  kelt::ListBox speeds;
  for (auto _ : state) {
    kelt::FillSpeedList(packages, parts, speeds);
    benchmark::DoNotOptimize(speeds.items.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FillSpeedList)
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 16)
    ->Complexity();

} // namespace
