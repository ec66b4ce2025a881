// What the main window's buttons and menus do, apart from the widgets: the
// design check, the flow buttons per design type, the implementation and
// download buttons, the steps handed to the flow modules, the layout-mode
// rule and the exit question.
#pragma once

#include "core/Command.h"

#include <string>

namespace kelt {

inline constexpr const char* kUseMouseMessage =
    "Use the mouse to click on the command button.";
inline constexpr const char* kMainWindowTitle = "Corvat Quillon";

// True when a design is selected. Otherwise shows "Please select design
// using Scriba Button" with the given title and gives false.
bool DesignCheck(const std::string& title);

// Which flow buttons a design type leaves enabled.
struct FlowButtonStates {
  bool functionalSimulation = false;
  bool functionalWaveform = false;
  bool timingSimulation = false;
  bool timingWaveform = false;
  bool operator==(const FlowButtonStates&) const = default;
};
FlowButtonStates FlowButtonsForDesignType(const std::string& designType);
// The states for the project's design type through the installed applier,
// as after a design entry; nothing while no design type is known. Start-up
// calls it once the checks have read the project's design.
void ApplyFlowButtonsForDesign();

// The Download button's bit file: project directory, the design name up to
// and including its first dot, and "BIT".
std::string DownloadBitFile(const std::string& projectDirectory,
                            const std::string& designName);
// "kdebug -d " and the bit file when it exists, else "kdebug".
Command DownloadCommand(const std::string& projectDirectory,
                        const std::string& designName);

// "NOTEPAD.EXE" for "notepad.exe": how messages name a program file.
std::string UpperCaseProgram(const std::string& program);

// The buttons' actions. Each one shows its own boxes; none fails visibly
// beyond them. While a step waits (or the program is ending) each does
// nothing, so no step starts twice over itself.
void DesignEntryButton(); // the step, then the flow buttons' message
void FunctionalSimulationButton();
void TimingSimulationButton();
void FunctionalWaveformButton();
void TimingWaveformButton();
void CorvatImplementationButton();
void DownloadButton();
// Tools menu: the implementation and download dialogs.
void ImplementationMenu();
void DownloadCableMenu();

// The Download button's rule: QF1700 has no download.
bool DownloadAllowed(const std::string& family);

// Called after every design entry with the states for the current design
// type; the main window installs it to set its buttons.
void SetFlowButtonsApplier(void (*apply)(const FlowButtonStates&));

// True when the layout mode may change: only in the window's normal state.
// Otherwise shows "Resize Not Possible" and gives false.
bool WindowModeChangeAllowed(bool windowIsNormal);

// The close question: beep, then "Leave Corvat Quillon?"; true for Yes.
bool ConfirmExit();

} // namespace kelt
