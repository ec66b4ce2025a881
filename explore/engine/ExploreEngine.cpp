// What every engine shares: the variants' states, how many run at once,
// the end state a script leaves in its copy, and the choice of engine.
#include "ExploreEngine.h"

#include "project/ProfileFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace kelt::flow {
namespace {

// Empty or unreadable text gives the clock's zero time, which ReadVariantStatus takes as no start
// time.
RunClock::time_point FromNanoseconds(const std::string& text) {
  try {
    // The clock's tick may be coarser than a nanosecond, so the conversion has to be explicit.
    return RunClock::time_point(std::chrono::duration_cast<RunClock::duration>(
        std::chrono::nanoseconds(std::stoll(text))));
  } catch (...) {
    return {};
  }
}

} // namespace

const char* VariantStateText(VariantState state) {
  switch (state) {
  case VariantState::Waiting:
    return "waiting";
  case VariantState::Pending:
    return "pending";
  case VariantState::Running:
    return "running";
  case VariantState::Succeeded:
    return "ok";
  case VariantState::Failed:
    return "failed";
  case VariantState::Stopped:
    return "stopped";
  }
  // Reached only by a value that is none of the enumerators.
  return "";
}

bool VariantEnded(VariantState state) {
  return state == VariantState::Succeeded || state == VariantState::Failed ||
         state == VariantState::Stopped;
}

int ParallelRuns(const EngineSettings& settings) {
  int parallel = settings.slotCount > 0
                     ? settings.slotCount
                     : static_cast<int>(std::thread::hardware_concurrency());
  // hardware_concurrency may return 0 when the number of cores is unknown; at least one variant
  // must run.
  parallel = std::max(1, parallel);
  // The licences cap the slots only when both a name and a positive count are given: 8 slots with
  // 3 licences run 3 at once, with a count of 0 still 8.
  if (!settings.license.empty() && settings.licenseCount > 0)
    parallel = std::min(parallel, settings.licenseCount);
  return parallel;
}

bool ReadVariantStatus(const std::string& directory, VariantProgress& progress,
                       const std::string& token) {
  const std::string file =
      (std::filesystem::path(directory) / "variant.status").string();
  const ProfileValue status = ReadProfileValue(file, "variant", "status");
  if (!status.found)
    return false;
  // Checked before `progress` is touched, so a status left under another token changes nothing in
  // it.
  if (!token.empty() &&
      ReadProfileValue(file, "variant", "token").value != token)
    return false;
  // A status that is not a number counts as no result; stoi throws before the assignment, so the
  // old exit status stays.
  try {
    progress.exitStatus = std::stoi(status.value);
  } catch (...) {
    return false;
  }
  progress.state =
      progress.exitStatus == 0 ? VariantState::Succeeded : VariantState::Failed;
  const auto started =
      FromNanoseconds(ReadProfileValue(file, "variant", "started").value);
  const auto ended =
      FromNanoseconds(ReadProfileValue(file, "variant", "ended").value);
  // The times are taken only as a pair, and only when the end is not before the start. Otherwise
  // the caller's own times stay, such as those LocalEngine noted at the start and end.
  if (started != RunClock::time_point{} && ended >= started) {
    progress.started = started;
    progress.ended = ended;
  }
  // A note already set is kept, since it may hold a more specific reason.
  if (progress.exitStatus != 0 && progress.note.empty())
    progress.note = "the implementation ended with exit status " +
                    std::to_string(progress.exitStatus);
  return true;
}

} // namespace kelt::flow
