// Installing the implementation and download steps.
#include "InstallImplementation.h"

#include "implement/CORK01F.h"
#include "implement/CORK01M.h"
#include "implement/DWN02F.h"

#include "core/FlowHooks.h"
#include "core/StartupHooks.h"
#include "ui/FlowWindow.h"
#include "ui/WindowUtilities.h"

namespace kelt {

// The dialog's last OK judged the run: its reason is the step's.
std::string RunImplementationDialogStep() {
  QWidget* parent = FlowWindow();
  CORK01F dialog(parent);
  ShowDialog(parent, &dialog);
  return dialog.State().verdict.Reason();
}

void RunDownloadDialogStep() {
  QWidget* parent = FlowWindow();
  DWN02F dialog(parent);
  ShowDialog(parent, &dialog);
}

void InstallImplementation() {
  SetModuleDefaultsHook(ModuleDefaults::ImplementationDialog,
                        InitImplementationDialog);
  SetJudgedFlowHook(FlowAction::ImplementationDialog,
                    RunImplementationDialogStep);
  SetFlowHook(FlowAction::DownloadDialog, RunDownloadDialogStep);
}

} // namespace kelt
