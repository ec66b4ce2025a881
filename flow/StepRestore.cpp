// Restoring a step from within its own run.
#include "StepRestore.h"

#include "ContentJudge.h"
#include "FlowMonitor.h"
#include "StepCacheHook.h"

#include "core/ErrorReporting.h"
#include "record/TimeText.h"

namespace kelt::flow {

std::optional<std::string> RestoreBeforeTools(const std::string& step) {
  if (!CacheAsksRestore() || CacheAskedAlready())
    return std::nullopt;
  const UpdateNode* node = nullptr;
  for (const UpdateNode& n : UpdateGraph())
    if (step == n.name)
      node = &n;
  const DesignFiles design = CurrentDesignFiles();
  if (node == nullptr || design.designName.empty() ||
      !NodeApplies(*node, design))
    return std::nullopt;
  RunRecord* record = nullptr;
  if (FlowMonitor* monitor = Monitor()) {
    // Opens the project's record when no run has opened it yet.
    monitor->Refresh();
    record = &monitor->Record();
  }
  UpdateJudge judge({design, record, false}, &LocalTimeText);
  const std::optional<RestoredStep> restored =
      judge.Restore(*node, judge.PlannedFacts(*node));
  if (!restored)
    return std::nullopt;
  ShowMessage(std::string(node->title) + " " + restored->words);
  return restored->words;
}

} // namespace kelt::flow
