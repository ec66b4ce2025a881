// Opening the implementation dialog on a 200,000-line partlist.kdv (with its
// device table devfam.dat, two speed grades per part and package): the load
// logic with the three lists filled and the remembered texts selected, and
// the whole form built offscreen, side by side with "sort -u" of the same
// part names in one run. The target is no slower than the sort.
#include "core/Environment.h"
#include "entry/DeviceData.h"
#include "implement/CORK01F.h"
#include "implement/CORK01M.h"
#include "project/PartTable.h"
#include "project/ProjectStatus.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 200000;

struct Fixture {
  fs::path root;
  fs::path partNames; // one part name a partlist.kdv line, for sort(1)
};

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// 200,000 lines of QF1400: 50,000 parts in shuffled order, four packages
// each, and the device table with two grades for every part and package.
const Fixture& Make() {
  static const Fixture fixture = [] {
    Fixture f{fs::temp_directory_path() /
                  ("kelt-corvat-bench-" + std::to_string(::getpid())),
              {}};
    fs::create_directories(f.root / "data");
    fs::create_directories(f.root / "sdir");
    fs::create_directories(f.root / "project");
    const char* const packages[] = {"PQ160", "PQ208", "BG256", "TQ144"};
    std::vector<int> order(kLines / 4);
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = static_cast<int>(i);
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    std::string kdv = "; bench part list\r\n";
    std::string devfam;
    std::string names;
    for (int n : order) {
      const std::string part = "Q" + std::to_string(100000 + n);
      for (const char* package : packages) {
        kdv += "part1400 " + part + package + " " + part + ".dev\r\n";
        devfam += "QF1400 " + part + " " + package + " -4\r\n";
        devfam += "QF1400 " + part + " " + package + " -5\r\n";
        names += part + "\n";
      }
    }
    WriteFile(f.root / "data/partlist.kdv", kdv);
    WriteFile(f.root / "sdir/devfam.dat", devfam);
    f.partNames = f.root / "parts.txt";
    WriteFile(f.partNames, names);
    return f;
  }();
  return fixture;
}

void SetUp(const Fixture& f) {
  // The part table comes from partlist.kdv and devfam.dat, as in the
  // program.
  kelt::InstallDeviceDataLoader();
  kelt::InstallationDirectories dirs;
  dirs.deviceTable = (f.root / "sdir").string();
  dirs.partList = (f.root / "data").string();
  kelt::SetInstallation(dirs);
  kelt::ProjectStatus(kelt::STATUS_PROJECT, (f.root / "project").string());
  kelt::ProjectStatus(kelt::STATUS_FAMILY, "QF1400");
  kelt::ProjectStatus(kelt::STATUS_DESIGN_NAME, "top.1");
  kelt::ProjectStatus(kelt::STATUS_DESIGN_TYPE, "SCHEMATIC");
  kelt::ImplementationDialog() = {"Q125000", "BG256", "-5", "", "", 1, 0};
}

void BM_LoadCorvatDialog(benchmark::State& state) {
  SetUp(Make());
  for (auto _ : state) {
    const kelt::CorvatDialog d = kelt::LoadCorvatDialog();
    if (d.cmbSpeed.Text() != "-5")
      state.SkipWithError("remembered device not selected");
    benchmark::DoNotOptimize(d.cmbPart.items.data());
  }
}
BENCHMARK(BM_LoadCorvatDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCORK01F(benchmark::State& state) {
  SetUp(Make());
  for (auto _ : state) {
    kelt::CORK01F dialog(nullptr);
    if (!dialog.State().cmdOK.enabled || dialog.State().cmbSpeed.Text() != "-5")
      state.SkipWithError("remembered device not selected");
  }
}
BENCHMARK(BM_OpenCORK01F)->Unit(benchmark::kMillisecond)->UseRealTime();

// The system's sort -u of the same part names, one per partlist.kdv line.
void BM_SortUniquePartNames(benchmark::State& state) {
  const Fixture& f = Make();
  const std::string command = "sort -u '" + f.partNames.string() + "' -o '" +
                              (f.root / "sorted.txt").string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("sort failed");
}
BENCHMARK(BM_SortUniquePartNames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(Make().root, ec);
  return 0;
}
