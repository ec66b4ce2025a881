// Logic of SYNA01F.
#include "SYNA01M.h"

#include "core/UserPort.h"
#include "project/ProjectStatus.h"
#include "synth/Synthesis.h"

namespace kelt {

// Edits a working copy of the advanced options record: loading copies it, events change only that
// copy, and storing writes it back whole, so closing without a store leaves the record as it was.
// The box's number is held apart from the slider's because the two can differ.
SynthesisAdvancedDialog LoadSynthesisAdvancedDialog() {
  SynthesisAdvancedDialog dialog;
  dialog.values = SynthesisAdvancedOptions();
  dialog.iterCount = dialog.values.iterations;
  return dialog;
}

void HierarchyClicked(SynthesisAdvancedDialog& dialog, int hierarchy) {
  dialog.values.hierarchy = hierarchy;
  // At 1, Synthesize returns after the compile and hierarchy steps, so no netlist is made.
  dialog.values.onlyCompileVhdl = hierarchy == HIER_MAINTAIN ? 0 : 1;
}

void IterationsSliderChanged(SynthesisAdvancedDialog& dialog, int value) {
  dialog.values.iterations = value;
  dialog.iterCount = value;
}

void IterationsValueChanged(SynthesisAdvancedDialog& dialog, int value) {
  dialog.iterCount = value;
  if (value >= ITERATIONS_MINIMUM && value <= ITERATIONS_MAXIMUM) {
    // Typing 12 over 4 never gets here, so 4 stays and is what the store writes.
    dialog.values.iterations = value;
    return;
  }
  ShowBox("Iterations must be in the range 1 to 9", Icon::Information,
          Buttons::Ok, "Iterations");
  // The box's own out-of-range reset; the slider is not moved by it.
  dialog.iterCount = ITERATIONS_MINIMUM;
}

void PinConstraintsClicked(const SynthesisAdvancedDialog& dialog) {
  EditPinConstraints(ProjectStatus(STATUS_PROJECT), dialog.values.entityName);
}

void StoreSynthesisAdvancedOptions(const SynthesisAdvancedDialog& dialog) {
  SynthesisAdvancedOptions() = dialog.values;
}

} // namespace kelt
