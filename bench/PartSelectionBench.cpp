// The simulation's Package Selection dialog on a large partlist.kdv (1,000
// to 1,000,000 lines, every line of the project's family, with the speed
// grades of devfam.dat): the dialog's routines alone (LoadPartSelection on
// the plain list state) beside the whole dialog built, shown and painted
// offscreen. The target is a dialog about as fast as its routines.
#include "core/Environment.h"
#include "entry/DeviceData.h"
#include "project/PartTable.h"
#include "project/ProjectStatus.h"
#include "simulate/FSIM02F.h"
#include "simulate/FSIM02M.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

fs::path WorkDir() {
  static const fs::path dir =
      fs::temp_directory_path() /
      ("kelt-partselection-bench-" + std::to_string(::getpid()));
  return dir;
}

// n lines of family QF1400 over n/4 parts with four packages each: the
// largest lists a part list of that size can give; devfam.dat beside it
// gives every part and package two speed grades.
void UsePartList(std::int64_t n) {
  static std::map<std::int64_t, fs::path> made;
  auto it = made.find(n);
  if (it == made.end()) {
    const fs::path data = WorkDir() / ("kdv" + std::to_string(n));
    fs::create_directories(data);
    std::ofstream kdv(data / "partlist.kdv", std::ios::binary);
    std::ofstream devfam(data / "devfam.dat", std::ios::binary);
    kdv << "; part list\r\n";
    for (std::int64_t i = 0; i < n; ++i) {
      const std::string part = "X" + std::to_string(100000 + i / 4);
      const std::string package = "PQ" + std::to_string((i % 4) * 52 + 100);
      kdv << "part1400 " << part << package << ' ' << part << ".dev\r\n";
      devfam << "QF1400 " << part << ' ' << package << " -3\r\n"
             << "QF1400 " << part << ' ' << package << " -4\r\n";
    }
    it = made.emplace(n, data).first;
  }
  kelt::InstallationDirectories dirs;
  dirs.partList = it->second.string();
  dirs.deviceTable = it->second.string();
  kelt::SetInstallation(dirs);
  kelt::ProjectStatus(kelt::STATUS_PROJECT, WorkDir().string());
  kelt::ProjectStatus(kelt::STATUS_FAMILY, "QF1400");
  kelt::InstallDeviceDataLoader();
}

void BM_PartSelectionRoutines(benchmark::State& state) {
  UsePartList(state.range(0));
  for (auto _ : state) {
    kelt::PartSelectionState lists;
    if (!kelt::LoadPartSelection(lists))
      state.SkipWithError("part list not loaded");
    benchmark::DoNotOptimize(lists.cmbPart.items.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PartSelectionRoutines)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

// Built, shown, laid out and painted, as the designer gets it, then closed.
void BM_PartSelectionDialog(benchmark::State& state) {
  UsePartList(state.range(0));
  for (auto _ : state) {
    kelt::FSIM02F dialog;
    dialog.show();
    QApplication::processEvents();
    if (dialog.State().cmbPart.items.empty())
      state.SkipWithError("part list not loaded");
    dialog.close();
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PartSelectionDialog)
    ->RangeMultiplier(10)
    ->Range(1000, 1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity();

} // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return 0;
}
