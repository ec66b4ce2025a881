// Plugs the start-up defaults of the two implementation option records into
// the start-up sequence: the FPGA options, then the EPLD options with the
// project's signature. The program calls it once at set-up.
#pragma once

namespace kelt {

void InstallImplementationDefaults();

} // namespace kelt
