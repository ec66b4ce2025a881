#include "InstallDesignEntry.h"

#include "entry/BRSL01F.h"
#include "entry/DENT01F.h"
#include "entry/DesignEntryStep.h"
#include "shell/FMMAIN.h"
#include "shell/FlowHooks.h"
#include "shell/StartupHooks.h"
#include "shell/WindowUtilities.h"

#include <QApplication>

namespace kelt {
namespace {

QWidget* MainWindow() {
  if (QWidget* main = MainWindowWidget())
    return main;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (widget->objectName() == QLatin1String("FMMAIN"))
      return widget;
  return nullptr;
}

} // namespace

void RunDesignEntryStep() {
  QWidget* main = MainWindow();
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
  StartDesignTool();
}

void InstallDesignEntry() {
  SetModuleDefaultsHook(ModuleDefaults::DesignEntry, &DesignEntryDefaults);
  SetFlowHook(FlowStep::DesignEntry, &RunDesignEntryStep);
  InstallBrowseDialog();
}

} // namespace kelt
