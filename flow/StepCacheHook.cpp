// The one pair of result cache functions.
#include "StepCacheHook.h"

namespace kelt::flow {
namespace {

// Built on the first call, so hooks set while other static objects are still being initialised
// find it ready.
StepCacheHooks& Installed() {
  static StepCacheHooks hooks;
  return hooks;
}

RestoredRunWatcher& Watcher() {
  static RestoredRunWatcher watcher;
  return watcher;
}

bool& Bypassed() {
  static bool bypassed = false;
  return bypassed;
}

bool& Asked() {
  static bool asked = false;
  return asked;
}

} // namespace

void SetStepCacheHooks(StepCacheHooks hooks) {
  Installed() = std::move(hooks);
}

std::optional<RestoredStep> CallRestoreHook(const StepCacheStart& start) {
  // Calling an empty std::function throws, so a missing hook is answered here as "nothing
  // restored" and the step runs.
  if (Bypassed() || !Installed().restore)
    return std::nullopt;
  return Installed().restore(start);
}

void CallPublishHook(const StepCacheEnd& end) {
  // A bypassed or missing publisher drops the run silently.
  if (!Bypassed() && Installed().publish)
    Installed().publish(end);
}

std::optional<ProbedStep> CallProbeHook(const StepCacheStart& start) {
  if (Bypassed() || !Installed().probe)
    return std::nullopt;
  return Installed().probe(start);
}

void SetRestoredRunWatcher(RestoredRunWatcher watcher) {
  Watcher() = std::move(watcher);
}

void TellRestoredRun(const RunRow& run) {
  if (Watcher())
    Watcher()(run);
}

void SetCacheBypassed(bool bypassed) {
  Bypassed() = bypassed;
}

bool CacheBypassed() {
  return Bypassed();
}

bool CacheAsksRestore() {
  return !Bypassed() && static_cast<bool>(Installed().restore);
}

// Keeps the flag it found, so guards can nest: the inner one's end puts back true, and only the
// outermost puts back false. They must end in the reverse order of their creation.
CacheAsked::CacheAsked() : m_outer(Asked()) {
  Asked() = true;
}

CacheAsked::~CacheAsked() {
  Asked() = m_outer;
}

bool CacheAskedAlready() {
  return Asked();
}

} // namespace kelt::flow
