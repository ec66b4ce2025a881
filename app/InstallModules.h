// The modules the program is made of, plugged into the shell's hooks: their
// start-up checks, process-wide defaults and flow steps. The program calls
// InstallModules once before the start-up sequence runs.
#pragma once

namespace kelt {

void InstallModules();

} // namespace kelt
