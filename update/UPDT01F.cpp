// The plan dialog and the menu item.
#include "UPDT01F.h"

#include "UpdateAction.h"
#include "flow/KeptChoices.h"

#include "core/Help.h"
#include "ui/HelpKeys.h"
#include "ui/WindowUtilities.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kelt::flow {

// Shows the update plan as a table and turns the user's answer into a yes or no for BringUpToDate.
// The constructor fills the rows from the plan once and keeps no reference to it.
// AddUpdateMenuItem installs a callback that builds this dialog on the stack, and the menu action
// reaches it through BringUpToDate, so nothing here starts a step itself.
UPDT01F::UPDT01F(const std::vector<PlannedStep>& plan, QWidget* parent)
    : QDialog(parent) {
  setObjectName("UPDT01F");
  setWindowTitle("Bring Up to Date");
  auto* layout = new QVBoxLayout(this);
  auto* caption =
      new QLabel("&Steps of the design, in the order they run:", this);
  layout->addWidget(caption);
  m_plan = new QTableWidget(this);
  m_plan->setObjectName("lstPlan");
  m_plan->setAccessibleName("Steps");
  caption->setBuddy(m_plan);
  m_plan->setColumnCount(3);
  m_plan->setHorizontalHeaderLabels({"Step", "Action", "Why"});
  m_plan->verticalHeader()->hide();
  m_plan->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_plan->setSelectionBehavior(QAbstractItemView::SelectRows);
  int runs = 0;
  for (const PlannedStep& step : plan) {
    // Steps that are not applicable or not asked have an empty action and get no row, so the row
    // index comes from the table and not from the plan. A plan of OutOfDate, NotApplicable,
    // UpToDate fills rows 0 and 1.
    if (*PlanAction(step) == '\0')
      continue;
    const int row = m_plan->rowCount();
    m_plan->insertRow(row);
    m_plan->setItem(row, 0, new QTableWidgetItem(step.node->title));
    m_plan->setItem(row, 1, new QTableWidgetItem(PlanAction(step)));
    m_plan->setItem(row, 2,
                    new QTableWidgetItem(QString::fromStdString(step.reason)));
    // Counts restores as well: their verdict is also OutOfDate, so a plan with only restores still
    // makes Run the default button.
    runs += step.verdict == Verdict::OutOfDate ? 1 : 0;
  }
  m_plan->horizontalHeader()->setStretchLastSection(true);
  m_plan->resizeColumnsToContents();
  layout->addWidget(m_plan);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  auto* run = new QPushButton("&Run", this);
  run->setObjectName("cmdRun");
  auto* cancel = new QPushButton("Cancel", this);
  cancel->setObjectName("cmdCancel");
  buttons->addWidget(run);
  buttons->addWidget(cancel);
  buttons->addWidget(MakeHelpButton(this, HELP_BRING_UP_TO_DATE));
  layout->addLayout(buttons);
  // With nothing to run, Enter closes the dialog instead.
  (runs > 0 ? run : cancel)->setDefault(true);
  connect(run, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  resize(640, 240);
}

void AddUpdateMenuItem(QMenu* menu, QWidget* parent) {
  QAction* update = menu->addAction(QStringLiteral("&Bring Up to Date"));
  update->setObjectName("mnuToolsUpdate");
  update->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_U));
  // The callback keeps the bare parent pointer, which must be valid whenever a plan is shown.
  // ShowDialog's -1 for a refused dialog is not Accepted, so it counts as Cancel.
  SetUpdatePlanDialog([parent](const std::vector<PlannedStep>& plan) {
    UPDT01F dialog(plan, parent);
    return ShowDialog(parent, &dialog) == QDialog::Accepted;
  });
  QObject::connect(update, &QAction::triggered, parent,
                   [] { BringUpToDate(); });
  // Off: every start begins from the default options, as the dialogs did
  // before choices were kept.
  QAction* keep = menu->addAction(QStringLiteral("&Keep Option Choices"));
  keep->setObjectName("mnuToolsKeepChoices");
  keep->setCheckable(true);
  // Set before toggled is connected, so showing the stored state does not write it back.
  keep->setChecked(KeepingChoices());
  QObject::connect(keep, &QAction::toggled, parent, [](bool on) {
    SetKeepingChoices(on);
    // Where they are read from now holds them.
    KeepChoices();
  });
}

} // namespace kelt::flow
