// GenZPFPROFile on large profiles whose managed lines sit at the end, side by
// side with cp of the same file in one run, at 10 000, 100 000 and 1 000 000
// lines. The profile is rewritten in place by every iteration; after the
// first its content no longer changes, so every iteration does the same work.
// The directory is KELT_BENCH_DIR when set, else the system's temporary
// directory, so the flush to a real disk can be compared with a RAM disk.
#include "implement/VendorProfiles.h"
#include "project/ProjectStatus.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;

// The project directories written so far, by number of lines.
std::map<std::int64_t, std::string>& Made() {
  static std::map<std::int64_t, std::string> made;
  return made;
}

// One project directory per size, with its ZPF.PRO.
const std::string& Project(std::int64_t lines) {
  std::map<std::int64_t, std::string>& made = Made();
  auto it = made.find(lines);
  if (it != made.end())
    return it->second;
  const char* base = std::getenv("KELT_BENCH_DIR");
  const fs::path dir = fs::path(base ? base : fs::temp_directory_path()) /
                       ("kelt-bench-zpf-" + std::to_string(lines));
  fs::create_directories(dir);
  std::ofstream out(dir / "ZPF.PRO", std::ios::binary | std::ios::trunc);
  for (std::int64_t i = 0; i < lines - 9; ++i)
    out << "; vendor tool setting " << i
        << " = placement region X12Y34, keep hierarchy\r\n";
  out << "Family QF1100\r\nPart 4005PC84\r\nSpeed -5\r\nOptions HTR\r\n"
         "Options QDLPREP\r\nOptions KMODS\r\nOptions MAP2QBT\r\n"
         "Options QDLMAP\r\nOptions VGN\r\n";
  return made.emplace(lines, dir.string()).first->second;
}

std::int64_t Bytes(const std::string& project) {
  return static_cast<std::int64_t>(fs::file_size(project + "/ZPF.PRO"));
}

void BM_GenZPFPROFile(benchmark::State& state) {
  const std::string& project = Project(state.range(0));
  kelt::ProjectStatus(kelt::STATUS_PROJECT, project);
  kelt::ProjectStatus(kelt::STATUS_FAMILY, "QF1400");
  kelt::ProjectStatus(kelt::STATUS_DEVICE, "4010");
  kelt::ProjectStatus(kelt::STATUS_PACKAGE, "PQ160");
  kelt::ProjectStatus(kelt::STATUS_SPEED, "-4");
  for (auto _ : state) {
    if (!kelt::GenZPFPROFile({"TOP.GDE", "TOP.CST"}))
      state.SkipWithError("GenZPFPROFile failed");
  }
  state.SetBytesProcessed(state.iterations() * Bytes(project));
}

void BM_CopyWithCp(benchmark::State& state) {
  const std::string& project = Project(state.range(0));
  const std::string command =
      "cp '" + project + "/ZPF.PRO' '" + project + "/copy.pro'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("cp failed");
  }
  state.SetBytesProcessed(state.iterations() * Bytes(project));
}

// cp followed by a flush of the copy to the disk: the same durability as
// the profile's rewrite, which flushes its temporary file before renaming.
void BM_CopyWithCpAndSync(benchmark::State& state) {
  const std::string& project = Project(state.range(0));
  const std::string command = "cp '" + project + "/ZPF.PRO' '" + project +
                              "/copy.pro' && sync '" + project + "/copy.pro'";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0)
      state.SkipWithError("cp or sync failed");
  }
  state.SetBytesProcessed(state.iterations() * Bytes(project));
}

BENCHMARK(BM_GenZPFPROFile)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CopyWithCp)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_CopyWithCpAndSync)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const auto& [lines, project] : Made())
    fs::remove_all(project);
  return 0;
}
