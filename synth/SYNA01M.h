// Logic of the dialog SYNA01F "Synthesis Advanced Options": the dialog's
// values, what each event does to them, and the store on OK.
#pragma once

#include "synth/SynthesisOptions.h"

namespace kelt {

struct SynthesisAdvancedDialog {
  SynthesisAdvancedOptionsRecord values; // iterations: the slider's value
  int iterCount = 1;                     // what the iterations box shows
};

SynthesisAdvancedDialog LoadSynthesisAdvancedDialog();

// A hierarchy option clicked: Maintain Element clears "Only Compile VHDL",
// each flatten and dissolve choice ticks it.
void HierarchyClicked(SynthesisAdvancedDialog& dialog, int hierarchy);
// iter_slider moved to a value.
void IterationsSliderChanged(SynthesisAdvancedDialog& dialog, int value);
// The iterations box edited to a value: inside the range it moves the
// slider; outside it shows the range message and the box goes back to its
// minimum while the slider keeps the last valid value.
void IterationsValueChanged(SynthesisAdvancedDialog& dialog, int value);

// "&Edit Pin To Pin Constraints": for the project of the status table and
// the entity name as it stands in the dialog, confirmed or not.
void PinConstraintsClicked(const SynthesisAdvancedDialog& dialog);

// "&OK": stores everything; the iterations from the slider.
void StoreSynthesisAdvancedOptions(const SynthesisAdvancedDialog& dialog);

} // namespace kelt
