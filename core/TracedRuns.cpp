// The runs observed since a step began, and the notice given once.
#include "TracedRuns.h"

#include <cstdlib>
#include <string_view>
#include <utility>

namespace kelt {
namespace {

bool g_on = true;
std::vector<TracedRun> g_runs;
std::function<void(const std::string&)> g_notice;
bool g_noticeGiven = false;

} // namespace

void SetObservingTools(bool on) {
  g_on = on;
}

bool ObservingTools() {
  // KELT_OBSERVE=0 turns observing off for every project.
  const char* set = std::getenv("KELT_OBSERVE");
  return g_on && !(set != nullptr && std::string_view(set) == "0");
}

void NoteTracedRun(TracedRun run) {
  if (!run.accesses.observed && !g_noticeGiven && g_notice) {
    g_noticeGiven = true;
    g_notice("tool runs cannot be observed here (" + run.accesses.why +
             "): steps are judged by the files their rules name");
  }
  // Nobody takes them where no step records facts: the oldest go.
  constexpr std::size_t kKept = 256;
  if (g_runs.size() >= kKept)
    g_runs.erase(g_runs.begin());
  g_runs.push_back(std::move(run));
}

std::vector<TracedRun>
TakeTracedRuns(const std::function<bool(const TracedRun&)>& mine) {
  std::vector<TracedRun> taken;
  std::vector<TracedRun> kept;
  for (TracedRun& run : g_runs)
    (!mine || mine(run) ? taken : kept).push_back(std::move(run));
  g_runs = std::move(kept);
  return taken;
}

void ClearTracedRuns() {
  g_runs.clear();
}

void SetObservationNotice(std::function<void(const std::string&)> notice) {
  g_notice = std::move(notice);
  g_noticeGiven = false;
}

} // namespace kelt
