// Deriving step states from the rules' tables.
#include "StepState.h"

#include "core/FileLayer.h"
#include "simulate/SimulationSteps.h"

#include <algorithm>
#include <filesystem>

namespace kelt::flow {
namespace {

// Works out the state of flow chart steps from file stamps and recorded runs. Derive makes its
// tests in a fixed order and returns at the first that answers: running, not applicable, last
// session failed, product absent, netlist of another design, input newer than product, and
// otherwise done. Resolve gives it a file or a recorded run in the same form, so that both compare
// by stamp. The NameResolver is handed down through these lookups, and a caller may share one
// between DeriveAllSteps and WatchedPaths.
std::size_t Index(ChartStep step) {
  return static_cast<std::size_t>(step);
}

// A file kind on disk: the newest existing candidate, or the name to report
// when there is none.
struct Resolved {
  bool exists = false;
  std::string name; // as on disk, without directory
  RunClock::time_point stamp{};
  bool isRun = false; // LastGoodRun: not a file
};

std::string BaseName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

Resolved Resolve(FileKind kind, ChartStep step, const StepInputs& inputs,
                 NameResolver& names) {
  Resolved out;
  // A run can stand as a product as well: the end of the last good one serves as its stamp, and
  // without one exists stays false while the name is still set for the message.
  if (kind == FileKind::LastGoodRun) {
    out.isRun = true;
    const StepRuns& runs = inputs.runs[Index(step)];
    out.name = std::string("the last ") + StepTitle(step) + " run";
    if (runs.lastGoodEnd) {
      out.exists = true;
      out.stamp = *runs.lastGoodEnd;
    }
    return out;
  }
  const std::vector<std::string> candidates =
      CandidatePaths(kind, inputs.design, &names);
  // The name stays empty here, and Derive relies on that to pass over a required input that has no
  // candidate for this design.
  if (candidates.empty())
    return out;
  // The first candidate lends its name to the "no ..." messages when none of them is on disk.
  out.name = BaseName(candidates.front());
  for (const std::string& path : candidates) {
    const std::string onDisk = names.Resolve(path);
    const std::optional<RunClock::time_point> stamp = FileStamp(onDisk);
    // The newest candidate wins; with equal stamps the earlier one in the list is kept.
    if (stamp && (!out.exists || *stamp > out.stamp)) {
      out.exists = true;
      out.stamp = *stamp;
      out.name = BaseName(onDisk);
    }
  }
  return out;
}

std::string MadeText(const Resolved& product, const TimeText& time) {
  return product.isRun ? product.name + " ended " + time(product.stamp)
                       : product.name + " was made " + time(product.stamp);
}

} // namespace

std::optional<RunClock::time_point> FileStamp(const std::string& path) {
  namespace fs = std::filesystem;
  // The error code overloads do not throw, so a file that disappears between the two calls just
  // has no stamp.
  std::error_code ec;
  if (!fs::is_regular_file(path, ec))
    return std::nullopt;
  const fs::file_time_type written = fs::last_write_time(path, ec);
  if (ec)
    return std::nullopt;
  // The file clock may count from another epoch than the system clock, so the stamp is converted
  // before it can be compared with run times.
  return std::chrono::time_point_cast<RunClock::duration>(
      std::chrono::file_clock::to_sys(written));
}

namespace {

StepStatus Derive(ChartStep step, const StepInputs& inputs,
                  const TimeText& time, NameResolver& names) {
  const StepRuns& runs = inputs.runs[Index(step)];
  if (runs.runningSince) {
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(
        inputs.now - *runs.runningSince);
    // If the clock was set back since the start, the elapsed time would be negative; it is held at
    // zero.
    std::string reason = "running since " + time(*runs.runningSince) + ", " +
                         DurationText(std::max(elapsed, {})) + " elapsed";
    if (runs.expected)
      reason += ", expected " + DurationText(*runs.expected);
    return {StepState::Running, reason};
  }
  // A simulation the design type has no use for is neither done nor failed,
  // whatever an older run left.
  if ((step == ChartStep::FunctionalSimulation ||
       step == ChartStep::TimingSimulation) &&
      !inputs.design.designType.empty()) {
    const bool timing = step == ChartStep::TimingSimulation;
    // An empty text means that the design type does use this simulation, and the tests go on.
    const std::string notUsed =
        SimulationNotUsedText(inputs.design.designType, timing);
    if (!notUsed.empty())
      return {StepState::NotApplicable, "not applicable: " + notUsed};
  }
  // Tested before any file is looked at, so products left on disk by an earlier run do not hide a
  // failed last session.
  if (const std::optional<SessionOutcome> last =
          JudgeSession(runs.lastSession, time);
      last && last->failed)
    // A deliberate Stop is told as such, not as a failure of the tool.
    return {StepState::Failed,
            (last->stopped ? "stopped: " : "failed: ") + last->failure};

  const auto rule =
      std::find_if(StepRules().begin(), StepRules().end(),
                   [step](const StepRule& r) { return r.step == step; });
  if (rule == StepRules().end())
    return {StepState::NotRun, "not run"};
  const Resolved product = Resolve(rule->product, step, inputs, names);
  if (!product.exists) {
    return {StepState::NotRun,
            product.isRun ? std::string("not run: no ") + StepTitle(step) +
                                " run of " + inputs.design.designName
                          : "not run: no " + product.name};
  }
  // The netlister's report belongs to the design FUNCSIM names: another
  // design's does not make this one done.
  if (rule->product == FileKind::SimulationData && !inputs.funcsim.empty()) {
    const std::string& mark = inputs.funcsim;
    // The owner is what follows the colon: "SNL:COUNTER" gives "COUNTER", which matches the design
    // "counter.1" by its stem in upper case. Without a colon, npos + 1 wraps to 0 and the whole
    // mark is the owner.
    const std::string owner = mark.substr(mark.find(':') + 1);
    const std::string stem =
        inputs.design.designName.substr(0, inputs.design.designName.find('.'));
    if (UpperCase(owner) != UpperCase(stem))
      return {StepState::NotRun,
              "not run: " + product.name + " is the netlist of " + owner};
  }
  // The first rule in table order that finds the step stale supplies the reason; later ones are
  // not looked at.
  for (const FreshnessRule& fresh : FreshnessRules()) {
    if (fresh.step != step)
      continue;
    const Resolved input = Resolve(fresh.input, step, inputs, names);
    // Only a required input with a name makes the step out of date by its absence; others are
    // skipped.
    if (!input.exists) {
      if (fresh.required && !input.name.empty())
        return {StepState::OutOfDate, "out of date: no " + input.name};
      continue;
    }
    // A rule may compare with another product than the step's main one. If that one is missing,
    // its stamp is only a default value, so its existence is tested before the stamps.
    const Resolved against = fresh.product == rule->product
                                 ? product
                                 : Resolve(fresh.product, step, inputs, names);
    // Compared at the file system's full resolution, so an edit in the
    // same second as the build still counts; equal stamps are fresh.
    if (against.exists && input.stamp > against.stamp)
      return {StepState::OutOfDate, "out of date: " + input.name + " changed " +
                                        time(input.stamp) + ", after " +
                                        MadeText(against, time)};
  }
  return {StepState::Done, "done: " + MadeText(product, time)};
}

} // namespace

StepStatus DeriveStepStatus(ChartStep step, const StepInputs& inputs,
                            const TimeText& time) {
  NameResolver names;
  return Derive(step, inputs, time, names);
}

std::array<StepStatus, kChartStepCount> DeriveAllSteps(const StepInputs& inputs,
                                                       const TimeText& time,
                                                       NameResolver* shared) {
  // One listing of each directory serves every step.
  NameResolver own;
  NameResolver& names = shared != nullptr ? *shared : own;
  std::array<StepStatus, kChartStepCount> all;
  // The loop index is both the array position and the step's enum value, the same mapping that
  // Index uses for the runs.
  for (int i = 0; i < kChartStepCount; ++i)
    all[static_cast<std::size_t>(i)] =
        Derive(static_cast<ChartStep>(i), inputs, time, names);
  return all;
}

std::string DurationText(std::chrono::seconds duration) {
  const long long total = duration.count();
  // For 7384 seconds this gives 2 hours, 123 % 60 = 3 minutes and 4 seconds, shown as "2:03:04".
  // Below an hour the minutes lead and are not padded.
  const long long hours = total / 3600;
  const long long minutes = total / 60 % 60;
  const long long seconds = total % 60;
  auto two = [](long long v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
  };
  if (hours > 0)
    return std::to_string(hours) + ":" + two(minutes) + ":" + two(seconds);
  return std::to_string(minutes) + ":" + two(seconds);
}

std::vector<std::string> WatchedPaths(const DesignFiles& design,
                                      NameResolver* shared) {
  NameResolver own;
  NameResolver& names = shared != nullptr ? *shared : own;
  std::vector<std::string> paths;
  // The loop ends with TimingData, so a file kind placed after it in the enum would not be
  // watched.
  for (int k = 0; k <= static_cast<int>(FileKind::TimingData); ++k)
    for (const std::string& path :
         CandidatePaths(static_cast<FileKind>(k), design, &names))
      paths.push_back(names.Resolve(path));
  // Several kinds or candidates can resolve to one path. Sorting brings equal paths together,
  // which unique needs because it drops only neighbouring repeats.
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  return paths;
}

const char* StateText(StepState state) {
  switch (state) {
  case StepState::NotRun:
    return "not run";
  case StepState::Done:
    return "done";
  case StepState::Failed:
    return "failed";
  case StepState::OutOfDate:
    return "out of date";
  case StepState::Running:
    return "running";
  case StepState::NotApplicable:
    return "not applicable";
  }
  return "";
}

} // namespace kelt::flow
