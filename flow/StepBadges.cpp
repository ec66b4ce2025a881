// Step badges, reason rows and the History menu item.
#include "StepBadges.h"

#include "FlowMonitor.h"
#include "HIST01F.h"
#include "ui/WindowUtilities.h"

#include <QAction>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace kelt::flow {
namespace {

const char* StateColour(StepState state) {
  switch (state) {
  case StepState::NotRun:
    return "#d0d0d0";
  case StepState::Done:
    return "#7cc47c";
  case StepState::Failed:
    return "#e06060";
  case StepState::OutOfDate:
    return "#e8c040";
  case StepState::Running:
    return "#80b0f0";
  case StepState::NotApplicable:
    break;
  }
  return "#d0d0d0";
}

} // namespace

StepBadge::StepBadge(ChartStep step, QToolButton* button)
    : QLabel(button), m_step(step), m_button(button) {
  setObjectName(button->objectName() + "Badge");
  setAlignment(Qt::AlignCenter);
  setMargin(1);
  // Small beside the picture, but never below a size that reads at scale 1.
  QFont small = font();
  small.setPointSizeF(std::max(8.0, small.pointSizeF() * 0.8));
  m_font = small;
  setFont(small);
  // The badge shows; clicks go to the button under it.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  button->installEventFilter(this);
  Update();
}

void StepBadge::Update() {
  const FlowMonitor* monitor = Monitor();
  if (monitor == nullptr) {
    hide();
    return;
  }
  const StepStatus& status = monitor->Status(m_step);
  const bool stopped =
      status.state == StepState::Failed && monitor->Stopped(m_step);
  setText(QString::fromStdString(monitor->BadgeText(m_step)));
  // A deliberate Stop is not shown in the colour of a failure.
  m_colour = QColor(
      QString::fromLatin1(stopped ? "#b0b8d0" : StateColour(status.state)));
  update();
  const QString state =
      QString::fromLatin1(stopped ? "stopped" : StateText(status.state));
  setAccessibleName(state);
  const QString reason = QString::fromStdString(status.reason);
  setAccessibleDescription(reason);
  setToolTip(reason);
  m_button->setToolTip(reason);
  // The button says what it is for and, for a screen reader, the state and
  // its reason the tooltip shows.
  if (m_caption.isEmpty())
    m_caption = m_button->accessibleDescription();
  // Most reasons begin with the state ("stopped: ..."): it is said once.
  m_button->setAccessibleDescription(reason.startsWith(state + QLatin1Char(':'))
                                         ? m_caption + ": " + reason
                                         : m_caption + ": " + state + "; " +
                                               reason);
  Place();
  show();
}

void StepBadge::Place() {
  // Beside the picture, within the band it occupies at the top of the
  // button, so neither the picture nor the caption under it is covered.
  const int frame = m_button->style()->pixelMetric(QStyle::PM_DefaultFrameWidth,
                                                   nullptr, m_button) +
                    1;
  const int side = (m_button->width() - m_button->iconSize().width()) / 2;
  const int band = m_button->iconSize().height() + 4;
  // As large as reads well, smaller only where the lines would not fit the
  // band above the caption (two lines while running).
  QFont fitted = m_font;
  const int lines = static_cast<int>(text().count(QLatin1Char('\n'))) + 1;
  while (fitted.pointSizeF() > 6.0 &&
         QFontMetrics(fitted).height() * lines + 2 > band - frame - 1)
    fitted.setPointSizeF(fitted.pointSizeF() - 0.5);
  if (fitted != font())
    setFont(fitted);
  const QSize hint = sizeHint();
  // At least round: a one-character mark is not a sliver.
  const int width = std::max(
      0, std::min(std::max(hint.width(), hint.height()), side - frame - 1));
  const int height = std::min(hint.height(), band - frame - 1);
  setGeometry(m_button->width() - frame - width, frame, width, height);
}

void StepBadge::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setPen(QColor(0x50, 0x50, 0x50));
  painter.setBrush(m_colour);
  painter.drawRoundedRect(rect().adjusted(0, 0, -1, -1), 3, 3);
  painter.setPen(Qt::black);
  painter.drawText(rect(), Qt::AlignCenter, text());
}

bool StepBadge::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_button && event->type() == QEvent::Resize)
    Place();
  return QLabel::eventFilter(watched, event);
}

void AttachStepBadges(
    const std::array<QToolButton*, kChartStepCount>& buttons) {
  FlowMonitor* monitor = Monitor();
  for (int i = 0; i < kChartStepCount; ++i) {
    auto* badge = new StepBadge(static_cast<ChartStep>(i),
                                buttons[static_cast<std::size_t>(i)]);
    if (monitor != nullptr)
      QObject::connect(monitor, &FlowMonitor::StatesChanged, badge,
                       &StepBadge::Update);
  }
}

int AddStepReasonRows(QGridLayout* grid, int row) {
  const FlowMonitor* monitor = Monitor();
  if (monitor == nullptr)
    return row;
  QWidget* parent = grid->parentWidget();
  for (int i = 0; i < kChartStepCount; ++i) {
    const auto step = static_cast<ChartStep>(i);
    auto* caption =
        new QLabel(QString::fromLatin1(StepTitle(step)) + ':', parent);
    caption->setObjectName(QStringLiteral("lblStepCaption%1").arg(i));
    auto* value = new QLabel(
        QString::fromStdString(monitor->Status(step).reason), parent);
    value->setObjectName(QStringLiteral("lblStepReason%1").arg(i));
    value->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // A value label reads as its text; what it is for is its description.
    value->setAccessibleName(value->text());
    value->setAccessibleDescription(QString::fromLatin1(StepTitle(step)) +
                                    " state");
    caption->setBuddy(value);
    grid->addWidget(caption, row, 0);
    grid->addWidget(value, row, 1);
    ++row;
  }
  return row;
}

void AddHistoryMenuItem(QMenu* menu, QWidget* parent) {
  QAction* action = menu->addAction(QStringLiteral("&History..."));
  action->setObjectName("mnuSysHistory");
  QObject::connect(action, &QAction::triggered, parent, [parent] {
    if (Monitor() == nullptr)
      return;
    HIST01F window(Monitor()->Record(), parent);
    ShowDialog(parent, &window, true);
  });
}

} // namespace kelt::flow
