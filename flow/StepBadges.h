// The state badges on the flow chart's step buttons and the step reasons
// of the Status dialog, fed by the flow monitor.
#pragma once

#include "core/RunObserver.h"

#include <QColor>
#include <QLabel>

#include <array>

class QGridLayout;
class QMenu;
class QToolButton;
class QWidget;

namespace kelt::flow {

// A small label in a top corner of a step button, beside its picture and
// above its caption, showing the step's state; the button's tooltip gives
// the reason.
class StepBadge final : public QLabel {
  Q_OBJECT
public:
  StepBadge(ChartStep step, QToolButton* button);
  // Takes the monitor's state and places itself again.
  void Update();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Painted by hand: a style sheet per badge would re-polish the chart on
  // every change of state.
  void paintEvent(QPaintEvent* event) override;

private:
  void Place();
  ChartStep m_step;
  QToolButton* m_button;
  QColor m_colour;
  QString m_caption; // the button's own description, what it is for
  QFont m_font;      // the size a badge has where it has the room
};

// Puts a badge on each step's button (in ChartStep order) and keeps them
// current while the monitor is installed.
void AttachStepBadges(const std::array<QToolButton*, kChartStepCount>& buttons);

// Adds one row per step ("Implementation:" and its reason) to the grid from
// `row` on; returns the next free row.
int AddStepReasonRows(QGridLayout* grid, int row);

// Adds "&History..." to a menu; it opens the History window over `parent`.
void AddHistoryMenuItem(QMenu* menu, QWidget* parent);

} // namespace kelt::flow
