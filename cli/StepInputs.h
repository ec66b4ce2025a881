// What a step's last good run read, ran, looked for and wrote, for
//   kelt --inputs STEP [--design NAME] [--project DIR]
#pragma once

#include <string>

namespace kelt::cli {

// Prints the lists on standard output for the open project's current
// design; the exit status.
int ShowStepInputs(const std::string& step);

} // namespace kelt::cli
