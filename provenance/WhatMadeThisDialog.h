// The "What made this?" window: the chain of what made a step's products
// and each statement's check, as its logic (WhatMadeThis) gives them.
// Opened from the Flow Status pane and from History through the flow's
// hook, which InstallWhatMadeThisWindow sets.
#pragma once

#include "WhatMadeThis.h"

#include <QDialog>

namespace kelt::provenance {

class WhatMadeThisDialog final : public QDialog {
  Q_OBJECT
public:
  explicit WhatMadeThisDialog(const WhatMade& answer,
                              QWidget* parent = nullptr);
};

// Sets the flow's hook: the window for the step asked about, of no modal
// kind (the pane and History stay usable beside it).
void InstallWhatMadeThisWindow();

} // namespace kelt::provenance
