// The cost of the step states on a project of 5 000 files with a history of
// 100 000 runs: one derivation (what each file change costs), and the CPU
// the monitor uses while the project sits idle (its watcher armed, no
// timer), as a share of one core.
#include "HistoryFill.h"
#include "flow/FlowMonitor.h"
#include "project/ProjectStatus.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using kelt::ChartStep;

constexpr int kFiles = 5000;
constexpr int kRuns = 100000;

void Touch(const fs::path& path) {
  std::ofstream(path, std::ios::binary) << "x";
}

const fs::path& Project() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / "kelt-flow-bench";
    fs::remove_all(d);
    fs::create_directories(d / "SCH");
    for (int i = 0; i < kFiles; ++i)
      Touch(d / ("file" + std::to_string(i) + (i % 2 ? ".1" : ".txt")));
    for (const char* name : {"SCH/top.1", "top.bit", "top.OUT", "ZPF.PRO",
                             "HTR.PRO", "snl.log", "top.qzb", "qdlba.qdl"})
      Touch(d / name);
    FillHistory((d / kelt::flow::kRunRecordFileName).string(), kRuns);
    kelt::ProjectStatus(kelt::STATUS_PROJECT, d.string());
    kelt::ProjectStatus(kelt::STATUS_DESIGN_NAME, "top.1");
    kelt::ProjectStatus(kelt::STATUS_DESIGN_TYPE, "SCHEMATIC");
    kelt::ProjectStatus(kelt::STATUS_FAMILY, "QF1200");
    return d;
  }();
  return dir;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) /
             1e6;
}

void BM_DeriveAllSteps(benchmark::State& state) {
  Project();
  kelt::flow::FlowMonitor monitor;
  for (auto _ : state) {
    monitor.Refresh();
    benchmark::DoNotOptimize(monitor.Status(ChartStep::Implementation));
  }
  state.counters["files"] = kFiles;
  state.counters["runs"] = kRuns;
}
BENCHMARK(BM_DeriveAllSteps)->Unit(benchmark::kMillisecond);

// The event loop runs for the iteration's time with the monitor watching
// the project; the CPU used over the wall time is the idle cost.
void BM_IdleMonitor(benchmark::State& state) {
  Project();
  kelt::flow::FlowMonitor monitor;
  monitor.Refresh();
  double cpu = 0;
  double wall = 0;
  for (auto _ : state) {
    const double cpuStart = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    QEventLoop loop;
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    loop.exec();
    cpu += CpuSeconds() - cpuStart;
    wall +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
  }
  state.counters["idle_cpu_percent"] = 100.0 * cpu / wall;
}
BENCHMARK(BM_IdleMonitor)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
