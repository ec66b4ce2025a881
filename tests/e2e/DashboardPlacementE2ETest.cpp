// The main window and the Flow Status pane on a real X server, bare and
// under a window manager, at the screen sizes and scales CTest runs them
// with (KELT_E2E_SCREEN, QT_SCALE_FACTOR): the pane is off on a first start
// and remembered once shown; shown, it docks beside the main window and
// follows it; Tool Output, History and Help open clear of both where the
// screen has room; and no state word of the pane is cut.
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "flow/FlowMonitor.h"
#include "flow/FlowStatusPane.h"
#include "flow/HIST01F.h"
#include "flow/TOUT01F.h"
#include "flow/ToolOutput.h"
#include "project/ProjectStatus.h"
#include "shell/FMMAIN.h"
#include "tests/support/InProcessE2E.h"
#include "ui/ElidedLabel.h"
#include "ui/HelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace kelt {
namespace {

std::string Text(const QRect& r) {
  std::ostringstream out;
  out << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  return out.str();
}

QWidget* TopLevel(const char* name) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == QLatin1String(name) && window->isVisible())
      return window;
  return nullptr;
}

// Waits until the window is on the screen and, under a window manager,
// framed where it was asked to be.
void Settle(QWidget* window) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
  QRect last;
  // Frames and moves arrive as the window manager's events; they stop.
  for (int still = 0; still < 5;) {
    QTest::qWait(20);
    const QRect now = window->frameGeometry();
    still = now == last ? still + 1 : 0;
    last = now;
  }
}

class DashboardPlacement : public test::InProcessE2E {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir / "settings"));
    QSettings().clear();
    project = EnterDirectory("project");
    dir.Write("project/KELT.INI", "[settings]\r\ndesign_type=SCHEMATIC\r\n"
                                  "design_name=cpu.1\r\n"
                                  "family_type=QF1520\r\n");
    dir.Write("project/SCH/cpu.1", "schematic");
    ProjectStatus(STATUS_PROJECT, project);
    ProjectStatus(STATUS_DESIGN_NAME, "cpu.1");
    ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
    ProjectStatus(STATUS_FAMILY, "QF1520");
    flow::InstallFlow();
    flow::InstallToolOutput();
    InstallHelpWindow();
    SetHelpFilePath(KELT_HELP_FILE);
  }
  void TearDown() override {
    if (!launcher)
      return;
    CloseHelpWindow();
    SetHelpViewer(nullptr);
    SetHelpFilePath("");
    delete TopLevel("TOUT01F");
    main.reset();
    flow::RemoveToolOutput();
    flow::RemoveFlow();
    QSettings().clear();
    InProcessE2E::TearDown();
  }

  FMMAIN& StartMain() {
    main = std::make_unique<FMMAIN>();
    main->ShowAtLoad();
    Settle(main.get());
    return *main;
  }
  QAction* PaneItem() const {
    return main->findChild<QAction*>("mnuSysFlowStatus");
  }
  // The screen's room for windows.
  QRect Area() const { return main->screen()->availableGeometry(); }

  std::string project;
  std::unique_ptr<FMMAIN> main;
};

TEST_F(DashboardPlacement, FirstStartShowsTheMainWindowAloneAndThePaneIsKept) {
  StartMain();
  ASSERT_NE(PaneItem(), nullptr);
  EXPECT_FALSE(PaneItem()->isChecked());
  EXPECT_EQ(TopLevel("FlowStatusPane"), nullptr) << "a first start";

  PaneItem()->trigger();
  ASSERT_NE(TopLevel("FlowStatusPane"), nullptr);
  main.reset();
  StartMain();
  EXPECT_TRUE(PaneItem()->isChecked()) << "shown when last left";
  EXPECT_NE(TopLevel("FlowStatusPane"), nullptr);

  PaneItem()->trigger();
  main.reset();
  StartMain();
  EXPECT_FALSE(PaneItem()->isChecked()) << "hidden when last left";
  EXPECT_EQ(TopLevel("FlowStatusPane"), nullptr);
}

TEST_F(DashboardPlacement, WithThePaneShownNoWindowCoversAnother) {
  StartMain();
  PaneItem()->trigger();
  QWidget* pane = TopLevel("FlowStatusPane");
  ASSERT_NE(pane, nullptr);
  Settle(pane);
  // Making room for the pane may have moved the main window.
  Settle(main.get());
  const QRect area = Area();
  const QRect mainFrame = main->frameGeometry();
  const QRect paneFrame = pane->frameGeometry();
  // Where the main window and the pane fit the screen side by side, the
  // pane never covers the chart.
  const bool room = mainFrame.height() <= area.height() &&
                    mainFrame.width() + pane->minimumSizeHint().width() +
                            (paneFrame.width() - pane->width()) + 16 <=
                        area.width();
  if (room) {
    EXPECT_FALSE(paneFrame.intersects(mainFrame))
        << "main " << Text(mainFrame) << ", pane " << Text(paneFrame) << " on "
        << Text(area);
    EXPECT_TRUE(area.contains(paneFrame))
        << Text(paneFrame) << " on " << Text(area);
  }

  // No state word cut, whatever the screen.
  for (const char* step : {"DesignEntry", "FunctionalSimulation",
                           "Implementation", "TimingSimulation", "Download"}) {
    for (const char* part : {"lblState", "lblLastRun", "lblCounts"}) {
      auto* label = pane->findChild<ElidedLabel*>(QString(part) + step);
      ASSERT_NE(label, nullptr) << part << step;
      EXPECT_EQ(label->ShownText(), label->text()) << part << step;
    }
  }

  // It follows the main window, where both fit side by side and the pane
  // stays on the screen when it follows (at the screen's edge it stays
  // there). Sideways: a scaled screen leaves no room above or below.
  const QPoint offset = paneFrame.topLeft() - mainFrame.topLeft();
  const QPoint step(mainFrame.left() - area.left() >= 8 ? -8 : 8, 0);
  if (room && area.contains(paneFrame.translated(step))) {
    main->move(mainFrame.topLeft() + step);
    Settle(main.get());
    Settle(pane);
    EXPECT_EQ(pane->frameGeometry().topLeft() - main->frameGeometry().topLeft(),
              offset)
        << "the pane stays docked: main " << Text(mainFrame) << " then "
        << Text(main->frameGeometry()) << ", pane " << Text(paneFrame)
        << " then " << Text(pane->frameGeometry());
  }

  flow::ShowToolOutputWindow();
  QWidget* output = TopLevel("TOUT01F");
  ASSERT_NE(output, nullptr);
  Settle(output);
  ShowHelpTopic(HELP_FLOW_STATUS);
  QWidget* help = TopLevel("HelpWindow");
  ASSERT_NE(help, nullptr);
  Settle(help);
  flow::HIST01F history(flow::Monitor()->Record(), main.get());
  history.show();
  Settle(&history);

  // Where the screen has room beside the two, the others open there.
  const QRect docked = main->frameGeometry().united(pane->frameGeometry());
  for (QWidget* window : {output, help, static_cast<QWidget*>(&history)}) {
    const QRect frame = window->frameGeometry();
    // Room for at least half of it, and its least size.
    const QSize least = (window->minimumSizeHint() +
                         (frame.size() - window->size()) + QSize(8, 8))
                            .expandedTo(frame.size() / 2);
    const bool beside = area.right() - docked.right() >= least.width() ||
                        docked.left() - area.left() >= least.width() ||
                        area.bottom() - docked.bottom() >= least.height() ||
                        docked.top() - area.top() >= least.height();
    if (!room || !beside)
      continue;
    const std::string name = window->objectName().toStdString();
    EXPECT_FALSE(frame.intersects(main->frameGeometry()))
        << name << " " << Text(frame) << " covers the main window "
        << Text(main->frameGeometry());
    EXPECT_FALSE(frame.intersects(pane->frameGeometry()))
        << name << " " << Text(frame) << " covers the pane "
        << Text(pane->frameGeometry());
  }
}

} // namespace
} // namespace kelt
