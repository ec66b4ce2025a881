// A run record filled with many runs for the benchmarks.
#pragma once

#include <string>

// Writes `runs` runs of several designs and steps into the record at path
// (created with the program's schema). Needs a QCoreApplication. The newest
// `longCommands` of them have command lines of `commandBytes` characters.
void FillHistory(const std::string& path, int runs, int longCommands = 0,
                 int commandBytes = 0);
