// Storage of the start-up hooks and of the program's process-wide values.
#include "StartupHooks.h"

#include <cstddef>
#include <utility>

namespace kelt {
namespace {

// Holds the start-up hooks and the program-wide settings in one object, reached through a single
// accessor. Modules store their hooks here, and the start-up code later runs the checks and the
// module defaults; the other functions just read or replace one value. Nothing here locks, so
// callers on several threads would have to arrange that themselves.
struct ShellState {
  StartupChecks checks;
  std::array<std::function<void()>, kModuleDefaultsOrder.size()> defaults;
  std::string helpFilePath;
  std::string helpFileSought;
  int simulationMode = SIM_MODE_FUNCTIONAL;
  bool aboutFromMenu = false;
  std::string batchNameStem = kDefaultBatchNameStem;
  bool debugMessages = false;
  std::string projectOverride;
};

// Being a function-local static, the state is constructed on first use, so a hook can be installed
// even during another file's static initialisation.
ShellState& State() {
  static ShellState state;
  return state;
}

} // namespace

void SetStartupChecks(StartupChecks checks) {
  State().checks = std::move(checks);
}

StartupFacts RunStartupChecks() {
  // With no checks installed the default facts apply: no suite error, a vendor tool found, the
  // project verified.
  return State().checks ? State().checks() : StartupFacts{};
}

void SetModuleDefaultsHook(ModuleDefaults module, std::function<void()> hook) {
  // The enum value is the slot index, so the values must stay below the length of
  // kModuleDefaultsOrder; at() throws for one beyond it.
  State().defaults.at(static_cast<std::size_t>(module)) = std::move(hook);
}

void RunModuleDefaults() {
  for (ModuleDefaults module : kModuleDefaultsOrder) {
    // A copy, so a hook that replaces itself does not destroy the running one.
    std::function<void()> hook =
        State().defaults.at(static_cast<std::size_t>(module));
    if (hook)
      hook();
  }
}

// The reference is to the stored string itself, so a later SetHelpFilePath changes what its holder
// sees.
const std::string& HelpFilePath() {
  return State().helpFilePath;
}
void SetHelpFilePath(const std::string& path) {
  State().helpFilePath = path;
}

const std::string& HelpFileSought() {
  return State().helpFileSought;
}
void SetHelpFileSought(const std::string& path) {
  State().helpFileSought = path;
}

int SimulationMode() {
  return State().simulationMode;
}
void SetSimulationMode(int mode) {
  State().simulationMode = mode;
}

bool AboutFromMenu() {
  return State().aboutFromMenu;
}
void SetAboutFromMenu(bool fromMenu) {
  State().aboutFromMenu = fromMenu;
}

const std::string& BatchNameStem() {
  return State().batchNameStem;
}
void SetBatchNameStem(const std::string& stem) {
  State().batchNameStem = stem;
}

bool DebugMessages() {
  return State().debugMessages;
}
void SetDebugMessages(bool on) {
  State().debugMessages = on;
}

const std::string& ProjectDirectoryOverride() {
  return State().projectOverride;
}

void SetProjectDirectoryOverride(const std::string& directory) {
  State().projectOverride = directory;
}

} // namespace kelt
