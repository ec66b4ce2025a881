// Choices that last: the implementation, EPLD and synthesis option records
// and the implementation dialog's device are kept per project in KELT.INI (keys
// "kept_<field>") whenever a step is over, and set from there after the
// start-up defaults, so that after a restart the dialogs show, and the steps
// run with, what was last chosen (and the update does not see every option as
// changed). A field the project has not kept starts from its default. One
// switch, remembered per user, turns the keeping off: every start then begins
// from the defaults.
#pragma once

#include <string>

namespace kelt::flow {

// The per-user switch (on unless turned off).
bool KeepingChoices();
void SetKeepingChoices(bool keep);

// Sets the records from the project's kept choices; nothing when the switch
// is off or the project keeps none.
void RestoreChoices();
// Keeps the records' fields that differ from what the project keeps (or,
// for a field not kept yet, from its default).
void KeepChoices();

} // namespace kelt::flow
