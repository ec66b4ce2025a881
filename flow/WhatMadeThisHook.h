// "What made this?" from the flow's windows: the Flow Status pane's done
// rows and History's runs ask it, the provenance feature answers with a
// window of its own. One process-wide function, installed by that feature;
// while none is, the windows offer no such entry.
#pragma once

#include "UpdateGraph.h"

#include <cstdint>
#include <functional>

class QWidget;

namespace kelt::flow {

struct MadeQuestion {
  DesignFiles design;
  ChartStep step = ChartStep::None;
  // The session of the run History asked from, 0 from the pane.
  std::int64_t session = 0;
};

using WhatMadeThisHook =
    std::function<void(QWidget* parent, const MadeQuestion& question)>;

// An empty hook takes the installed one out.
void SetWhatMadeThisHook(WhatMadeThisHook hook);
bool WhatMadeThisOffered();
void AskWhatMadeThis(QWidget* parent, const MadeQuestion& question);

} // namespace kelt::flow
