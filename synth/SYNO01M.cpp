// Logic of SYNO01F.
#include "SYNO01M.h"

#include "core/UserPort.h"
#include "project/ProjectStatus.h"
#include "synth/Synthesis.h"

namespace kelt {

// Applies the delay target's rules to a working copy of the options record, apart from the
// widgets. values.delay is the last number in range and delValue is what the box shows; they part
// after an entry out of range and meet again on a scroll, a tick or a valid entry.
SynthesisOptionsDialog LoadSynthesisOptionsDialog() {
  SynthesisOptionsDialog dialog;
  dialog.values = SynthesisOptions();
  dialog.delValue = dialog.values.delay;
  dialog.delayEnabled = dialog.values.delayOn != 0;
  return dialog;
}

void DelayCheckClicked(SynthesisOptionsDialog& dialog, bool ticked) {
  dialog.values.delayOn = ticked ? 1 : 0;
  dialog.delayEnabled = ticked;
  // Ticking puts the valid delay back into the box; unticking leaves both numbers, so the delay
  // survives while it is off.
  if (ticked) {
    dialog.delValue = dialog.values.delay;
  }
}

void DelayScrollChanged(SynthesisOptionsDialog& dialog, int value) {
  dialog.values.delay = value;
  dialog.delValue = value;
}

void DelayValueChanged(SynthesisOptionsDialog& dialog, int value) {
  dialog.delValue = value;
  // Both ends count: 0 and 100 are stored, 101 is not.
  if (value >= DELAY_MINIMUM && value <= DELAY_MAXIMUM) {
    dialog.values.delay = value;
    return;
  }
  ShowBox("Delay must be in the range 0 to 100", Icon::Information, Buttons::Ok,
          "Delay Target");
  // The box's own out-of-range reset; the scroll bar is not moved by it.
  dialog.delValue = DELAY_MINIMUM;
}

void ClearWorkingLibraryClicked() {
  ClearWorkingLibrary(ProjectStatus(STATUS_PROJECT));
}

void StoreSynthesisOptions(const SynthesisOptionsDialog& dialog) {
  SynthesisOptions() = dialog.values;
}

} // namespace kelt
