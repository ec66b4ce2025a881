// The flow dashboard end to end on a real X server: the real launcher, the
// real simulation dialog, the stand-in netlister writing 30 warnings and
// Notepad showing its log. While Notepad shows the log, Tool Output still
// shows the netlister's output, counts and new warnings, and Stop does not
// reach Notepad; the record files the Notepad run under no step; the
// message line ends the step with what it did; the main window's Flow
// Status pane is read through the accessibility tree; Bring Up to Date
// runs its steps as flow runs of the dashboard; and a done row asks what
// made its products.
#include "core/FlowHooks.h"
#include "core/Launcher.h"
#include "core/ToolWatch.h"
#include "flow/FlowMonitor.h"
#include "flow/FlowStatusPane.h"
#include "flow/HIST01F.h"
#include "flow/RunningStrip.h"
#include "flow/StepEndHook.h"
#include "flow/TOUT01F.h"
#include "flow/ToolOutput.h"
#include "flow/WhatMadeThisHook.h"
#include "platform/ProcessLauncher.h"
#include "project/ProjectStatus.h"
#include "provenance/InstallProvenance.h"
#include "provenance/WhatMadeThisDialog.h"
#include "shell/FMMAIN.h"
#include "simulate/InstallSimulation.h"
#include "simulate/SimulationOptions.h"
#include "tests/support/ClickWhenShown.h"
#include "tests/support/InProcessE2E.h"
#include "tests/support/StandinJournal.h"
#include "tests/support/XvfbServer.h"
#include "update/UpdateAction.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileSystemWatcher>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>

namespace kelt {
namespace {

using test::RunsOf;
using test::StandinRun;

// What Tool Output showed at one moment.
struct Shown {
  bool taken = false;
  std::string tool;
  std::string counts;
  std::string newWarnings;
  int listed = 0;
  bool stoppable = false;
};

Shown Read(QWidget& window) {
  Shown shown;
  shown.taken = true;
  shown.tool = window.findChild<QLabel*>("lblTool")->text().toStdString();
  shown.counts = window.findChild<QLabel*>("lblCounts")->text().toStdString();
  shown.newWarnings =
      window.findChild<QLabel*>("lblNewWarnings")->text().toStdString();
  shown.listed = window.findChild<QListWidget*>("lstNewWarnings")->count();
  shown.stoppable = ToolStoppable();
  return shown;
}

QWidget* ToolOutputWindow() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "TOUT01F")
      return window;
  return nullptr;
}

QAccessibleInterface* FindAccessible(QAccessibleInterface* root,
                                     const QString& name) {
  if (root == nullptr)
    return nullptr;
  if (root->text(QAccessible::Name) == name)
    return root;
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* found = FindAccessible(root->child(i), name))
      return found;
  return nullptr;
}

class FlowDashboardE2E : public test::InProcessE2E {
protected:
  void SetUp() override {
    InProcessE2E::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    project = EnterDirectory("project");
    dir.Write("project/KELT.INI", "[settings]\r\ndesign_type=SCHEMATIC\r\n"
                                  "design_name=cpu.1\r\ndesign_part=\r\n"
                                  "family_type=QF1520\r\n");
    dir.Write("project/SCH/cpu.1", "schematic");
    ProjectStatus(STATUS_PROJECT, project);
    ProjectStatus(STATUS_DESIGN_NAME, "cpu.1");
    ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
    ProjectStatus(STATUS_FAMILY, "QF1520");
    InitSimulationOptions();
    InstallSimulation();
    flow::InstallFlow();
    flow::InstallToolOutput();
    // The user's settings of the test's own, where the pane was shown.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir / "settings"));
    flow::SetFlowStatusPaneWanted(true);
  }
  void TearDown() override {
    if (!launcher)
      return;
    delete ToolOutputWindow();
    flow::RemoveToolOutput();
    flow::RemoveFlow();
    InProcessE2E::TearDown();
  }

  std::string project;
};

TEST_F(FlowDashboardE2E, NetlistersWarningsStayShownAfterNotepadOpensItsLog) {
  standins->Set("snl", "OUTPUT_LINES", "300"); // one in ten a warning
  standins->Set("notepad", "CLOSE_AFTER_SECONDS", "2");
  standins->Set("simora", "CLOSE_AFTER_SECONDS", "20");
  flow::ShowToolOutputWindow();
  QWidget* window = ToolOutputWindow();
  ASSERT_NE(window, nullptr);

  // While Notepad shows the log (the step waits for it), Tool Output is
  // read as the designer sees it.
  Shown duringNotepad;
  std::ofstream(standins->JournalPath(), std::ios::app).close();
  QFileSystemWatcher journal({QString::fromStdString(standins->JournalPath())});
  QObject::connect(&journal, &QFileSystemWatcher::fileChanged, [&] {
    if (!duringNotepad.taken && test::ToolReady("notepad")(standins->Runs()))
      duringNotepad = Read(*window);
  });

  test::ClickWhenShown ok("FSIM01F", "cmdOK");
  RunFlowHook(FlowAction::FunctionalSimulation);
  ASSERT_TRUE(standins->WaitFor(test::ToolReady("simora")));

  ASSERT_TRUE(duringNotepad.taken) << "Notepad was not seen";
  const Shown after = Read(*window);
  for (const Shown& shown : {duringNotepad, after}) {
    EXPECT_EQ(shown.tool.rfind("snl cpu.1 > snl.log: started", 0), 0u)
        << shown.tool;
    EXPECT_NE(shown.counts.find("30 warning lines"), std::string::npos)
        << shown.counts;
    EXPECT_EQ(shown.newWarnings, "New warnings since the last good run: 30");
    EXPECT_EQ(shown.listed, 30);
  }
  EXPECT_FALSE(duringNotepad.stoppable) << "Stop would end Notepad";

  // The record: Notepad is no run of the step.
  flow::RunRecord& record = flow::Monitor()->Record();
  for (const flow::RunRow& run :
       record.Runs(ChartStep::FunctionalSimulation, "", 10))
    EXPECT_EQ(run.command.rfind("notepad", 0), std::string::npos)
        << run.command;
  const std::vector<flow::RunRow> other = record.Runs(ChartStep::None, "", 10);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].command, "notepad snl.log");
  EXPECT_EQ(user.MessageLine().rfind("Functional simulation done: snl.log", 0),
            0u)
      << user.MessageLine();
  standins->KillRunning();
}

// A long netlister started from the Functional Simulation dialog: the
// dialog's running window names it, and its Stop ends it; nothing more of
// the step starts and the message line says it was stopped.
TEST_F(FlowDashboardE2E, StopInTheSimulationDialogsRunningWindowEndsTheTool) {
  standins->Set("snl", "CLOSE_AFTER_SECONDS", "30");
  flow::AttachRunningStrips();
  std::string running;
  bool pressed = false;
  std::ofstream(standins->JournalPath(), std::ios::app).close();
  QFileSystemWatcher journal({QString::fromStdString(standins->JournalPath())});
  QObject::connect(&journal, &QFileSystemWatcher::fileChanged, [&] {
    if (pressed || RunsOf(standins->Runs(), "snl").empty())
      return;
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() != "RunningStrip" || !window->isVisible())
        continue;
      pressed = true;
      running = window->findChild<QLabel*>("lblRunning")->text().toStdString();
      auto* stop = window->findChild<QPushButton*>("cmdStop");
      QTimer::singleShot(0, stop, [stop] { stop->click(); });
    }
  });
  // Should the window not come, the netlister ends by itself: no hang.
  test::ClickWhenShown ok("FSIM01F", "cmdOK");
  RunFlowHook(FlowAction::FunctionalSimulation);

  ASSERT_TRUE(pressed) << "no running window while snl ran";
  EXPECT_EQ(running, "Running: snl cpu.1 > snl.log");
  const std::vector<StandinRun> runs = standins->Runs();
  ASSERT_EQ(RunsOf(runs, "snl").size(), 1u);
  EXPECT_FALSE(test::ProcessRuns(RunsOf(runs, "snl")[0].pid));
  EXPECT_TRUE(RunsOf(runs, "notepad").empty());
  EXPECT_TRUE(RunsOf(runs, "simora").empty());
  EXPECT_EQ(user.MessageLine(), "Stopped: snl cpu.1 > snl.log");
}

TEST_F(FlowDashboardE2E, PaneRowsAndReasonsAreReadThroughTheAccessibilityTree) {
  FMMAIN main;
  main.ShowAtLoad();
  flow::Monitor()->Refresh();
  flow::FlowStatusPane* pane = flow::FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  ASSERT_TRUE(pane->isVisible());
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(pane);
  ASSERT_NE(root, nullptr);
  for (int i = 0; i < kChartStepCount; ++i) {
    const auto step = static_cast<ChartStep>(i);
    const flow::PaneRow& row = pane->Row(step);
    QAccessibleInterface* found =
        FindAccessible(root, QString::fromStdString(row.accessibleName));
    ASSERT_NE(found, nullptr) << row.accessibleName;
    EXPECT_EQ(found->text(QAccessible::Description).toStdString(),
              row.accessibleDescription);
    EXPECT_NE(FindAccessible(root, QString::fromStdString(row.reason)), nullptr)
        << row.reason;
  }
  EXPECT_EQ(pane->Row(ChartStep::FunctionalSimulation).accessibleName,
            "Functional Simulation: Not run");
  EXPECT_EQ(pane->Row(ChartStep::FunctionalSimulation).reason,
            "not run: no snl.log");
}

// Bring Up to Date runs in the window's process: while the netlister runs,
// the Functional Simulation row says Running and offers Stop, the message
// line and Tool Output's title name the step, never KELT's own command; the
// row's Stop ends the netlister and nothing after it runs.
TEST_F(FlowDashboardE2E, BringUpToDateRunsItsStepsAsFlowRunsOfThePane) {
  standins->Set("snl", "CLOSE_AFTER_SECONDS", "30");
  FMMAIN main;
  main.ShowAtLoad();
  flow::FlowStatusPane* pane = flow::FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  flow::ShowToolOutputWindow();
  QWidget* output = ToolOutputWindow();
  ASSERT_NE(output, nullptr);
  std::vector<std::string> planned;
  flow::SetUpdatePlanDialog([&](const std::vector<flow::PlannedStep>& plan) {
    for (const flow::PlannedStep& step : plan)
      planned.push_back(std::string(step.node->name) + " " +
                        flow::PlanAction(step));
    return true;
  });

  struct During {
    bool taken = false;
    flow::PaneRow row;
    bool stopShown = false;
    bool stopEnabled = false;
    std::string message;
    std::string outputTitle;
  } during;
  std::ofstream(standins->JournalPath(), std::ios::app).close();
  QFileSystemWatcher journal({QString::fromStdString(standins->JournalPath())});
  QObject::connect(&journal, &QFileSystemWatcher::fileChanged, [&] {
    if (during.taken || RunsOf(standins->Runs(), "snl").empty())
      return;
    during.taken = true;
    pane->Update();
    during.row = pane->Row(ChartStep::FunctionalSimulation);
    auto* stop = pane->findChild<QPushButton*>("cmdStopFunctionalSimulation");
    during.stopShown = stop->isVisible();
    during.stopEnabled = stop->isEnabled();
    during.message = user.MessageLine();
    during.outputTitle = output->windowTitle().toStdString();
    QTimer::singleShot(0, stop, [stop] { stop->click(); });
  });
  flow::BringUpToDate();

  EXPECT_NE(std::find(planned.begin(), planned.end(), "funcsim run"),
            planned.end());
  ASSERT_TRUE(during.taken) << "the netlister did not run";
  EXPECT_EQ(during.row.state, flow::PaneState::Running) << during.row.stateText;
  EXPECT_TRUE(during.stopShown);
  EXPECT_TRUE(during.stopEnabled);
  EXPECT_EQ(during.message, "Functional Simulation: snl cpu.1 > snl.log");
  EXPECT_EQ(during.outputTitle, "Tool Output - Functional Simulation");
  const std::vector<StandinRun> runs = standins->Runs();
  ASSERT_EQ(RunsOf(runs, "snl").size(), 1u);
  EXPECT_FALSE(test::ProcessRuns(RunsOf(runs, "snl")[0].pid));
  EXPECT_TRUE(RunsOf(runs, "qbuild").empty()) << "a step ran after the Stop";
  EXPECT_TRUE(RunsOf(runs, "simora").empty());
  EXPECT_EQ(user.MessageLine().rfind("Stopped: snl cpu.1 > snl.log; Bring Up "
                                     "to Date: 1 step run, 0 up to date, 1 "
                                     "failed",
                                     0),
            0u)
      << user.MessageLine();
  EXPECT_EQ(user.MessageLine().find("--update"), std::string::npos);
  pane->Update();
  EXPECT_NE(pane->Row(ChartStep::FunctionalSimulation).state,
            flow::PaneState::Running);
  flow::SetUpdatePlanDialog({});
}

// The netlister's run from the dialog leaves its statement; "What made
// this?" on the done row shows its chain and its check, and names the
// sheet changed since.
TEST_F(FlowDashboardE2E, WhatMadeThisShowsTheChainAndTheCheckOfADoneStep) {
  provenance::InstallProvenance();
  provenance::InstallWhatMadeThisWindow();
  struct Uninstall {
    ~Uninstall() {
      flow::SetWhatMadeThisHook({});
      flow::SetStepEndHook({});
    }
  } uninstall;
  // The netlister's warnings open its log in Notepad, which the step waits
  // for.
  standins->Set("notepad", "CLOSE_AFTER_SECONDS", "1");
  // A project of the suite's (its SKETCHER.INI) keeps a run record, whose
  // facts the statement is made of.
  dir.Write("project/SKETCHER.INI", "[Sketcher]\r\n");
  standins->Set("simora", "CLOSE_AFTER_SECONDS", "20");
  // The viewer is left for the designer: it goes with the test.
  struct EndViewer {
    test::StandinEnvironment& standins;
    ~EndViewer() { standins.KillRunning(); }
  } endViewer{*standins};
  FMMAIN main;
  main.ShowAtLoad();
  test::ClickWhenShown ok("FSIM01F", "cmdOK");
  RunFlowHook(FlowAction::FunctionalSimulation);
  ASSERT_TRUE(standins->WaitFor(test::ToolReady("simora")));
  ASSERT_TRUE(std::filesystem::exists(project + "/snl.log.intoto.jsonl"));

  flow::FlowStatusPane* pane = flow::FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  auto ask = [pane]() -> QWidget* {
    flow::Monitor()->Refresh();
    pane->Update();
    auto* action = pane->findChild<QAction*>("mnuWhatMadeFunctionalSimulation");
    if (action == nullptr || !action->isEnabled())
      return nullptr;
    action->trigger();
    for (QWidget* window : QApplication::topLevelWidgets())
      if (window->objectName() == "WhatMadeThisDialog" && window->isVisible())
        return window;
    return nullptr;
  };
  QWidget* dialog = ask();
  ASSERT_NE(dialog, nullptr)
      << pane->Row(ChartStep::FunctionalSimulation).stateText;
  EXPECT_EQ(dialog->windowTitle(), "What made snl.log?");
  auto* chain = dialog->findChild<QPlainTextEdit*>("txtChain0");
  auto* check = dialog->findChild<QLabel*>("lblCheck0");
  ASSERT_NE(chain, nullptr);
  ASSERT_NE(check, nullptr);
  const std::string text = chain->toPlainText().toStdString();
  EXPECT_NE(text.find("snl.log was made by the funcsim step of cpu.1"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("SCH/cpu.1"), std::string::npos) << text;
  EXPECT_EQ(check->text().toStdString().rfind("Check: snl.log matches its "
                                              "statement",
                                              0),
            0u)
      << check->text().toStdString();
  dialog->close(); // deletes itself

  // A changed sheet makes the step out of date, so the pane offers no
  // entry; History's good run of it still asks, and the check names it.
  std::ofstream(project + "/SCH/cpu.1", std::ios::app) << "x";
  flow::Monitor()->Refresh();
  pane->Update();
  EXPECT_FALSE(pane->findChild<QAction*>("mnuWhatMadeFunctionalSimulation")
                   ->isEnabled());
  flow::HIST01F history(flow::Monitor()->Record());
  auto* table = history.findChild<QTableWidget*>("grdRuns");
  auto* whatMade = history.findChild<QPushButton*>("cmdWhatMade");
  ASSERT_NE(table, nullptr);
  ASSERT_NE(whatMade, nullptr);
  int netlister = -1;
  for (int r = 0; r < table->rowCount(); ++r)
    if (table->item(r, 3)->text().startsWith("snl "))
      netlister = r;
  ASSERT_GE(netlister, 0);
  table->selectRow(netlister);
  ASSERT_TRUE(whatMade->isEnabled());
  whatMade->click();
  dialog = nullptr;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->objectName() == "WhatMadeThisDialog" && window->isVisible())
      dialog = window;
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QLabel*>("lblNote"), nullptr)
      << "the statement is the chosen run's";
  check = dialog->findChild<QLabel*>("lblCheck0");
  ASSERT_NE(check, nullptr);
  EXPECT_EQ(check->text().toStdString().rfind(
                "Check failed: SCH/cpu.1 changed since snl.log was made", 0),
            0u)
      << check->text().toStdString();
  delete dialog;
}

} // namespace
} // namespace kelt
