// The VHDL synthesis run and its services: what the implementation run and
// the synthesis dialogs call. The option records are in SynthesisOptions.h.
#pragma once

#include "core/ToolResult.h"
#include "synth/SynthesisOptions.h"

#include <string>

namespace kelt {

// Runs the synthesis of the design in the project directory: writes
// synth.ini, then compiles, applies the hierarchy choice, synthesises and
// generates the schematic as the options ask, each step through
// quillon1.bat, and ends with the report question. `design` is the design
// name in lower case, cut before its first "." here if it still has one;
// `technology` is the family name. Returns 1 when the implementation may go
// on, 0 when it must stop (compilation, hierarchy or synthesis failed, or a
// file of the run could not be written). The verdict, when given, takes
// every step's result and missing output: it fails even where the
// implementation may go on (a schematic that was not made).
int Synthesize(const std::string& directory, const std::string& design,
               const std::string& technology, StepVerdict* verdict = nullptr);

// "snth -cleanup" in the project directory; no message follows.
void ClearWorkingLibrary(const std::string& directory);

// Opens the entity's pin-to-pin constraints (synth\E\E.mcm, made from the
// compiled .pdf when missing) in Notepad.
void EditPinConstraints(const std::string& directory,
                        const std::string& entity);

// Plugs the synthesis module into the program: the start-up defaults of both
// records and the status table's design-name hook.
void InstallSynthesis();

} // namespace kelt
