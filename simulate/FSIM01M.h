// Logic of the simulation dialog FSIM01F in its two modes: the layout and
// remembered options on load, the command-file row, part selection, and the
// OK routine that runs the tools of the functional run (the timing run is in
// TimingRun.h) and prepares the simulator's key script.
//
// The form mirrors SimulationDialogState into its widgets; every rule of what
// is shown, enabled, written and started lives here.
#pragma once

#include "core/ToolResult.h"

#include "SimulationPart.h"
#include "core/Help.h"

#include <string>

namespace kelt {

// One control of the dialog; geometry in twips.
struct DialogControl {
  bool visible = true;
  bool enabled = true;
  int value = 0; // check boxes: 0 clear, 1 ticked
  std::string text;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

struct SimulationDialogState {
  bool timingMode = false;
  std::string caption;
  int helpContext = 0;
  int width = 6048;
  int height = 2676;
  DialogControl cbxCmdFile;
  DialogControl txtCmdFile;
  DialogControl cmdCmdBrowse;
  DialogControl cbxDesign;
  DialogControl cbxExecute;
  DialogControl Mh3dExeNet;
  DialogControl cmdOK;
  DialogControl cmdCancel;
  DialogControl cmdHelp;
  DialogControl CmdSelectPart;
  // What the last OK's programs and judged logs came to: failed, with its
  // reason, whenever a program or log of the run failed or the run could
  // not make the simulation data.
  StepVerdict verdict;
};

// The design-time layout, captions and defaults of the dialog.
SimulationDialogState DesignTimeSimulationDialog();

// The dialog for a mode as the main window opens it: the timing button
// disables "Select &Part" before the dialog loads.
SimulationDialogState NewSimulationDialog(bool timingMode);

// Layout for the mode and family, help topic, remembered options.
void SetupSimulationDialog(SimulationDialogState& state);
void RestoreSimulationOptions(SimulationDialogState& state, bool timingMode);
void SaveSimulationOptions(const SimulationDialogState& state);
void ToggleCommandFile(SimulationDialogState& state);
// The browse dialog in its command-file mode ("Command Files", "*.CMD"); its
// OK puts the chosen name into txtCmdFile. The Browse button first sets help
// topic 1300 for it (setHelpTopic); afterwards the dialog's help context is
// the process-wide one again.
void BrowseCommandFile(SimulationDialogState& state, bool setHelpTopic);

enum class DialogOutcome { StayOpen, Close };

// The OK routine of both modes.
DialogOutcome RunSimulationSetup(SimulationDialogState& state,
                                 SimulationDialogHost& host);
DialogOutcome CancelSimulationDialog();

} // namespace kelt
