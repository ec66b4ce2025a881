// Logic of the dialog SYNO01F "Synthesis Options": the dialog's values, what
// each event does to them, and the store on OK. The form mirrors this state
// into its widgets; every rule lives here so tests can drive it without a
// display.
#pragma once

#include "synth/SynthesisOptions.h"

namespace kelt {

struct SynthesisOptionsDialog {
  SynthesisOptionsRecord values; // the choices as the controls show them
  int delValue = 50;             // what the delay box shows
  bool delayEnabled = false;     // del_scroll and del_value
};

// The dialog on load: the record's choices, the delay in both controls, the
// delay controls enabled only while del_check is ticked.
SynthesisOptionsDialog LoadSynthesisOptionsDialog();

// del_check clicked with its new state.
void DelayCheckClicked(SynthesisOptionsDialog& dialog, bool ticked);
// del_scroll moved to a value.
void DelayScrollChanged(SynthesisOptionsDialog& dialog, int value);
// The delay box edited to a value: inside the range it moves the scroll
// bar; outside it shows the range message and the box goes back to its
// minimum while the scroll bar keeps the last valid value.
void DelayValueChanged(SynthesisOptionsDialog& dialog, int value);

// "Clear &Working Library": for the project of the status table.
void ClearWorkingLibraryClicked();

// "&OK": stores the choices, the delay taken from the scroll bar.
void StoreSynthesisOptions(const SynthesisOptionsDialog& dialog);

} // namespace kelt
