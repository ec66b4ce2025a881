// The badges on the main window's step buttons, the Status dialog's
// reasons and the History window, through real widgets (offscreen).
#include "FlowFixture.h"

#include "core/ToolWatch.h"
#include "flow/FlowStatusPane.h"
#include "flow/HIST01F.h"
#include "flow/PaneStateIcon.h"
#include "flow/WhatMadeThisHook.h"
#include "project/ProjectStatus.h"
#include "shell/FMMAIN.h"
#include "shell/STAT01F.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableWidget>
#include <QToolButton>
#include <QToolTip>

#include <set>

namespace kelt::flow::test {
namespace {

using C = ChartStep;

// Every test here starts from the same project: SetUp resets the shared status values, writes the
// files, installs the flow and refreshes its monitor, and only then does a test build its window.
// File stamps and run times are taken from the present clock, unlike the fixed base of
// FlowProject, so the tests compare reasons by their opening words or against the monitor's own
// text.
class FlowForms : public ::testing::Test {
protected:
  void SetUp() override {
    SetUserPort(&user);
    // The status values are reached through a free function and outlive a fixture, so each key in
    // the range is reset before this project's values go in.
    for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
      ProjectStatus(key, STATUS_RESET);
    // A project: its directory holds SKETCHER.INI.
    dir.Write("SKETCHER.INI", "[Sketcher]\r\n");
    ProjectStatus(STATUS_PROJECT, dir.Path());
    ProjectStatus(STATUS_DESIGN_NAME, "top.1");
    ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
    ProjectStatus(STATUS_FAMILY, "QF1200");
    // Implementation out of date: the design is newer than its bitstream.
    Stamp(dir.Write("top.bit", "bits"), 60);
    // Ten minutes old against the bitstream's sixty: the design is 50 minutes the newer, which
    // many of the tests below rely on.
    Stamp(dir.Write("SCH/top.1", "design"), 10);
    // The flow is installed once the files and status values are in place, so the refresh after it
    // already derives the steps from them.
    InstallFlow();
    Monitor()->Refresh();
    // The user's settings of the test's own, where the pane was shown.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(dir / "settings"));
    // Set after the settings path has moved into the temporary directory, and before a test builds
    // FMMAIN: the tests expect the pane to be visible as soon as ShowAtLoad returns.
    SetFlowStatusPaneWanted(true);
  }
  void TearDown() override {
    // The flow goes first, while the user port is still set. The port is then cleared because it
    // points at a member that dies with the fixture.
    RemoveFlow();
    SetUserPort(nullptr);
  }
  // Sets a file's age in minutes. It reads the file clock itself, the clock last_write_time takes,
  // so no conversion from the system clock is needed.
  static void Stamp(const std::string& path, int minutesAgo) {
    std::filesystem::last_write_time(path,
                                     std::chrono::file_clock::now() -
                                         std::chrono::minutes(minutesAgo));
  }

  // Declared first and so destroyed last: the directory is still there while the launcher and the
  // user port are torn down.
  kelt::test::TempDir dir;
  kelt::test::RecordingUserPort user;
  // Handed to nothing: it takes effect by being alive, and tests read from its starts what a click
  // would have opened.
  kelt::test::JournalingLauncher launcher;
};

// Object names of the chart's buttons. A badge is found by its button's name with "Badge" added,
// so renaming either widget means changing both.
const char* const kStepButtons[] = {"cmdScriba", "cmdFunSim", "cmdCorvat",
                                    "cmdTimSim", "cmdDownLoad"};

// Each badge sits inside its button, clear of the picture band's middle
// and of the caption under it.
void ExpectBadgesClear(FMMAIN& window, const char* layout) {
  // A failed ASSERT in this helper leaves only the helper, not the test that called it; the name
  // and layout in each message tell which call failed.
  for (const char* name : kStepButtons) {
    auto* button = window.findChild<QToolButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    auto* badge = button->findChild<QLabel*>(QString(name) + "Badge");
    ASSERT_NE(badge, nullptr) << name;
    // isVisible is true only when the window itself is shown, so a caller must have called
    // ShowAtLoad first.
    EXPECT_TRUE(badge->isVisible()) << name << " " << layout;
    const QRect b = badge->geometry();
    EXPECT_TRUE(button->rect().contains(b)) << name << " " << layout;
    EXPECT_GT(b.width(), 0) << name << " " << layout;
    const QSize icon = button->iconSize();
    // The picture is taken as centred at the top, with 4 pixels added below it. A 32 by 32 icon in
    // a button 80 wide gives x from 24 to 55 and y from 0 to 35.
    const QRect picture((button->width() - icon.width()) / 2, 0, icon.width(),
                        icon.height() + 4);
    const int textWidth =
        button->fontMetrics().horizontalAdvance(button->text());
    // The caption's band runs from the picture's last row to the button's lower edge, as wide as
    // the text. With the picture ending at row 35 in a button 60 high it covers rows 35 to 59, so
    // a badge fits only beside picture and text.
    const QRect caption((button->width() - textWidth) / 2, picture.bottom(),
                        textWidth, button->height() - picture.bottom());
    EXPECT_FALSE(b.intersects(picture)) << name << " " << layout;
    EXPECT_FALSE(b.intersects(caption)) << name << " " << layout;
  }
}

// Implementation is out of date through the stamps of SetUp, and Design Entry is done. The times
// inside the tooltip change from run to run, so only the words around them are compared.
TEST_F(FlowForms, BadgesShowStatesClearOfPictureAndCaptionInBothLayouts) {
  FMMAIN window;
  window.ShowAtLoad();
  ExpectBadgesClear(window, "large");
  auto* corvat = window.findChild<QToolButton*>("cmdCorvat");
  auto* badge = corvat->findChild<QLabel*>("cmdCorvatBadge");
  EXPECT_EQ(badge->accessibleName().toStdString(), "out of date");
  const std::string tip = corvat->toolTip().toStdString();
  EXPECT_EQ(tip.rfind("out of date: top.1 changed ", 0), 0u) << tip;
  EXPECT_NE(tip.find(", after top.bit was made "), std::string::npos) << tip;
  EXPECT_EQ(window.findChild<QLabel*>("cmdScribaBadge")
                ->accessibleName()
                .toStdString(),
            "done");
  // The same window changes layout and no events are processed before the check, so the badges
  // must be in their new places when SetWindowMode returns.
  window.SetWindowMode(LAYOUT_NARROW);
  ExpectBadgesClear(window, "narrow");
}

// The expected time comes from an earlier good run of the same step and design, which therefore
// has to be on record before the new run starts.
TEST_F(FlowForms, ARunningStepShowsElapsedAndExpectedClearOfThePicture) {
  RunRow earlier;
  earlier.design = "top.1";
  earlier.step = C::Implementation;
  earlier.command = "qbuild";
  earlier.session = 1;
  earlier.started = RunClock::now() - std::chrono::hours(2);
  earlier.ended = earlier.started + std::chrono::seconds(65);
  earlier.waited = earlier.exited = true;
  ASSERT_TRUE(Monitor()->Record().Add(earlier));
  FMMAIN window;
  window.ShowAtLoad();
  // Declared before the run, so the step's scope outlives it: locals are destroyed in reverse
  // order.
  const RunStepScope step(C::Implementation);
  ObservedRun run{Command("qbuild")};
  auto* badge = window.findChild<QLabel*>("cmdCorvatBadge");
  EXPECT_EQ(badge->accessibleName().toStdString(), "running");
  // The earlier run took 65 seconds, hence ~1:05 on the second line; the elapsed part is read
  // within the run's first second.
  EXPECT_EQ(badge->text().toStdString(), "0:00\n~1:05");
  ExpectBadgesClear(window, "large, running");
  (void)run.End(ToolResult::ExitedWith(0));
  // The run ended well but wrote no new top.bit, so the old stamps still make the step out of
  // date. No Refresh is called here: ending the run has to update the badge by itself.
  EXPECT_EQ(badge->accessibleName().toStdString(), "out of date");
}

// The accessible interface under the root whose name is the text.
QAccessibleInterface* FindAccessible(QAccessibleInterface* root,
                                     const QString& name) {
  // Searches depth first, parent before children, for a name that matches whole. A null interface
  // is accepted and gives null, so neither the root nor a child needs a check before the call.
  if (root == nullptr)
    return nullptr;
  if (root->text(QAccessible::Name) == name)
    return root;
  for (int i = 0; i < root->childCount(); ++i)
    if (QAccessibleInterface* found = FindAccessible(root->child(i), name))
      return found;
  return nullptr;
}

// Reads the pane as a screen reader would, through the interface tree and not the widgets. Names
// are compared whole, but descriptions only by their beginning, since the rest may hold times.
TEST_F(FlowForms, PaneRowsAndReasonsAreReadThroughTheAccessibilityTree) {
  FMMAIN window;
  window.ShowAtLoad();
  FlowStatusPane* pane = FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  EXPECT_TRUE(pane->isVisible());
  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(pane);
  const struct {
    const char* name;
    const char* description;
  } rows[] = {
      {"Design Entry: Done", "done: top.1 was made "},
      {"Implementation: Out of date", "out of date: top.1 changed "},
      {"Timing Simulation: Not run", "not run: no Timing Simulation run"},
  };
  for (const auto& row : rows) {
    QAccessibleInterface* found = FindAccessible(root, row.name);
    ASSERT_NE(found, nullptr) << row.name;
    EXPECT_EQ(found->text(QAccessible::Description)
                  .toStdString()
                  .rfind(row.description, 0),
              0u)
        << found->text(QAccessible::Description).toStdString();
  }
  // The reason is a label of its own, read by its text.
  const std::string reason = pane->Row(C::Implementation).reason;
  EXPECT_NE(FindAccessible(root, QString::fromStdString(reason)), nullptr)
      << reason;
}

// How much redder than green or blue a picture's drawn pixels are, on
// average (0 to 255): red is the colour of a failure.
double Redness(const QImage& picture) {
  const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
  double sum = 0;
  int drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor c = image.pixelColor(x, y);
      // Pixels less than half opaque are left out, so an icon's empty background does not pull the
      // average towards zero.
      if (c.alpha() < 128)
        continue;
      // Red less the stronger of the other two: (255, 0, 0) counts 255, grey and yellow (255, 255,
      // 0) count 0, and pure blue counts -255, so cool pictures can average below zero.
      sum += c.red() - std::max(c.green(), c.blue());
      ++drawn;
    }
  // A picture with nothing drawn gives 0 instead of a division by zero.
  return drawn > 0 ? sum / drawn : 0.0;
}

// Every state of the pane has a picture of its own, and only a failure is
// red: a blocked step, which only waits for the one before it, does not
// look failed.
TEST(PaneStateIcons, EveryStateLooksDifferentAndOnlyAFailureIsRed) {
  const PaneState states[] = {PaneState::Done,          PaneState::Failed,
                              PaneState::Stopped,       PaneState::OutOfDate,
                              PaneState::Running,       PaneState::NotRun,
                              PaneState::NotApplicable, PaneState::Blocked};
  // All pictures are drawn by the same style at one size, so two images differ only if the icons
  // do.
  const auto picture = [](PaneState state) {
    return PaneStateIcon(state, *QApplication::style())
        .pixmap(QSize(16, 16))
        .toImage();
  };
  // Measured before the loop because it is the yardstick for the other states; the check against
  // 120 keeps that yardstick from being met by a pale icon.
  const double failed = Redness(picture(PaneState::Failed));
  EXPECT_GT(failed, 120.0) << "the failure's own picture is red";
  std::vector<std::pair<const char*, QImage>> seen;
  for (PaneState state : states) {
    const QImage image = picture(state);
    ASSERT_FALSE(image.isNull()) << PaneStateText(state);
    // Each state is compared with those before it, so every pair is met once: 28 comparisons for
    // the 8 states.
    for (const auto& [other, shown] : seen)
      EXPECT_NE(image, shown)
          << PaneStateText(state) << " looks like " << other;
    // The others must stay under half the failure's redness: if that measures 200, a blocked or
    // stopped icon has to come out below 100.
    if (state != PaneState::Failed) {
      EXPECT_LT(Redness(image), failed / 2) << PaneStateText(state);
    }
    seen.emplace_back(PaneStateText(state), image);
  }
}

// Each of the pane's buttons names the step it acts on, once and without
// stray blanks, so that a screen reader tells the rows' buttons apart.
TEST_F(FlowForms, PaneButtonsNameTheirSteps) {
  FMMAIN window;
  window.ShowAtLoad();
  FlowStatusPane* pane = FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  std::set<QString> names;
  int buttons = 0;
  for (int i = 0; i < kChartStepCount; ++i) {
    const QString title = QString::fromLatin1(StepTitle(static_cast<C>(i)));
    // A row's object name is its step's title without blanks, "Design Entry" giving
    // rowDesignEntry. QString::remove changes the string in place, so it works on a copy and
    // leaves the title whole for the check below.
    auto* frame = pane->findChild<QFrame*>(
        "row" + QString(title).remove(QLatin1Char(' ')));
    ASSERT_NE(frame, nullptr) << title.toStdString();
    for (QPushButton* button : frame->findChildren<QPushButton*>()) {
      const QString name = button->accessibleName();
      ++buttons;
      EXPECT_TRUE(name.contains(title))
          << button->objectName().toStdString() << ": " << name.toStdString();
      // simplified() trims the ends and folds inner runs of blanks into one, so a name equals its
      // simplified form only when it has no stray blanks.
      EXPECT_EQ(name, name.simplified()) << button->objectName().toStdString();
      names.insert(name);
    }
  }
  EXPECT_EQ(buttons, 4 * kChartStepCount);
  // The set drops duplicates, so its size matches the count only if no two buttons in the whole
  // pane share a name.
  EXPECT_EQ(names.size(), static_cast<std::size_t>(buttons));
}

TEST_F(FlowForms, PaneTogglesFromTheSystemMenuAndLeavesTheChartAsItWas) {
  FMMAIN window;
  window.ShowAtLoad();
  auto* item = window.findChild<QAction*>("mnuSysFlowStatus");
  ASSERT_NE(item, nullptr);
  FlowStatusPane* pane = FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  for (int mode : {LAYOUT_LARGE, LAYOUT_NARROW}) {
    window.SetWindowMode(mode);
    const QSize size = window.size();
    const QRect corvat =
        window.findChild<QToolButton*>("cmdCorvat")->geometry();
    // The pane starts out visible, so the first trigger hides it and the second brings it back.
    // Each pass thus ends as it began, and the close after the loop is a real change.
    item->trigger();
    EXPECT_FALSE(pane->isVisible()) << mode;
    item->trigger();
    EXPECT_TRUE(pane->isVisible()) << mode;
    EXPECT_EQ(window.size(), size) << mode;
    EXPECT_EQ(window.findChild<QToolButton*>("cmdCorvat")->geometry(), corvat)
        << mode;
  }
  // Closed from its title bar, the menu item follows.
  pane->close();
  EXPECT_FALSE(item->isChecked());
}

// Over a row, what the step's last good run read: looked up when asked.
TEST_F(FlowForms, PaneRowShowsWhatTheLastGoodRunRead) {
  FMMAIN window;
  window.ShowAtLoad();
  FlowStatusPane* pane = FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  StepFacts facts;
  facts.observed = true;
  FileFacts sheet = TakeFacts(dir / "SCH/top.1");
  sheet.by = "snl";
  facts.inputs.push_back(sheet);
  // Kept after the window was built and with no Refresh, so the tooltip can show these facts only
  // if the row looks them up when asked.
  ASSERT_TRUE(Monitor()->Record().KeepGoodFacts("top.1", "funcsim", facts));
  auto* row = pane->findChild<QFrame*>("rowFunctionalSimulation");
  ASSERT_NE(row, nullptr);
  // The tooltip is asked for by sending the event straight to the row, with no mouse or hover
  // delay. sendEvent returns once the event is handled, so the text can be read on the next line.
  QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2), row->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(row, &ask);
  const std::string tip = QToolTip::text().toStdString();
  EXPECT_NE(tip.find("as its tools were observed"), std::string::npos) << tip;
  // The path is shown relative to the project directory, with the tool that read it, the "by" of
  // the facts, in brackets.
  EXPECT_NE(tip.find("read or ran:\n  SCH/top.1 (snl)"), std::string::npos)
      << tip;
}

TEST_F(FlowForms, PaneKeepsItsSizeWhileAStepRunsAndEnds) {
  FMMAIN window;
  window.ShowAtLoad();
  FlowStatusPane* pane = FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  // Pending layout work is finished first; otherwise the size taken as the reference might not be
  // the settled one.
  QApplication::processEvents();
  const QSize before = pane->size();
  {
    const RunStepScope step(C::FunctionalSimulation);
    ToolStart waited(Command("snl top.1 > snl.log"), WindowStyle::Normal,
                     Lifetime::Waited);
    ObservedRun run{Command("snl top.1 > snl.log")};
    waited.Announce();
    Monitor()->Refresh();
    QApplication::processEvents();
    EXPECT_TRUE(pane->findChild<QPushButton*>("cmdStopFunctionalSimulation")
                    ->isVisible());
    EXPECT_EQ(pane->size(), before) << "while running";
    (void)run.End(ToolResult::ExitedWith(0));
  }
  // No tool really runs, so the test writes the log that the command's redirection would have
  // left, then refreshes to have it read.
  dir.Write("snl.log", "snl: 0 error(s), 0 warning(s)\r\n");
  Monitor()->Refresh();
  QApplication::processEvents();
  EXPECT_EQ(pane->size(), before) << "after the run";
}

// Counts clicks on the chart's button while pressing the pane's, so whatever is connected to the
// chart's button also runs when the step is started from the pane.
TEST_F(FlowForms, PaneRunIsTheChartButtonsOwnAction) {
  FMMAIN window;
  window.ShowAtLoad();
  FlowStatusPane* pane = FlowStatusPaneWidget();
  ASSERT_NE(pane, nullptr);
  auto* chart = window.findChild<QToolButton*>("cmdCorvat");
  int clicked = 0;
  QObject::connect(chart, &QToolButton::clicked, [&clicked] { ++clicked; });
  auto* run = pane->findChild<QPushButton*>("cmdRunImplementation");
  ASSERT_NE(run, nullptr);
  // click() does nothing on a disabled button, so this is checked first to tell that case from a
  // missing connection.
  ASSERT_TRUE(run->isEnabled());
  run->click();
  EXPECT_EQ(clicked, 1);
  // Disabled with its chart button (not used for the design).
  chart->setEnabled(false);
  // There is no Refresh in between: the pane has to follow its chart button at once, and "Not
  // applicable" replaces the out-of-date state that the files still give.
  EXPECT_FALSE(run->isEnabled());
  EXPECT_EQ(pane->Row(C::Implementation).stateText, "Not applicable");
}

// The run began a minute ago, after the design's last change, and its stop is shown ahead of the
// out-of-date bitstream. The button's accessible name stays the same; the state and its reason go
// into the description.
TEST_F(FlowForms, AStoppedStepIsNoFailureOnItsBadgeAndTheButtonSaysWhy) {
  RunRow stopped;
  stopped.design = "top.1";
  stopped.step = C::Implementation;
  stopped.command = "qbuild";
  stopped.session = 7;
  stopped.started = RunClock::now() - std::chrono::minutes(1);
  stopped.ended = stopped.started + std::chrono::seconds(5);
  stopped.waited = true;
  stopped.stopped = true;
  ASSERT_TRUE(Monitor()->Record().Add(stopped));
  FMMAIN window;
  window.ShowAtLoad();
  Monitor()->Refresh();
  auto* corvat = window.findChild<QToolButton*>("cmdCorvat");
  auto* badge = corvat->findChild<QLabel*>("cmdCorvatBadge");
  EXPECT_EQ(badge->accessibleName().toStdString(), "stopped");
  const std::string description = corvat->accessibleDescription().toStdString();
  EXPECT_EQ(corvat->accessibleName().toStdString(), "Corvat Implementation");
  EXPECT_EQ(description.rfind("KDEVstep: stopped: qbuild was stopped at ", 0),
            0u)
      << description;
  EXPECT_EQ(description.find("failed"), std::string::npos) << description;
  EXPECT_EQ(badge->toolTip().toStdString().rfind("stopped: ", 0), 0u);
  EXPECT_EQ(FlowStatusPaneWidget()->Row(C::Implementation).stateText,
            "Stopped");
  // Each mark is at least as wide as it is high.
  for (const char* name : kStepButtons) {
    auto* mark = window.findChild<QLabel*>(QString(name) + "Badge");
    // The height counts only up to 10 pixels: a mark 14 high must be at least 10 wide, one 8 high
    // at least 8.
    EXPECT_GE(mark->width(), std::min(mark->height(), 10)) << name;
  }
}

// Labels are numbered by the step's value in ChartStep, so reordering the steps moves the reasons
// too. The dialog is compared with the monitor's own text, which keeps the two from drifting
// apart.
TEST_F(FlowForms, StatusDialogGivesEachStepsReason) {
  STAT01F dialog;
  for (int i = 0; i < kChartStepCount; ++i) {
    auto* reason =
        dialog.findChild<QLabel*>(QStringLiteral("lblStepReason%1").arg(i));
    ASSERT_NE(reason, nullptr) << i;
    EXPECT_EQ(reason->text().toStdString(),
              Monitor()->Status(static_cast<C>(i)).reason);
    // Read by a screen reader as the reason, not as its caption.
    EXPECT_EQ(reason->accessibleName(), reason->text());
  }
  EXPECT_NE(dialog.findChild<QLabel*>("lblFile"), nullptr);
}

TEST_F(FlowForms, HistoryListsNewestFirstFiltersAndOpensALog) {
  RunRow run;
  run.design = "top.1";
  run.waited = run.exited = true;
  const struct {
    C step;
    const char* command;
    int exitCode;
    const char* log;
  } rows[] = {
      {C::FunctionalSimulation, "snl top.1 > snl.log", 0, "snl.log"},
      {C::Implementation, "qbuild -p q1 top top.bit", 2, ""},
      {C::Download, "kdebug -d top.BIT", 0, ""},
  };
  int minute = 0;
  for (const auto& row : rows) {
    run.step = row.step;
    run.command = row.command;
    run.exitCode = row.exitCode;
    run.log = *row.log ? dir / row.log : "";
    // One counter gives both session and age: the rows get sessions 1 to 3 and start 9, 8 and 7
    // minutes ago, so the last one added is the newest and is listed first.
    run.session = ++minute;
    run.started = RunClock::now() - std::chrono::minutes(10 - minute);
    run.ended = run.started + std::chrono::seconds(5);
    ASSERT_TRUE(Monitor()->Record().Add(run));
  }
  HIST01F window(Monitor()->Record());
  auto* table = window.findChild<QTableWidget*>("grdRuns");
  // Joins the command column, number 3, from top to bottom, so one string checks both which runs
  // are listed and their order.
  auto commands = [table] {
    std::string out;
    for (int r = 0; r < table->rowCount(); ++r)
      out += table->item(r, 3)->text().toStdString() + ";";
    return out;
  };
  EXPECT_EQ(commands(), "kdebug -d top.BIT;qbuild -p q1 top top.bit;"
                        "snl top.1 > snl.log;");
  auto* result = window.findChild<QComboBox*>("cmbResult");
  result->setCurrentIndex(result->findText("failed"));
  EXPECT_EQ(commands(), "qbuild -p q1 top top.bit;");
  // Back to the unfiltered first entry before the step is chosen; left on "failed", the filter
  // would hide the snl run, which ended with 0.
  result->setCurrentIndex(0);
  auto* step = window.findChild<QComboBox*>("cmbStep");
  step->setCurrentIndex(step->findText("Functional Simulation"));
  EXPECT_EQ(commands(), "snl top.1 > snl.log;");

  auto* log = window.findChild<QPushButton*>("cmdLog");
  // Without a selected row there is no log to open, so the button stays disabled until selectRow.
  EXPECT_FALSE(log->isEnabled());
  table->selectRow(0);
  EXPECT_TRUE(log->isEnabled());
  log->click();
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "notepad " + (dir / "snl.log"));
}

// A restored step's row says where its products came from in place of a
// command, is a good run and opens its restored log.
TEST_F(FlowForms, HistoryShowsARestoredStepsRowWithItsLog) {
  RunRow run;
  run.design = "top.1";
  run.step = C::Implementation;
  run.session = 1;
  run.waited = run.exited = true;
  run.started = RunClock::now() - std::chrono::minutes(1);
  // Start and end are equal because nothing was run; the time shown in the row comes from the
  // restored record instead.
  run.ended = run.started;
  run.log = dir.Write("top.OUT", "qbuild: top\r\n");
  run.errors = 0;
  run.warnings = 0;
  // A time of no known form is shown as it is.
  run.restored = RestoredFrom{"team", "2027-01-03 18:02", "3.0",
                              std::string(64, 'e'), 2'472'000};
  ASSERT_TRUE(Monitor()->Record().Add(run));
  HIST01F window(Monitor()->Record());
  auto* table = window.findChild<QTableWidget*>("grdRuns");
  ASSERT_EQ(table->rowCount(), 1);
  // The saved time is 2,472,000 ms, which is 2472 s or 41 minutes 12 seconds.
  EXPECT_EQ(table->item(0, 3)->text().toStdString(),
            "restored from the team cache (made 2027-01-03 18:02, 41:12 "
            "saved)");
  EXPECT_EQ(table->item(0, 5)->text().toStdString(), "ok");
  table->selectRow(0);
  window.findChild<QPushButton*>("cmdLog")->click();
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "notepad " + (dir / "top.OUT"));
}

TEST_F(FlowForms, HistoryPagesThroughManyRunsSayingHowManyWithLongTextsCut) {
  // One full page and five rows more, so the second page is also the last and holds exactly five.
  constexpr int kRuns = kHistoryRows + 5;
  const qint64 base = QDateTime::currentMSecsSinceEpoch() - 86'400'000LL * 3;
  {
    // The rows go straight into the table over the record's own connection, in one transaction,
    // which is much quicker than committing each run by itself.
    QSqlDatabase db = QSqlDatabase::database(
        QString::fromStdString(Monitor()->Record().ConnectionName()));
    ASSERT_TRUE(db.transaction());
    QSqlQuery q(db);
    ASSERT_TRUE(q.prepare(
        "INSERT INTO runs (session, step, design, command, directory,"
        " started, ended, started_ok, start_error, waited, exited, exit_code,"
        " crashed, log, errors, warnings) VALUES (?, 2, 'top.1', ?, '/p', ?,"
        " ?, 1, '', 1, 1, 0, 0, '', -1, -1)"));
    for (int i = 0; i < kRuns; ++i) {
      // Values fill the question marks in order: session, command, start, end. Runs start a second
      // apart and last half a second, so run 0 is the oldest and run kRuns - 1 the newest.
      q.addBindValue(i);
      // The oldest run has a command of 100 kB.
      q.addBindValue(i == 0 ? QString(100'000, 'x')
                            : QStringLiteral("qbuild run %1").arg(i));
      q.addBindValue(base + i * 1000);
      q.addBindValue(base + i * 1000 + 500);
      ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    }
    ASSERT_TRUE(db.commit());
  }
  HIST01F window(Monitor()->Record());
  auto* table = window.findChild<QTableWidget*>("grdRuns");
  auto* count = window.findChild<QLabel*>("lblCount");
  auto* older = window.findChild<QPushButton*>("cmdOlder");
  auto* newer = window.findChild<QPushButton*>("cmdNewer");
  ASSERT_NE(count, nullptr);
  ASSERT_NE(older, nullptr);
  ASSERT_NE(newer, nullptr);
  const QLocale locale;
  EXPECT_EQ(count->text(), QStringLiteral("Runs 1 to %1 of %2")
                               .arg(locale.toString(kHistoryRows))
                               .arg(locale.toString(kRuns)));
  EXPECT_EQ(table->rowCount(), kHistoryRows);
  EXPECT_EQ(table->item(0, 3)->text(),
            QStringLiteral("qbuild run %1").arg(kRuns - 1));
  // Runs of other days show their date with the time (the newest run's
  // day: the runs may reach past a midnight).
  const QString started = table->item(0, 0)->text();
  EXPECT_TRUE(started.contains(locale.toString(
      QDateTime::fromMSecsSinceEpoch(base + (kRuns - 1) * 1000LL).date(),
      QLocale::ShortFormat)))
      << started.toStdString();
  EXPECT_FALSE(newer->isEnabled());
  ASSERT_TRUE(older->isEnabled());
  older->click();
  // On the last page the final row's number is also the total, so one argument fills both places.
  EXPECT_EQ(count->text(), QStringLiteral("Runs %1 to %2 of %2")
                               .arg(locale.toString(kHistoryRows + 1))
                               .arg(locale.toString(kRuns)));
  ASSERT_EQ(table->rowCount(), 5);
  // The last row of the last page is run 0, whose command of 100,000 characters is cut to the
  // limit for display.
  EXPECT_EQ(table->item(4, 3)->text().size(), kHistoryTextLength);
  EXPECT_FALSE(older->isEnabled());
  newer->click();
  EXPECT_EQ(window.Offset(), 0);
  // A filter starts at the newest again and counts its own runs.
  auto* step = window.findChild<QComboBox*>("cmbStep");
  step->setCurrentIndex(step->findText("Download"));
  // All the inserted runs are of one other step, so Download matches none and the label has its
  // own wording for zero.
  EXPECT_EQ(window.Total(), 0);
  EXPECT_EQ(count->text(), "No runs");
}

// "What made this?" asks the installed hook, with the step and the open
// design: from a done row's context menu of the pane only, and from a good
// run of the open design in History; without a hook neither window offers it.
class WhatMadeThisAsked : public FlowForms {
protected:
  // The hook holds this fixture's address, so it must be cleared before the fixture is destroyed.
  void Install() {
    SetWhatMadeThisHook(
        [this](QWidget*, const MadeQuestion& q) { asked.push_back(q); });
  }
  // The hook is taken away first, while the flow is still installed, and then the base class
  // undoes its own setup.
  void TearDown() override {
    SetWhatMadeThisHook({});
    FlowForms::TearDown();
  }
  std::vector<MadeQuestion> asked;
};

TEST_F(WhatMadeThisAsked, FromADoneRowOfThePaneOnly) {
  // The first pass has no hook and the second has one, each with a new window, so both sides of
  // "offered" are seen.
  for (const bool hooked : {false, true}) {
    if (hooked)
      Install();
    FMMAIN window;
    window.ShowAtLoad();
    FlowStatusPane* pane = FlowStatusPaneWidget();
    ASSERT_NE(pane, nullptr);
    pane->Update();
    const struct {
      const char* row;
      C step;
    } rows[] = {{"DesignEntry", C::DesignEntry},
                {"Implementation", C::Implementation},
                {"TimingSimulation", C::TimingSimulation}};
    for (const auto& row : rows) {
      auto* frame = pane->findChild<QWidget*>(QString("row") + row.row);
      auto* action =
          pane->findChild<QAction*>(QString("mnuWhatMade") + row.row);
      ASSERT_NE(frame, nullptr) << row.row;
      ASSERT_NE(action, nullptr) << row.row;
      const bool done = pane->Row(row.step).state == PaneState::Done;
      EXPECT_EQ(done, row.step == C::DesignEntry) << row.row;
      const bool offered = hooked && done;
      EXPECT_EQ(action->isVisible(), offered) << row.row << hooked;
      EXPECT_EQ(action->isEnabled(), offered) << row.row << hooked;
      EXPECT_EQ(frame->contextMenuPolicy() == Qt::ActionsContextMenu, offered)
          << row.row << hooked;
      EXPECT_TRUE(frame->actions().contains(action)) << row.row;
      // Triggered for every row in both passes, six times in all. A disabled action ignores
      // trigger(), which is why a single question is expected at the end.
      action->trigger();
    }
  }
  // Only the enabled entry of the done row asked.
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].step, C::DesignEntry);
  EXPECT_EQ(asked[0].design.designName, "top.1");
  // The pane asks about the step as a whole and gives session 0; History, in the next test, passes
  // the session of the selected run.
  EXPECT_EQ(asked[0].session, 0);
}

TEST_F(WhatMadeThisAsked, FromAGoodRunOfTheOpenDesignInHistory) {
  RunRow run;
  run.waited = run.exited = true;
  const struct {
    const char* design;
    int exitCode;
    bool offered;
  } rows[] = {{"top.1", 0, true}, {"top.1", 2, false}, {"other.1", 0, false}};
  int minute = 0;
  for (const auto& row : rows) {
    run.step = C::Implementation;
    run.design = row.design;
    run.command = "qbuild " + std::to_string(minute);
    run.exitCode = row.exitCode;
    run.session = ++minute;
    run.started = RunClock::now() - std::chrono::minutes(10 - minute);
    run.ended = run.started + std::chrono::seconds(5);
    ASSERT_TRUE(Monitor()->Record().Add(run));
  }
  {
    HIST01F window(Monitor()->Record());
    auto* whatMade = window.findChild<QPushButton*>("cmdWhatMade");
    ASSERT_NE(whatMade, nullptr);
    // The window is not shown in this test, so isVisible would be false in any case; isVisibleTo
    // tells whether the button would appear with it.
    EXPECT_FALSE(whatMade->isVisibleTo(&window));
  }
  Install();
  HIST01F window(Monitor()->Record());
  auto* table = window.findChild<QTableWidget*>("grdRuns");
  auto* whatMade = window.findChild<QPushButton*>("cmdWhatMade");
  ASSERT_NE(whatMade, nullptr);
  EXPECT_TRUE(whatMade->isVisibleTo(&window));
  EXPECT_FALSE(whatMade->isEnabled());
  // Newest first: the other design's run, the failed one, the good one.
  for (int r = 0; r < 3; ++r) {
    table->selectRow(r);
    // The table lists the newest first, while the array runs from oldest to newest: table row 0 is
    // rows[2], the run of other.1.
    const auto& row = rows[2 - r];
    EXPECT_EQ(whatMade->isEnabled(), row.offered) << r;
    // Clicked on every row, but a disabled button ignores the click, so only the good run of
    // top.1, session 1, reaches the hook.
    whatMade->click();
  }
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].step, C::Implementation);
  EXPECT_EQ(asked[0].design.designName, "top.1");
  EXPECT_EQ(asked[0].session, 1);
}

} // namespace
} // namespace kelt::flow::test
