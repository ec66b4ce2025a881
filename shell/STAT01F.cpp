// Status dialog form.
#include "STAT01F.h"

#include "ShellDialogs.h"
#include "flow/StepBadges.h"
#include "platform/DisplayText.h"
#include "project/ProjectStatus.h"
#include "ui/WindowUtilities.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace kelt {

STAT01F::STAT01F(QWidget* parent) : QDialog(parent) {
  setObjectName("STAT01F");
  setWindowTitle("Status");
  auto* grid = new QGridLayout(this);

  struct Row {
    const char* caption;
    const char* name;
    QString value;
  };
  const Row rows[] = {
      {"Project:", "lblProject",
       ToDisplay(ShortenProjectText(ProjectStatus(STATUS_PROJECT)))},
      {"File:", "lblFile", ToDisplay(ProjectStatus(STATUS_DESIGN_NAME))},
      {"Type:", "lblType", ToDisplay(ProjectStatus(STATUS_DESIGN_TYPE))},
      {"Parttype:", "lblGreatPart", ToDisplay(ProjectStatus(STATUS_PART))},
      {"Family:", "lblFamily", ToDisplay(ProjectStatus(STATUS_FAMILY))},
  };
  int r = 0;
  for (const Row& row : rows) {
    auto* caption = new QLabel(QString::fromLatin1(row.caption), this);
    caption->setObjectName(QStringLiteral("lblCaption%1").arg(r));
    auto* value = new QLabel(row.value, this);
    value->setObjectName(row.name);
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value->setMinimumWidth(value->fontMetrics().averageCharWidth() * 46);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A screen reader reads the value as shown: the label's text is its
    // accessible name and the caption its description. No buddy: an empty
    // value would then read as its caption.
    value->setAccessibleDescription(caption->text().chopped(1));
    grid->addWidget(caption, r, 0);
    grid->addWidget(value, r, 1);
    ++r;
  }
  // Each step's state and why, when the flow monitor runs.
  r = flow::AddStepReasonRows(grid, r);
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("cmdOK");
  ok->setDefault(true);
  ok->setAccessibleName("OK");
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  grid->addWidget(ok, r, 0, 1, 2, Qt::AlignCenter);

  adjustSize();
  CenterForm(this);
}

} // namespace kelt
