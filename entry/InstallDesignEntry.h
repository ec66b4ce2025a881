// Plugs design entry into the program: the Design Entry button's step (the
// dialog over the main window, the Download button after OK, the editor
// start), the module's defaults at start-up, and the browse dialog that the
// simulation and implementation dialogs open. Called once at program set-up.
#pragma once

namespace kelt {

void InstallDesignEntry();

// The Design Entry button's step as installed: DENT01F shown with
// ShowDialog over the main window, then the Download button and the tool.
void RunDesignEntryStep();

} // namespace kelt
