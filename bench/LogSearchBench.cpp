// Judging a 200 MB tool log: LogHasErrors and FileSearch side by side with
// grep -c on the same file, in one run. The log is written once, with its
// summary in the last line, so every reader goes through all of it.
#include "core/BatchRun.h"
#include "core/FileLayer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// 209,715,200 bytes of filler; the file ends slightly larger, by part of a line and the summary.
constexpr std::size_t kLogBytes = 200u << 20;

// The static initialiser writes the file on the first call only, replacing any leftover of that
// name; later calls just return the path.
const std::string& BigLog() {
  static const std::string path = [] {
    const std::string file =
        (std::filesystem::temp_directory_path() / "kelt-bench-snl.log")
            .string();
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The filler must not contain "0 error(s)", or a search could stop before the end of the file.
    const std::string line =
        "snl: net U12/Q drives 3 loads, 10 pins, 0 warnings in cell 1020\r\n";
    for (std::size_t written = 0; written < kLogBytes; written += line.size()) {
      out << line;
    }
    out << "snl: 0 error(s), 0 warning(s)\r\n";
    return file;
  }();
  return path;
}

void BM_LogHasErrors(benchmark::State& state) {
  const std::string& log = BigLog();
  for (auto _ : state) {
    // The summary reports no errors, so both an empty result and true count as failure.
    const std::optional<bool> result = kelt::LogHasErrors(log);
    if (!result || *result) {
      state.SkipWithError("summary not found");
    }
    benchmark::DoNotOptimize(result);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kLogBytes));
}

void BM_FileSearch(benchmark::State& state) {
  const std::string& log = BigLog();
  for (auto _ : state) {
    const std::int64_t at = kelt::FileSearch(log, "0 error(s)", 1);
    if (at <= 0) {
      state.SkipWithError("summary not found");
    }
    benchmark::DoNotOptimize(at);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kLogBytes));
}

void BM_GrepCount(benchmark::State& state) {
  // Parentheses are literal in grep's basic patterns. grep exits with 1 when nothing matches, so a
  // missing summary fails the check below too.
  const std::string command =
      "grep -c '0 error(s)' '" + BigLog() + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("grep failed");
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(kLogBytes));
}

// Wall time is used because grep works in a child process, whose CPU time would not show up in
// this process's own.
BENCHMARK(BM_LogHasErrors)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FileSearch)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Writes the log before any benchmark runs, so that no timing includes creating it.
  BigLog();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(BigLog().c_str());
  return 0;
}
