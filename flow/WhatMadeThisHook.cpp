// The hook behind "What made this?".
#include "WhatMadeThisHook.h"

namespace kelt::flow {
namespace {

WhatMadeThisHook& Hook() {
  static WhatMadeThisHook hook;
  return hook;
}

} // namespace

void SetWhatMadeThisHook(WhatMadeThisHook hook) {
  Hook() = std::move(hook);
}

bool WhatMadeThisOffered() {
  return static_cast<bool>(Hook());
}

void AskWhatMadeThis(QWidget* parent, const MadeQuestion& question) {
  if (Hook())
    Hook()(parent, question);
}

} // namespace kelt::flow
