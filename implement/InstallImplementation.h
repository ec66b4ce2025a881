// Plugs the implementation dialog and the download dialog into the program:
// the Tools menu's two steps and the start-up defaults of the dialog state.
// The program calls it once at set-up.
#pragma once

#include <string>

namespace kelt {

void InstallImplementation();

// What the Tools menu runs: CORK01F (after the main window's design check)
// and DWN02F, each modally over the main window. The implementation gives
// why its last run failed by the dialog's own judgement (empty: it did not).
std::string RunImplementationDialogStep();
void RunDownloadDialogStep();

} // namespace kelt
