// The one function asked before a data-making step's tools start.
#include "StepRestoreHook.h"

namespace kelt {
namespace {

StepRestoreHook& Installed() {
  static StepRestoreHook hook;
  return hook;
}

} // namespace

void SetStepRestoreHook(StepRestoreHook hook) {
  Installed() = std::move(hook);
}

std::optional<std::string> RestoredInsteadOfRun(const std::string& step) {
  if (!Installed())
    return std::nullopt;
  return Installed()(step);
}

} // namespace kelt
