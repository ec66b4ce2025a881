// The main window: the flow chart of buttons and arrows, the message line
// and the File, System, Tools and Help menus. The rules live in
// FMMAINLogic and MainWindowLayout; this class holds the widgets.
#pragma once

#include "FMMAINLogic.h"
#include "MainWindowLayout.h"
#include "core/RunObserver.h"

#include <QFrame>
#include <QMainWindow>

#include <array>

class QAction;
class QLabel;
class QToolButton;

namespace kelt {

class ElidedLabel;

// picMain: the flow chart's background, on which the arrows are painted.
class FlowChartPanel : public QFrame {
  Q_OBJECT
public:
  explicit FlowChartPanel(QWidget* parent = nullptr);
  // The arrows in pixels of the panel's inner area.
  void SetArrows(std::vector<Polygon> arrows);
  const std::vector<Polygon>& Arrows() const { return m_arrows; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  std::vector<Polygon> m_arrows;
};

class FMMAIN : public QMainWindow {
  Q_OBJECT
public:
  explicit FMMAIN(QWidget* parent = nullptr);
  ~FMMAIN() override;

  // Shows the window as at load: Large, centred, laid out again, Download
  // disabled for QF1700.
  void ShowAtLoad();
  // Mode LAYOUT_LARGE or LAYOUT_NARROW; refused unless the window is normal.
  void SetWindowMode(int mode);
  void LayoutMainWindow();
  const MainWindowLayout& CurrentLayout() const { return m_layout; }
  // The design sizes the layout works from, in this screen's twips.
  MainWindowDesign Design() const;

  // Closes as the close box does; true when the user chose to leave.
  bool RequestClose();
  // Sets the flow buttons for a design type's states.
  void ApplyFlowButtons(const FlowButtonStates& states);

  QToolButton* FlowButtonWidget(FlowButton button) const;
  QLabel* CaptionLabel(FlowButton button) const;
  // The buttons of the five flow steps, in ChartStep order.
  std::array<QToolButton*, kChartStepCount> StepButtons() const;

protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

private:
  void BuildMenus();
  void BuildFlowChart();
  void PlaceMessageArea();
  void ExitAtOnce();
  void ShowStatus();
  void ShowSettings();
  void ShowAbout();

  FlowChartPanel* m_picMain = nullptr;
  QFrame* m_picMsg = nullptr;
  ElidedLabel* m_lblMsg = nullptr;
  std::array<QToolButton*, kFlowButtonCount> m_buttons{};
  std::array<QLabel*, kFlowButtonCount> m_labels{};
  QAction* m_large = nullptr;
  QAction* m_narrow = nullptr;
  MainWindowLayout m_layout;
  bool m_exitAtOnce = false;
  bool m_leaving = false;
};

// The program's main window while one exists (dialogs use it as parent).
FMMAIN* MainWindowWidget();

} // namespace kelt
