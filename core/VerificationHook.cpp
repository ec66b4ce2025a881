// Storage of the project-verification hook.
#include "VerificationHook.h"

#include <utility>

namespace kelt {
namespace {

ProjectVerificationHook& Hook() {
  static ProjectVerificationHook hook;
  return hook;
}

} // namespace

void SetProjectVerificationHook(ProjectVerificationHook hook) {
  Hook() = std::move(hook);
}

bool RunProjectVerification(int mode) {
  // A copy, so a hook that replaces itself keeps running.
  const ProjectVerificationHook hook = Hook();
  return hook ? hook(mode) : false;
}

} // namespace kelt
