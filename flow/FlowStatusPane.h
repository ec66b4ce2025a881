// The Flow Status pane: one row per step of the chart with its state in
// words and an icon, the reason, the last run with its counts, links to its
// log and report, Run (the chart button's own action) and, while it runs,
// Stop; a done row's context menu asks "What made this?". A window of its own
// docked beside the main window, so the chart keeps its sizes and places in
// both layouts, and of no parent, so that Stop stays within reach while a
// step's modal dialog is open.
#pragma once

#include "FlowPaneRows.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>

class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace kelt::flow {

class FlowStatusPane final : public QWidget {
  Q_OBJECT
public:
  // The chart's step buttons, in ChartStep order: Run clicks them.
  explicit FlowStatusPane(
      const std::array<QToolButton*, kChartStepCount>& buttons);

  // Reads the monitor, the record and the tool output again.
  void Update();
  // Docks the pane at the main window's side: beside it where the screen
  // has room, following it when it moves. Dock places it now; with
  // `makeRoom`, where neither side has room, the main window moves over
  // so that both fit side by side.
  void DockTo(QWidget* mainWindow);
  void Dock(bool makeRoom);
  // The rows as last shown (for tests and assistive technology).
  const PaneRow& Row(ChartStep step) const;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  struct RowWidgets {
    QFrame* frame = nullptr;
    QLabel* icon = nullptr;
    QLabel* state = nullptr;
    QLabel* reason = nullptr;
    QLabel* lastRun = nullptr;
    QLabel* counts = nullptr;
    QPushButton* log = nullptr;
    QPushButton* report = nullptr;
    QPushButton* run = nullptr;
    QPushButton* stop = nullptr;
    QAction* whatMade = nullptr; // the row's context menu, on a done row
  };
  void Open(const std::string& path);
  // The pane's size for rows of the size.
  QSize RowsSize(QSize rows) const;

  std::array<QToolButton*, kChartStepCount> m_buttons;
  std::array<RowWidgets, kChartStepCount> m_widgets;
  std::array<PaneRow, kChartStepCount> m_rows;
  QTimer m_soon;   // coalesces the tool output's changes
  QTimer m_follow; // coalesces the main window's moves
  QPointer<QWidget> m_main;
  QWidget* m_rowArea = nullptr;
  QScrollArea* m_scroll = nullptr;
  std::array<bool, kChartStepCount> m_applicable{true, true, true, true, true};
};

// Whether the user last showed the pane (per user; off on a first start).
bool FlowStatusPaneWanted();
void SetFlowStatusPaneWanted(bool shown);

// Adds "Flow Status &Pane" (checked while the pane shows) to the menu and
// makes the pane for the chart's step buttons, docked to the main window;
// ShowFlowStatusPane shows it when the item is checked (it is when the user
// last showed the pane). Checking and unchecking the item is remembered.
void AddFlowStatusPaneMenuItem(
    QMenu* menu, QWidget* mainWindow,
    const std::array<QToolButton*, kChartStepCount>& buttons);
void ShowFlowStatusPane();
// The program's pane while it exists, else nullptr.
FlowStatusPane* FlowStatusPaneWidget();

} // namespace kelt::flow
