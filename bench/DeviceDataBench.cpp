// Reading the vendor's device data at scale, side by side with the system's
// byte-order sort over the same entries: BuildFamilyPackageFile on qmdevs.ptl
// (10,000 to 1,000,000 lines) and LoadDeviceData with the three list fills
// on partlist.kdv (10,000 to 1,000,000 lines, 200,000 the target size). The
// target is no slower than "LC_ALL=C sort" and growth no faster than n log n.
#include "core/Environment.h"
#include "entry/DeviceData.h"
#include "project/DeviceLists.h"
#include "project/PartTable.h"
#include "project/ProjectStatus.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kFamilies[] = {"QF1100", "QF1200", "QF1400", "QF1520",
                                 "QF1700"};

fs::path WorkDir() {
  static const fs::path dir = [] {
    fs::path p = fs::temp_directory_path() /
                 ("kelt-devicedata-bench-" + std::to_string(::getpid()));
    fs::create_directories(p);
    return p;
  }();
  return dir;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// n lines: pairs of a "DEV" line and a speed line of two grades, parts in a
// shuffled order, so that n lines give n entries to sort.
struct PtlFixture {
  fs::path directory;
  fs::path entries; // the same entries unsorted, one a line, for sort(1)
};

const PtlFixture& Ptl(std::int64_t lines) {
  static std::map<std::int64_t, PtlFixture> made;
  auto it = made.find(lines);
  if (it != made.end())
    return it->second;
  PtlFixture f{WorkDir() / ("ptl" + std::to_string(lines)), {}};
  fs::create_directories(f.directory);
  f.entries = f.directory / "entries.txt";
  std::mt19937 random(42);
  std::string ptl;
  std::string plain;
  for (std::int64_t i = 0; i < lines / 2; ++i) {
    const std::string family = kFamilies[random() % 5];
    const std::string part =
        "X" + std::to_string(random() % 1000000) + (i % 7 == 0 ? "L" : "");
    const std::string package = "PQ" + std::to_string(random() % 300);
    ptl += "DEV " + family + " " + part + " " + package + "\r\nSPD -3 -4\r\n";
    const std::string shown = family == "QF1200" && (part.back() == 'L')
                                  ? std::string("QF1200A")
                                  : family;
    plain += shown + " " + part + " " + package + " -3\n";
    plain += shown + " " + part + " " + package + " -4\n";
  }
  WriteFile(f.directory / "qmdevs.ptl", ptl);
  WriteFile(f.entries, plain);
  return made.emplace(lines, f).first->second;
}

void BM_BuildFamilyPackageFile(benchmark::State& state) {
  const PtlFixture& f = Ptl(state.range(0));
  kelt::InstallationDirectories dirs;
  dirs.deviceTable = f.directory.string();
  kelt::SetInstallation(dirs);
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(f.directory / "devfam.dat");
    state.ResumeTiming();
    if (!kelt::BuildFamilyPackageFile())
      state.SkipWithError("BuildFamilyPackageFile failed");
  }
  state.SetComplexityN(state.range(0));
  kelt::SetInstallation({});
}
BENCHMARK(BM_BuildFamilyPackageFile)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oNLogN);

void RunSort(benchmark::State& state, const fs::path& input) {
  const std::string command = "LC_ALL=C sort '" + input.string() + "' -o '" +
                              (input.parent_path() / "sorted.txt").string() +
                              "'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("sort failed");
  }
  state.SetComplexityN(state.range(0));
}

// The system sort over the entries BuildFamilyPackageFile writes.
void BM_SortDevfamEntries(benchmark::State& state) {
  RunSort(state, Ptl(state.range(0)).entries);
}
BENCHMARK(BM_SortDevfamEntries)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oNLogN);

// n partlist.kdv lines, a fifth of them of the family loaded.
struct PartListFixture {
  fs::path project;
  fs::path partList;
  fs::path lines; // the part lines alone, for sort(1)
};

const PartListFixture& PartList(std::int64_t n) {
  static std::map<std::int64_t, PartListFixture> made;
  auto it = made.find(n);
  if (it != made.end())
    return it->second;
  const fs::path base = WorkDir() / ("kdv" + std::to_string(n));
  PartListFixture f{base / "project", base / "DATA", base / "lines.txt"};
  fs::create_directories(f.project);
  fs::create_directories(f.partList);
  std::mt19937 random(7);
  std::string kdv = "; part list\r\n";
  std::string plain;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::string family = std::string(kFamilies[random() % 5]).substr(2);
    const std::string part = "X" + std::to_string(random() % 50000);
    const std::string line = "part" + family + " " + part + "PQ" +
                             std::to_string(random() % 20) + " " + part +
                             ".dev";
    kdv += line + "\r\n";
    plain += line + "\n";
  }
  WriteFile(f.partList / "partlist.kdv", kdv);
  WriteFile(f.lines, plain);
  return made.emplace(n, f).first->second;
}

void BM_LoadDeviceDataAndFillLists(benchmark::State& state) {
  const PartListFixture& f = PartList(state.range(0));
  kelt::InstallationDirectories dirs;
  dirs.partList = f.partList.string();
  kelt::SetInstallation(dirs);
  kelt::ProjectStatus(kelt::STATUS_PROJECT, f.project.string());
  kelt::ProjectStatus(kelt::STATUS_FAMILY, "QF1400");
  kelt::InstallDeviceDataLoader();
  kelt::ListBox parts;
  kelt::ListBox packages;
  kelt::ListBox speeds;
  for (auto _ : state) {
    kelt::FillPartList(parts); // reloads the table through LoadDeviceData
    kelt::FillPackageList(packages, parts);
    kelt::FillSpeedList(packages, parts, speeds);
    if (kelt::PartTable().empty())
      state.SkipWithError("no entries loaded");
    benchmark::DoNotOptimize(speeds.items.data());
  }
  state.SetComplexityN(state.range(0));
  kelt::SetInstallation({});
}
BENCHMARK(BM_LoadDeviceDataAndFillLists)
    ->Arg(10000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oNLogN);

// The system sort over the same partlist.kdv lines.
void BM_SortPartListLines(benchmark::State& state) {
  RunSort(state, PartList(state.range(0)).lines);
}
BENCHMARK(BM_SortPartListLines)
    ->Arg(10000)
    ->Arg(200000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Complexity(benchmark::oNLogN);

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
  return 0;
}
