// The Design Entry button's launch: after the design-entry dialog has
// closed with its start-tool flag set, the editor of the design type is
// started (Scriba with its key script, Synthar or Notepad, Abelix).
#pragma once

#include <string>

namespace kelt {

inline constexpr const char* kSyntharNotFoundQuestion =
    "Synthar not found. Do you want to invoke Notepad?";

// The key script that dismisses Scriba's opening prompt and opens the
// schematic: "{ENTER}|SCH " + name + "{ENTER}", the name as plain text
// (LiteralKeys), so it never presses other keys than its own characters.
std::string ScribaKeyScript(const std::string& designName);

// Starts the design tool for the status table's design type when the
// start-tool flag is set; does nothing otherwise.
void StartDesignTool();

} // namespace kelt
