// The program's help: the help file found at start-up, the context numbers
// of the dialogs and the one way every Help button and the Help menu open
// it. The viewer itself is a window of the forms library, installed at
// program set-up; logic only names the context it wants shown.
#pragma once

#include <functional>
#include <string>

namespace kelt {

// Help commands of the common-dialog convention: show one context, or the
// contents.
inline constexpr int HELP_CONTEXT = 1;
inline constexpr int HELP_CONTENTS = 3;

// Context numbers of the dialogs.
inline constexpr int HELP_DESIGN_ENTRY = 200;
inline constexpr int HELP_SELECT_FAMILY = 402;
inline constexpr int HELP_FUNCTIONAL_SIMULATION = 500;
inline constexpr int HELP_IMPLEMENTATION = 600;
inline constexpr int HELP_IMPLEMENTATION_OPTIONS = 700;
inline constexpr int HELP_SYNTHESIS_OPTIONS = 800;
inline constexpr int HELP_ADVANCED_SYNTHESIS = 900;
inline constexpr int HELP_TIMING_SIMULATION = 1000;
inline constexpr int HELP_DOWNLOAD = 1200;
inline constexpr int HELP_COMMAND_FILES = 1300;
inline constexpr int HELP_GUIDE_FILES = 1400;
inline constexpr int HELP_CONSTRAINT_FILES = 1500;
inline constexpr int HELP_PACKAGE_SELECTION = 1600;

// Context numbers of the main window and of the windows beyond the chart's
// dialogs, clear of the dialogs' range.
inline constexpr int HELP_MAIN_WINDOW = 2000;
inline constexpr int HELP_FLOW_STATUS = 2100;
inline constexpr int HELP_TOOL_OUTPUT = 2200;
inline constexpr int HELP_HISTORY = 2300;
inline constexpr int HELP_BRING_UP_TO_DATE = 2400;
inline constexpr int HELP_EXPLORE = 2500;

// Shows the help file at a context (command HELP_CONTEXT) or its contents
// (HELP_CONTENTS; the context is then ignored). The file name is empty when
// start-up found no help file.
using HelpViewer =
    std::function<void(const std::string& file, int command, int context)>;
void SetHelpViewer(HelpViewer viewer);

// Opens the help file of HelpFilePath() with a command and a context. With
// no help file, or no viewer installed, nothing opens.
void OpenHelp(int command, int context);
// The Help buttons: the file at one context.
void ShowHelpTopic(int context);
// Help, Contents.
void ShowHelpContents();

// The process-wide current help context: what a dialog that hands its help
// on (the browse dialog) restores afterwards. 0 until a dialog sets it.
int CurrentHelpContext();
void SetCurrentHelpContext(int context);

} // namespace kelt
