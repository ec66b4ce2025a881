// Choices that last: the implementation, EPLD and synthesis option records
// and the implementation dialog's device are kept per project in one place,
// KELT.INI's [settings] under each field's key ("kept_<field>", as the
// records' tables name them), whenever a step is over. One per-user switch
// turns the keeping off: every start then begins from the defaults.
//
// At start, after the module defaults, both front ends read the choices
// through LoadProjectChoices, in this order of precedence:
//   1. what the command asks for: an exploration variant's options, in the
//      [variant] section of its copy's KELT.INI, whatever the switch;
//   2. what the project keeps, or with the switch off what the open window
//      holds for its session alone ([session], which the window empties when
//      it starts and when it ends), so that a command line run meanwhile
//      judges and runs with the window's choices;
//   3. the defaults.
// Adopt makes a variant's options the project's kept choices. An
// [implement] section an earlier KELT's Adopt wrote is taken into the kept
// choices on reading (it was written after them, so its values win) and
// removed.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kelt::flow {

// The section of a variant copy's KELT.INI with the options its run is
// asked for, keyed by the implementation options' field names.
inline constexpr const char* kAskedSection = "variant";
// Where an earlier Adopt left the adopted options.
inline constexpr const char* kAdoptedSection = "implement";
// The window's choices of this session while the switch is off.
inline constexpr const char* kSessionSection = "session";

// The per-user switch (on unless turned off).
bool KeepingChoices();
void SetKeepingChoices(bool keep);

// The start-up routine: sets the records from the project's KELT.INI in the
// order above (after taking an earlier Adopt's section into the kept
// choices); nothing when the project has no KELT.INI.
void LoadProjectChoices();
// Keeps the records' fields that differ from what the project keeps (or,
// for a field not kept yet, from its default). With the switch off, the
// window's session writes them to [session] the same way; nothing else
// writes there.
void KeepChoices();

// The window's session of the project: begun at its start (an old session's
// choices, left by a window that did not end, are dropped) and ended at its
// exit, each emptying [session].
void BeginWindowSession();
void EndWindowSession();

// The asked-for options of the KELT.INI file: field name and value, in the
// table's order, for each field the [variant] section names with a value
// the field can take.
std::vector<std::pair<std::string, std::string>>
AskedOptions(const std::string& iniFile);
// Makes the options the project's kept choices and sets them in the
// implementation options record: written whatever the switch, since the
// user asked for them. False when KELT.INI could not be written.
bool KeepAdoptedOptions(
    const std::string& iniFile,
    const std::vector<std::pair<std::string, std::string>>& options);

} // namespace kelt::flow
