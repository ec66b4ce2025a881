// What start-up asks of the other modules, and the process-wide values the
// start-up and main-window code keep for the rest of the program.
//
// The installation and project checks and each flow module's defaults are
// plugged in here by their modules (at program set-up, before start-up
// runs); start-up calls them in its fixed order. Until a module plugs in its
// hook, start-up skips it.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace kelt {

// What the installation and project checks found that start-up decides on.
struct StartupFacts {
  bool suiteHasError = false;  // the suite environment had an error
  bool vendorToolFound = true; // at least one of the vendor FPGA tools found
  bool projectVerified = true; // the current project passed verification
  std::string projectProblem;  // what its verification found, when it failed
};

using StartupChecks = std::function<StartupFacts()>;

// The checks of the installation and the current project. They append to
// the verification report and may show boxes of their own. Without one
// installed, start-up sees no error and a vendor tool found.
void SetStartupChecks(StartupChecks checks);
StartupFacts RunStartupChecks();

// The flow modules whose defaults start-up sets, in the order it sets them.
enum class ModuleDefaults {
  ImplementationOptions = 0, // FPGA implementation options
  EpldOptions,               // EPLD options and signature
  ImplementationDialog,      // implementation dialog state
  DesignEntry,
  SynthesisOptions,
  AdvancedSynthesisOptions,
  Simulation,
  Waveform,
};
inline constexpr std::array<ModuleDefaults, 8> kModuleDefaultsOrder = {
    ModuleDefaults::ImplementationOptions,
    ModuleDefaults::EpldOptions,
    ModuleDefaults::ImplementationDialog,
    ModuleDefaults::DesignEntry,
    ModuleDefaults::SynthesisOptions,
    ModuleDefaults::AdvancedSynthesisOptions,
    ModuleDefaults::Simulation,
    ModuleDefaults::Waveform,
};

// Installs (or, with an empty function, removes) one module's defaults hook.
void SetModuleDefaultsHook(ModuleDefaults module, std::function<void()> hook);
// Calls every installed hook in kModuleDefaultsOrder.
void RunModuleDefaults();

// --- process-wide values -------------------------------------------------

// The help file's name in the program directory.
inline constexpr const char* kHelpFileName = "kelt.HLP";

// Full path of the help file; empty when none was found.
const std::string& HelpFilePath();
void SetHelpFilePath(const std::string& path);
// The path start-up looked for the help file under, found or not; help
// requests without a help file name it.
const std::string& HelpFileSought();
void SetHelpFileSought(const std::string& path);

// Simulation mode of the simulation buttons: 2 functional, 4 timing.
inline constexpr int SIM_MODE_FUNCTIONAL = 2;
inline constexpr int SIM_MODE_TIMING = 4;
int SimulationMode();
void SetSimulationMode(int mode);

// True when the About box is opened from the Help menu, false during the
// start-up splash.
bool AboutFromMenu();
void SetAboutFromMenu(bool fromMenu);

// Name stem of the synthesis job's batch and log files ("quillon1").
inline constexpr const char* kDefaultBatchNameStem = "quillon1";
const std::string& BatchNameStem();
void SetBatchNameStem(const std::string& stem);

// A project directory given on the command line (a run without windows):
// the project checks take it in place of the one PROJECT.LST names. Empty
// when none was given.
const std::string& ProjectDirectoryOverride();
void SetProjectDirectoryOverride(const std::string& directory);

// True when the program was started with --debug: the synthesis run then
// shows its debug message boxes.
bool DebugMessages();
void SetDebugMessages(bool on);

} // namespace kelt
