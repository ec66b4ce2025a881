/*
 * Registers the design entry hooks and holds the step they lead to, which carries the dialog's
 * result over to the main window and then starts the design tool.
 */
#include "InstallDesignEntry.h"

#include "core/FlowHooks.h"
#include "core/StartupHooks.h"
#include "dialogs/BRSL01F.h"
#include "entry/DENT01F.h"
#include "entry/DesignEntryStep.h"
#include "ui/FlowWindow.h"
#include "ui/WindowUtilities.h"

#include <QWidget>

namespace kelt {
void RunDesignEntryStep() {
  QWidget* main = FlowWindow();
  bool closedByOK = false;
  bool downloadEnabled = true;
  {
    DENT01F dialog(main);
    closedByOK = ShowDialog(main, &dialog) == QDialog::Accepted;
    downloadEnabled = dialog.Record().downloadEnabled;
  }
  if (closedByOK && main != nullptr) {
    if (QWidget* download =
            main->findChild<QWidget*>(QStringLiteral("cmdDownLoad")))
      download->setEnabled(downloadEnabled);
  }
  // Reached after Cancel too, and only once the inner block has destroyed the dialog.
  StartDesignTool();
}

void InstallDesignEntry() {
  SetModuleDefaultsHook(ModuleDefaults::DesignEntry, &DesignEntryDefaults);
  SetFlowHook(FlowAction::DesignEntry, &RunDesignEntryStep);
  InstallBrowseDialog();
}

} // namespace kelt
