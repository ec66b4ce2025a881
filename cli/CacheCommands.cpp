// The result cache's two commands.
#include "CacheCommands.h"

#include "Console.h"

#include "flow/FlowMonitor.h"
#include "resultcache/CacheExplain.h"
#include "resultcache/StepCache.h"

namespace kelt::cli {

// Answers two questions about the result cache: what it has counted, and why a step's result is
// not found. Both commands take the project's settings from ProjectCacheSettings, write their
// answer to standard output and their refusals through Say, and return the exit status.
int ShowCacheStats(const std::string& project) {
  const cache::CacheSettings settings =
      resultcache::ProjectCacheSettings(project);
  if (!settings.local) {
    Say("the local cache is turned off: no counts are kept");
    return kExitFailed;
  }
  ConsoleWrite(stdout, resultcache::StatsText(
                           resultcache::ReadStats(settings.local->directory)) +
                           " (" + settings.local->directory + ")\n");
  return kExitSucceeded;
}

int ExplainCacheMiss(const std::string& step) {
  const flow::UpdateNode* node = nullptr;
  for (const flow::UpdateNode& n : flow::UpdateGraph())
    if (step == n.name)
      node = &n;
  if (node == nullptr) {
    Say("unknown step '" + step + "' (funcsim, synth, implement or timesim)");
    return kExitUsage;
  }
  const flow::DesignFiles design = flow::CurrentDesignFiles();
  std::optional<flow::StepFacts> lastGood;
  // The last good facts are optional: without a monitor, or with a record that keeps none, the
  // explanation is made without them. Refresh comes before the record is read.
  if (flow::FlowMonitor* monitor = flow::Monitor()) {
    monitor->Refresh();
    if (monitor->Record().KeepsFacts())
      lastGood = monitor->Record().GoodFacts(design.designName, node->name);
  }
  std::string out;
  // Line breaks inside a line are escaped, so each explanation stays on one output line.
  for (const std::string& line : resultcache::ExplainStep(
           *node, design, lastGood,
           resultcache::ProjectCacheSettings(design.projectDirectory)))
    out += TerminalText(line, false) + "\n";
  ConsoleWrite(stdout, out);
  return kExitSucceeded;
}

} // namespace kelt::cli
