// The start-up sequence: from an empty screen to the idle main window, or
// to the verification report and the exit question when something essential
// is missing. The windows it shows are reached through StartupWindows, so
// the order can be followed without a display.
#pragma once

#include "core/StartupHooks.h"

#include <string>

namespace kelt {

// The windows start-up shows. The forms implement it.
class StartupWindows {
public:
  virtual ~StartupWindows() = default;
  // The About box centred, without OK, topmost and painted; returns at once.
  virtual void ShowSplash() = 0;
  virtual void HideSplash() = 0;
  // The main window, not modal, laid out as at load.
  virtual void ShowMainWindow() = 0;
  // The Settings dialog with the verification report, modal.
  virtual void ShowReport() = 0;
  // Closes the main window as the user would: true when the program is to
  // end (the exit question answered Yes).
  virtual bool CloseMainWindow() = 0;
};

enum class StartupOutcome {
  Running,        // the main window waits for the user
  AlreadyRunning, // another instance runs; nothing was shown
  Exit,           // the user chose to leave after the report
};

// The help file in the program directory (any case); failing that, in the
// data directory an installed program keeps it in (when one is given). ""
// when neither has it; the missing file is reported.
std::string LocateHelpFile(const std::string& programDirectory,
                           const std::string& dataDirectory = {});

// Runs the whole sequence. programDirectory, then dataDirectory, is where
// the help file is looked for.
StartupOutcome RunStartup(const std::string& programDirectory,
                          StartupWindows& windows,
                          const std::string& dataDirectory = {});

} // namespace kelt
