// Start-up time of the real program, from process start to the idle main
// window, beside a bare Qt program that only shows one window. Both run on
// the offscreen platform and end once idle (KELT_QUIT_WHEN_IDLE); KELT runs
// on a fresh demo installation and its two-second splash is taken off.
// The peak resident memory of each is reported as a counter.
//
// Run it in a process namespace of its own (tests/e2e/own-process-namespace.sh)
// when other programs whose name contains "kelt" run on the machine: the
// single-instance check would count them.
#include "HistoryFill.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double kSplashSeconds = 2.0;
constexpr int kHistoryRuns = 100000;

std::string g_projects; // the demo's project directories are in here

struct RunResult {
  double seconds = 0;
  long peakKb = 0;
  int status = -1;
};

RunResult RunOnce(const std::string& program) {
  RunResult result;
  std::vector<char*> argv = {const_cast<char*>(program.c_str()), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(),
                  environ) != 0)
    return result;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  result.peakKb = usage.ru_maxrss;
  result.status = status;
  return result;
}

bool PrepareDemo() {
  static bool ready = [] {
    char dir[] = "/tmp/kelt-bench-XXXXXX";
    if (mkdtemp(dir) == nullptr)
      return false;
    // The generator prints shell lines setting the four variables: let a
    // shell evaluate them and read back the values.
    const std::string command =
        std::string("eval \"$(") + KELT_DEMO_PROGRAM + " " + dir +
        "/demo)\" && printf '%s\\n' \"$SDIR\" \"$KDEV\" \"$KDEVEPLD\" "
        "\"$PATH\"";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
      return false;
    std::string values;
    char buffer[512];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
      values.append(buffer, n);
    if (pclose(pipe) != 0)
      return false;
    const char* names[] = {"SDIR", "KDEV", "KDEVEPLD", "PATH"};
    std::size_t pos = 0;
    for (const char* name : names) {
      const std::size_t end = values.find('\n', pos);
      if (end == std::string::npos)
        return false;
      setenv(name, values.substr(pos, end - pos).c_str(), 1);
      pos = end + 1;
    }
    g_projects = std::string(dir) + "/demo/projects";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("KELT_QUIT_WHEN_IDLE", "1", 1);
    return true;
  }();
  return ready;
}

void Measure(benchmark::State& state, const std::string& program,
             double subtract, void (*beforeEach)() = nullptr) {
  if (!PrepareDemo()) {
    state.SkipWithError("demo installation could not be written");
    return;
  }
  long peak = 0;
  for (auto _ : state) {
    if (beforeEach != nullptr)
      beforeEach();
    const RunResult run = RunOnce(program);
    if (!WIFEXITED(run.status) || WEXITSTATUS(run.status) != 0) {
      state.SkipWithError("the program did not end cleanly (another "
                          "instance running?)");
      return;
    }
    state.SetIterationTime(run.seconds - subtract);
    peak = std::max(peak, run.peakKb);
  }
  state.counters["peak_rss_kb"] = static_cast<double>(peak);
}

void BM_BareQtWindow(benchmark::State& state) {
  Measure(state, BARE_QT_PROGRAM, 0.0);
}
void BM_KeltToIdleMainWindow(benchmark::State& state) {
  Measure(state, KELT_PROGRAM, kSplashSeconds);
}

// Every project of the demo gets a run record of 100 000 runs, the current
// one included; false when the demo cannot be written.
bool LongHistory() {
  if (!PrepareDemo())
    return false;
  static const bool filled = [] {
    for (const auto& entry : std::filesystem::directory_iterator(g_projects))
      if (entry.is_directory())
        FillHistory((entry.path() / "kelthist.db").string(), kHistoryRuns);
    // One start reads the filled records whole, as the first start after
    // any change to them does, and remembers them as sound.
    return WIFEXITED(RunOnce(KELT_PROGRAM).status);
  }();
  return filled;
}

// What a start sees that finds the record changed since it was last known
// sound (written by another program, restored, copied): the stamp kept
// beside it goes.
void ForgetChecks() {
  for (const auto& entry : std::filesystem::directory_iterator(g_projects))
    std::filesystem::remove(entry.path() / "kelthist.db-checked");
}

// The same with a run record of 100 000 runs in the current project, as it
// was when KELT last closed it.
void BM_KeltWithLongHistory(benchmark::State& state) {
  if (!LongHistory()) {
    state.SkipWithError("demo installation could not be written");
    return;
  }
  Measure(state, KELT_PROGRAM, kSplashSeconds);
  state.counters["history_runs"] = kHistoryRuns;
}

// ... and changed since: every page of it is read once.
void BM_KeltWithChangedLongHistory(benchmark::State& state) {
  if (!LongHistory()) {
    state.SkipWithError("demo installation could not be written");
    return;
  }
  Measure(state, KELT_PROGRAM, kSplashSeconds, &ForgetChecks);
  state.counters["history_runs"] = kHistoryRuns;
}

BENCHMARK(BM_BareQtWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_KeltToIdleMainWindow)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

BENCHMARK(BM_KeltWithLongHistory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);
BENCHMARK(BM_KeltWithChangedLongHistory)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
  // The history is written through Qt SQL, whose drivers need an
  // application object.
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
