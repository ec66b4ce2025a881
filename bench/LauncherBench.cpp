// What waiting costs and how fast programs start and keys arrive, with the
// real launcher and the stand-in tools:
//  - CPU time of this process while it waits 5 s for a program (the target
//    is below 1% of the wait; a polling loop would keep a core busy);
//  - latency from the start call to the child's main();
//  - time to type a 200-key script into a stand-in window (needs Xvfb);
//  - the same 200 keys typed by KELT and by `xdotool type` into one
//    stand-in window in one run, and the ratio of the two delivery times.
#include "core/Launcher.h"
#include "platform/ProcessLauncher.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/TempDir.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <string>

namespace {

using namespace kelt;

long long Now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) /
             1e6;
}

struct Setup {
  test::TempDir dir;
  test::StandinEnvironment standins{dir.Path()};
  ProcessLauncher launcher;
  Setup() { SetLauncherPort(&launcher); }
  ~Setup() {
    standins.KillRunning();
    SetLauncherPort(nullptr);
  }
};

void BM_WaitCpu(benchmark::State& state) {
  Setup setup;
  setup.standins.Set("snl", "CLOSE_AFTER_SECONDS", "5");
  for (auto _ : state) {
    const double cpuBefore = CpuSeconds();
    const long long wallBefore = Now();
    (void)ShellAndWait(Command("snl x"), WindowStyle::Normal);
    const double wall = static_cast<double>(Now() - wallBefore) / 1e9;
    const double cpu = CpuSeconds() - cpuBefore;
    state.counters["wait_s"] = wall;
    state.counters["cpu_ms"] = cpu * 1000;
    state.counters["cpu_percent_of_wait"] = 100 * cpu / wall;
  }
}
BENCHMARK(BM_WaitCpu)->Iterations(1)->Unit(benchmark::kSecond);

void BM_StartLatency(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) {
    const long long before = Now();
    const StartResult started =
        setup.launcher.Start(Command("snl x"), WindowStyle::Normal);
    const long long returned = Now();
    setup.launcher.WaitForExit(started.pid);
    long long childStart = 0;
    for (const auto& run : setup.standins.Runs()) {
      if (run.pid == started.pid) {
        childStart = run.startNs;
      }
    }
    state.SetIterationTime(static_cast<double>(childStart - before) / 1e9);
    state.counters["start_call_us"] =
        benchmark::Counter(static_cast<double>(returned - before) / 1e3,
                           benchmark::Counter::kAvgIterations);
  }
}
BENCHMARK(BM_StartLatency)
    ->UseManualTime()
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

void BM_Keys200(benchmark::State& state) {
  if (!test::TestDisplay()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  Setup setup;
  std::string script;
  for (int i = 0; i < 20; ++i) {
    script += "sim 100ns{ENTER}"; // 10 keys
  }
  for (auto _ : state) {
    state.PauseTiming();
    setup.standins.Set("simora", "CLOSE_AFTER_KEYS", "200");
    setup.standins.Set("simora", "CLOSE_AFTER_SECONDS", "60");
    const StartResult started =
        setup.launcher.Start(Command("simora "), WindowStyle::Normal);
    setup.launcher.WaitForStartup(started.pid, std::chrono::seconds(20));
    state.ResumeTiming();
    const long long before = Now();
    setup.launcher.SendKeys(script);
    const long long sent = Now();
    (void)setup.standins.WaitFor([&](const auto& runs) {
      for (const auto& run : runs) {
        if (run.pid == started.pid) {
          return run.keys.size() >= 200;
        }
      }
      return false;
    });
    const long long delivered = Now();
    state.PauseTiming();
    state.counters["send_ms"] = static_cast<double>(sent - before) / 1e6;
    state.counters["delivered_ms"] =
        static_cast<double>(delivered - before) / 1e6;
    setup.launcher.WaitForExit(started.pid);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Keys200)->Iterations(3)->Unit(benchmark::kMillisecond);

// Waits until the run of the process has journaled at least `count` keys.
bool KeysArrived(const test::StandinEnvironment& standins, std::int64_t pid,
                 std::size_t count) {
  return standins.WaitFor([&](const std::vector<test::StandinRun>& runs) {
    for (const auto& run : runs) {
      if (run.pid == pid) {
        return run.keys.size() >= count;
      }
    }
    return false;
  });
}

// Runs a shell command; true when it exited with 0.
bool Run(const std::string& command) {
  return std::system(command.c_str()) == 0;
}

void BM_KeysAgainstXdotool(benchmark::State& state) {
  if (!test::TestDisplay()) {
    state.SkipWithError("Xvfb is not installed");
    return;
  }
  if (!Run("command -v xdotool >/dev/null 2>&1")) {
    state.SkipWithError("xdotool is not installed");
    return;
  }
  // xdotool's own pause between keys unless told otherwise (0: as given).
  const long xdotoolDelayMs = state.range(0);
  Setup setup;
  // The same 10 keys, 20 times: the line and its line end, {ENTER} for
  // KELT, "\n" for xdotool type (one key either way).
  std::string script;
  std::string text;
  for (int i = 0; i < 20; ++i) {
    script += "sim 100ns{ENTER}";
    text += "sim 100ns\n";
  }
  const std::string xdotool =
      "xdotool type " +
      (xdotoolDelayMs >= 0 ? "--delay " + std::to_string(xdotoolDelayMs) + " "
                           : std::string()) +
      "'" + text + "'";
  double keltTotal = 0;
  double xdotoolTotal = 0;
  for (auto _ : state) {
    setup.standins.Set("simora", "CLOSE_AFTER_KEYS", "400");
    setup.standins.Set("simora", "CLOSE_AFTER_SECONDS", "60");
    const StartResult started =
        setup.launcher.Start(Command("simora "), WindowStyle::Normal);
    setup.launcher.WaitForStartup(started.pid, std::chrono::seconds(20));

    const long long keltStart = Now();
    setup.launcher.SendKeys(script);
    if (!KeysArrived(setup.standins, started.pid, 200)) {
      state.SkipWithError("KELT's keys did not all arrive");
      break;
    }
    const double kelt = static_cast<double>(Now() - keltStart) / 1e6;

    const long long xdotoolStart = Now();
    if (!Run(xdotool) || !KeysArrived(setup.standins, started.pid, 400)) {
      state.SkipWithError("xdotool's keys did not all arrive");
      break;
    }
    const double reference = static_cast<double>(Now() - xdotoolStart) / 1e6;
    setup.launcher.WaitForExit(started.pid);

    state.SetIterationTime(kelt / 1e3);
    keltTotal += kelt;
    xdotoolTotal += reference;
  }
  if (state.iterations() > 0 && xdotoolTotal > 0) {
    const auto n = static_cast<double>(state.iterations());
    state.counters["kelt_ms"] = keltTotal / n;
    state.counters["xdotool_ms"] = xdotoolTotal / n;
    state.counters["kelt_over_xdotool"] = keltTotal / xdotoolTotal;
  }
}
// -1: xdotool type as users run it (its default pause between keys);
// 3: with the same 3 ms pause KELT's sender leaves between keys.
BENCHMARK(BM_KeysAgainstXdotool)
    ->Arg(-1)
    ->Arg(3)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
  kelt::test::XvfbServer xvfb;
  std::string error;
  if (xvfb.Start(error)) {
    kelt::test::SetTestDisplay(&xvfb);
  }
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  kelt::test::SetTestDisplay(nullptr);
  return 0;
}
