// The switches that pick a run without a window.
#include "CommandLineRun.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace kelt {

// Looks through the arguments for one of a fixed set of switches and stops at the first match; an
// empty list gives false.
bool IsCommandLineRun(const std::vector<std::string>& arguments) {
  constexpr std::array<std::string_view, 7> kSwitches = {
      "--run",     "--update", "--dry-run", "--download",
      "--explore", "--inputs", "--rebuild"};
  return std::any_of(arguments.begin(), arguments.end(),
                     [&](const std::string& argument) {
                       // The whole argument must match, case included, so "--run=x" does not
                       // count.
                       return std::find(kSwitches.begin(), kSwitches.end(),
                                        argument) != kSwitches.end();
                     });
}

} // namespace kelt
