// The Tool Output window on a real growing file: it shows what the tool
// writes while it runs, counts, stops the tool from its button and Escape,
// and after the run lists the warnings that are new since the last good run,
// each leading to its line.
#include "flow/TOUT01F.h"

#include "flow/RunningStrip.h"

#include "flow/FlowMonitor.h"
#include "record/RunRecord.h"

#include "core/RunObserver.h"
#include "core/ToolWatch.h"
#include "tests/support/TempDir.h"
#include "tests/support/Wait.h"
#include "ui/WindowUtilities.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace kelt::flow {
namespace {

// A launcher that only records the stop signals it is asked to send.
class StopRecorder final : public LauncherPort {
public:
  // Registers itself as the launcher for the whole process, so from here on the code under test
  // starts and signals through this object.
  StopRecorder() { SetLauncherPort(this); }
  // Takes the pointer back, so that no later call reaches a destroyed object.
  ~StopRecorder() override { SetLauncherPort(nullptr); }
  // A copy would have its own list of signals, while the registered pointer still leads to the
  // first object, and its destructor would unregister that one.
  StopRecorder(const StopRecorder&) = delete;
  StopRecorder& operator=(const StopRecorder&) = delete;

  using LauncherPort::Start;
  // Every start succeeds, under the pid the test chose.
  StartResult Start(const Command&, WindowStyle, Lifetime) override {
    // The pid is what a later stop signal is checked against, so a test sets nextPid before it
    // starts a tool.
    return {true, nextPid, {}};
  }
  std::string FindProgram(const std::string&) override { return {}; }
  bool IsAlive(std::int64_t) override { return true; }
  // Nothing really runs, so no ending is known here. The tests hand the ending they want to
  // ToolStart::End.
  ToolResult WaitForExit(std::int64_t) override {
    return ToolResult::EndUnknown();
  }
  void WaitForStartup(std::int64_t, std::chrono::milliseconds) override {}
  std::vector<TaskEntry> Tasks() override { return {}; }
  std::vector<TopLevelWindow> Windows() override { return {}; }
  KeysResult SendKeys(const std::string&) override { return {}; }
  void WaitForChange(const std::vector<std::int64_t>&) override {}
  // Notes the request and reports success without touching a process, so the pids can be arbitrary
  // small numbers.
  bool SignalSession(std::int64_t pid, bool kill) override {
    sent.emplace_back(pid, kill);
    return true;
  }
  // Reporting the session as ended means that a stop needs no second, harder signal. The tests
  // rely on it when they expect exactly one entry in sent.
  bool WaitSessionEnd(std::int64_t, std::chrono::milliseconds) override {
    return true; // ended on the terminate signal
  }
  std::int64_t nextPid = 1;
  // In order of sending: the pid, and whether a kill was asked for rather than a normal
  // termination.
  std::vector<std::pair<std::int64_t, bool>> sent;
};

// Finds a child widget by its object name, so these names are part of what the tests hold fixed. A
// missing control is reported and null is returned, because ASSERT cannot be used in a function
// that returns a value.
template <typename T> T* Control(QWidget& window, const char* name) {
  T* control = window.findChild<T*>(name);
  EXPECT_NE(control, nullptr) << "no control " << name;
  return control;
}

// Connects a real window and a real ToolOutput to a launcher that starts nothing. The test itself
// plays the tool by appending to the log.
class TOUT01FTest : public ::testing::Test {
protected:
  void SetUp() override {
    SetToolWatcher(&output);
    // Only the path is set here. The file comes into being with the first Write.
    log = dir / "snl.log";
    window.show();
    // The window's shortcuts (Escape) work while it is the active window.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  }
  // The watcher is cleared while output still exists, since the members are destroyed after this
  // call.
  void TearDown() override { SetToolWatcher(nullptr); }

  // Appends like a running tool. Binary mode keeps the "\r\n" as given, and the temporary stream
  // closes at the end of the statement, so the bytes are in the file when Write returns.
  void Write(const std::string& text) {
    std::ofstream(log, std::ios::app | std::ios::binary) << text;
  }
  // Waits (event loop running) until the view holds the text.
  bool Shows(const std::string& text) {
    auto* view = Control<QPlainTextEdit>(window, "txtOutput");
    return kelt::test::WaitUntil(
        [&] {
          // Looks in the text the view holds, so a line that has already scrolled out of its limit
          // is not found.
          return view->toPlainText().contains(QString::fromStdString(text));
        },
        std::chrono::seconds(10));
  }
  // One run of snl over the log, ended with exit status 0 once the view
  // has taken its last line.
  void GoodRun(const std::string& text) {
    // Each run starts with a fresh log, as the tool's redirection would make it. Otherwise Write
    // would append to the previous run's text.
    std::filesystem::remove(log);
    launcher.nextPid = 77;
    ToolStart waited({.command = Command("exebat.bat"),
                      .toolLine = "snl cpu.1 > snl.log",
                      .outputFile = log});
    waited.Announce();
    Write(text);
    // Finds the start of the last line. The search begins at the final '\r' and so passes over the
    // closing '\n'. For "a\r\nbc\r\n", of size 7, it starts at 5, finds the newline at 2 and gives
    // 3; the length 7 - 3 - 2 then leaves "bc". With a single line nothing is found, and npos + 1
    // wraps to 0, the start of the text. The text must therefore end in "\r\n".
    const std::size_t last = text.rfind('\n', text.size() - 2) + 1;
    ASSERT_TRUE(Shows(text.substr(last, text.size() - last - 2)));
    (void)waited.End(ToolResult::ExitedWith(0));
  }

  // The order of the members matters: they are destroyed from the last to the first, so the window
  // goes before the output it refers to, and the launcher outlives both.
  test::TempDir dir;
  StopRecorder launcher;
  ToolOutput output;
  TOUT01F window{output};
  std::string log;
};

// Writes in two parts to show that the counts grow with the file. The P3 and N4 lines make two
// warnings and the N12 line one error.
TEST_F(TOUT01FTest, ShowsAndCountsWhileTheToolWrites) {
  launcher.nextPid = 77;
  ToolStart waited({.command = Command("exebat.bat"),
                    .toolLine = "snl cpu.1 > snl.log",
                    .outputFile = log});
  waited.Announce();
  // Stop is available as soon as the start is announced, before the tool has written anything.
  EXPECT_TRUE(Control<QPushButton>(window, "cmdStop")->isEnabled());
  Write("snl: netlisting CPU.1\r\nWarning: unused pin P3\r\n");
  ASSERT_TRUE(Shows("Warning: unused pin P3"));
  Write("Error: net N12 has no driver\r\nWarning: N4 floats\r\n");
  ASSERT_TRUE(Shows("Error: net N12 has no driver"));
  EXPECT_EQ(Control<QLabel>(window, "lblCounts")->text(),
            "Errors: 1  Warnings: 2");
  // Only the beginning is compared, because the start time follows it.
  EXPECT_TRUE(Control<QLabel>(window, "lblTool")
                  ->text()
                  .startsWith("snl cpu.1 > snl.log: started"));
}

// Texts that change while a tool runs must not push the window wider: a command of over 300
// characters has to fit the existing layout.
TEST_F(TOUT01FTest, LongStatusAndCountTextsDoNotResizeTheWindow) {
  const QSize before = window.size();
  const std::string command = "snl " + std::string(300, 'x') + " > snl.log";
  launcher.nextPid = 78;
  ToolStart waited({.command = Command("exebat.bat"),
                    .toolLine = command,
                    .outputFile = log});
  waited.Announce();
  // The tool's summary line overrides the lines counted so far. Two warning lines followed by "0
  // warning(s)" give "Warnings: 0", and the tooltip mentions the difference.
  Write("Warning: a\r\nWarning: b\r\n0 error(s), 0 warning(s)\r\n");
  ASSERT_TRUE(Shows("0 error(s), 0 warning(s)"));
  // Lets pending layout work happen first. Without it the size would be compared before a resize
  // could show.
  QApplication::processEvents();
  EXPECT_EQ(window.size(), before);
  EXPECT_EQ(Control<QLabel>(window, "lblCounts")->toolTip().toStdString(),
            "Errors: 0  Warnings: 0 (summary; 2 warning lines)");
  // Made narrow beside the main window, the top line's parts stay apart.
  window.resize(560, before.height());
  QApplication::processEvents();
  const QRect tool = Control<QLabel>(window, "lblTool")->geometry();
  const QRect counts = Control<QLabel>(window, "lblCounts")->geometry();
  const QRect stop = Control<QPushButton>(window, "cmdStop")->geometry();
  // QRect::right() is the last column inside the rectangle, so "less than" means that the two
  // controls share no column.
  EXPECT_LT(tool.right(), counts.left());
  EXPECT_LT(counts.right(), stop.left());
  EXPECT_LE(stop.right(), window.width());
}

// Runs the same check for both ways of stopping. Different pids, 11 and 12, show that each signal
// went to the tool of its own round.
TEST_F(TOUT01FTest, EscapeAndTheButtonStopTheWaitedTool) {
  for (bool escape : {true, false}) {
    launcher.sent.clear();
    launcher.nextPid = escape ? 11 : 12;
    ToolStart waited({.command = Command("exebat.bat"),
                      .toolLine = "snl cpu.1 > snl.log",
                      .outputFile = log});
    waited.Announce();
    if (escape)
      QTest::keyClick(&window, Qt::Key_Escape);
    else
      QTest::mouseClick(Control<QPushButton>(window, "cmdStop"),
                        Qt::LeftButton);
    ASSERT_EQ(launcher.sent.size(), 1u) << (escape ? "Escape" : "button");
    // The false asks for a normal termination, not a kill.
    EXPECT_EQ(launcher.sent[0],
              std::make_pair<std::int64_t>(escape ? 11 : 12, false));
    // Once a stop has been sent, the same tool cannot be stopped again.
    EXPECT_FALSE(ToolStoppable());
    // The launcher's result does not know how the tool ended. The request made before decides, and
    // the run is reported as Stopped.
    EXPECT_EQ(waited.End(ToolResult::EndUnknown()).ending,
              ToolResult::Ending::Stopped);
    // Clears the mark of the stop, so that it does not carry over into the next round or the next
    // test.
    ClearStepStopped();
  }
  // Without a waited tool Escape stops nothing.
  launcher.sent.clear();
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(launcher.sent.empty());
}

// Compares the warnings by their text, not by their place in the log: P3 appears in both runs and
// is left out of the second list.
TEST_F(TOUT01FTest, ListsWarningsNewSinceTheLastGoodRunEachLeadingToItsLine) {
  GoodRun("Warning: unused pin P3\r\n0 error(s), 1 warning(s)\r\n");
  auto* list = Control<QListWidget>(window, "lstNewWarnings");
  // The first run has nothing to compare with: its warning is new.
  ASSERT_EQ(list->count(), 1);

  // The N4 warning is the third line of this log, and the number in front of the list entry is
  // that line number, not its place in the list.
  GoodRun("Warning: unused pin P3\r\nlong line\r\nWarning: N4 floats\r\n"
          "0 error(s), 2 warning(s)\r\n");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "3: Warning: N4 floats");
  EXPECT_EQ(Control<QLabel>(window, "lblNewWarnings")->text(),
            "New warnings since the last good run: 1");

  // Stands for a double click or Enter on the entry. The window answers by selecting the whole
  // line in the output.
  emit list->itemActivated(list->item(0));
  EXPECT_EQ(
      Control<QPlainTextEdit>(window, "txtOutput")->textCursor().selectedText(),
      "Warning: N4 floats");
}

// A step often opens its log in a viewer right after the tool. That start must not replace what
// the tool left in the window.
TEST_F(TOUT01FTest, NotepadOnTheLogLeavesTheToolsOutputCountsAndWarnings) {
  std::string text;
  for (int i = 0; i < 30; ++i)
    text += "Warning: unused pin P" + std::to_string(i) + "\r\n";
  text += "0 error(s), 30 warning(s)\r\n";
  {
    // Starts made while this object lives belong to the functional simulation. That is how the
    // output is later found under this step.
    const RunStepScope step(ChartStep::FunctionalSimulation);
    GoodRun(text);
    // What the step does next: its log in Notepad, waited for.
    launcher.nextPid = 90;
    // Marked as a viewer, the start is waited for like a tool but is not offered to Stop and does
    // not begin a new output.
    ToolStart notepad({.command = Command("notepad snl.log"), .viewer = true});
    notepad.Announce();
    EXPECT_FALSE(ToolStoppable()) << "Stop would end the viewer";
    (void)notepad.End(ToolResult::ExitedWith(0));
  }
  EXPECT_TRUE(Control<QLabel>(window, "lblTool")
                  ->text()
                  .startsWith("snl cpu.1 > snl.log: started"));
  EXPECT_EQ(Control<QLabel>(window, "lblCounts")->text(),
            "Errors: 0  Warnings: 30");
  // There was no earlier good run to compare with, so all 30 warnings count as new.
  EXPECT_EQ(Control<QListWidget>(window, "lstNewWarnings")->count(), 30);
  EXPECT_EQ(Control<QLabel>(window, "lblNewWarnings")->text(),
            "New warnings since the last good run: 30");
  // The step keeps them until it runs again; other steps have none.
  const KeptOutput& kept = output.Kept(ChartStep::FunctionalSimulation);
  EXPECT_TRUE(kept.present);
  EXPECT_EQ(kept.command, "snl cpu.1 > snl.log");
  EXPECT_EQ(kept.warnings, 30);
  EXPECT_EQ(kept.fresh.size(), 30u);
  EXPECT_FALSE(output.Kept(ChartStep::Implementation).present);
}

// A tool may write a line with no end in sight, or bytes that are no text. The window has to stay
// usable and still tell how much was left out.
TEST_F(TOUT01FTest, HugeAndBinaryLinesAreShownCutAndEscaped) {
  launcher.nextPid = 77;
  ToolStart waited({.command = Command("exebat.bat"),
                    .toolLine = "snl cpu.1 > snl.log",
                    .outputFile = log});
  waited.Announce();
  // 32 shifted left by 20 bits is 33,554,432 bytes, all in one line.
  const std::size_t huge = std::size_t{32} << 20;
  // Written without a line end, so the reader meets an unfinished line first and learns its full
  // length only from the next write.
  Write(std::string(huge, 'x'));
  // The length 12 is given because the text holds a zero byte, at which a plain literal would end:
  // 3 for "bin", 2 control bytes, 3 for "ary", 1 escape and 3 for "[2J". The literal is split
  // after \x01 because the "a" that follows would be read as part of the hex number.
  Write("\r\n" +
        std::string("bin\0\x01"
                    "ary\x1B[2J",
                    12) +
        "\r\nend\r\n");
  ASSERT_TRUE(Shows("end"));
  const QString text =
      Control<QPlainTextEdit>(window, "txtOutput")->toPlainText();
  // The first kMaxLineBytes characters stay, and the note gives the length of the whole line, not
  // of the part cut off.
  EXPECT_TRUE(text.startsWith(QString(kMaxLineBytes, 'x') + " [line cut: " +
                              QString::number(huge) + " bytes]\n"))
      << text.left(80).toStdString();
  // Control bytes appear as visible \x codes, so an escape sequence in a log has no effect on the
  // view.
  EXPECT_TRUE(text.contains("bin\\x00\\x01ary\\x1B[2J"))
      << text.right(80).toStdString();
  EXPECT_LT(text.size(), static_cast<qsizetype>(2 * kMaxLineBytes));
}

// The cut must also hold on the second way into the view, where lines that have scrolled out are
// read from the file again.
TEST_F(TOUT01FTest, HugeLineReadBackFromTheLogIsCut) {
  const std::string huge(std::size_t{8} << 20, 'y');
  std::string text = "Warning: early\r\n" + huge + "\r\n";
  // Ten lines more than the view holds push both the warning and the huge line out, so ShowLine
  // has to go back to the log.
  for (std::size_t i = 0; i < kShownLines + 10; ++i)
    text += "filler " + std::to_string(i) + "\r\n";
  GoodRun(text);
  window.ShowLine(1);
  auto* view = Control<QPlainTextEdit>(window, "txtOutput");
  EXPECT_EQ(view->textCursor().selectedText(), "Warning: early");
  // The line alone has 8,388,608 bytes, so staying below 1,048,576 characters shows that it was
  // cut on reading back.
  EXPECT_LT(view->toPlainText().size(), static_cast<qsizetype>(1 << 20));
  EXPECT_TRUE(view->toPlainText().contains(
      " [line cut: " + QString::number(huge.size()) + " bytes]"));
}

TEST_F(TOUT01FTest, WarningScrolledOutOfTheViewIsReadBackFromTheLog) {
  std::string text = "Warning: early\r\n";
  for (std::size_t i = 0; i < kShownLines + 10; ++i)
    text += "filler " + std::to_string(i) + "\r\n";
  GoodRun(text);
  auto* list = Control<QListWidget>(window, "lstNewWarnings");
  ASSERT_EQ(list->count(), 1);
  window.ShowLine(1);
  EXPECT_EQ(
      Control<QPlainTextEdit>(window, "txtOutput")->textCursor().selectedText(),
      "Warning: early");
}

// The output and the list of new warnings are read by a name, not as
// unnamed text.
TEST_F(TOUT01FTest, OutputAndWarningListHaveNames) {
  // Screen readers announce a control by its accessible name, and neither of these two has a
  // caption of its own to take one from.
  const struct {
    const char* control;
    const char* name;
  } rows[] = {{"txtOutput", "Tool Output"}, {"lstNewWarnings", "New Warnings"}};
  for (const auto& row : rows)
    EXPECT_EQ(Control<QWidget>(window, row.control)->accessibleName(),
              QString::fromLatin1(row.name))
        << row.control;
}

// Stop Tool has a key of its own: it stops the waited tool from the main
// window without the menu being opened first.
TEST_F(TOUT01FTest, StopToolKeyStopsAWaitedToolWithoutOpeningTheMenu) {
  InstallToolOutput();
  auto main = std::make_unique<QMainWindow>();
  QMenu* menu = main->menuBar()->addMenu(QStringLiteral("&Tools"));
  AddToolOutputMenuItems(menu, main.get());
  auto* stop = menu->findChild<QAction*>("mnuToolsStop");
  ASSERT_NE(stop, nullptr);
  // Checked before use: with an empty shortcut the key presses below would send nothing and the
  // first check would pass for the wrong reason.
  ASSERT_FALSE(stop->shortcut().isEmpty());
  main->show();
  main->activateWindow();
  // Shortcuts reach only the active window, so the test waits until the main window has become it.
  ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
  QTest::keySequence(main.get(), stop->shortcut());
  EXPECT_TRUE(launcher.sent.empty()) << "no tool: nothing to stop";
  {
    launcher.nextPid = 41;
    ToolStart waited(Command("qbuild -p Q1408PQ160-5 COUNTER COUNTER.bit"),
                     WindowStyle::Normal, Lifetime::Waited);
    waited.Announce();
    // The menu was never opened, so its aboutToShow signal has not run. The key must work without
    // the refresh that opening the menu brings.
    QTest::keySequence(main.get(), stop->shortcut());
    ASSERT_EQ(launcher.sent.size(), 1u);
    EXPECT_EQ(launcher.sent[0].first, 41);
  }
  ClearStepStopped();
  // The window with its menu goes first, while the tool output that its actions use is still
  // installed.
  main.reset();
  RemoveToolOutput();
}

TEST_F(TOUT01FTest, MenuStopsOnlyWhileAToolIsWaitedForAndOpensTheWindow) {
  auto parent = std::make_unique<QWidget>();
  auto* menu = new QMenu(parent.get());
  AddToolOutputMenuItems(menu, parent.get());
  auto* stop = menu->findChild<QAction*>("mnuToolsStop");
  auto* show = menu->findChild<QAction*>("mnuToolsOutput");
  ASSERT_NE(stop, nullptr);
  ASSERT_NE(show, nullptr);
  // Sent by hand, the signal makes the menu bring its items up to date without being shown on the
  // screen.
  emit menu->aboutToShow();
  EXPECT_FALSE(stop->isEnabled());
  {
    launcher.nextPid = 31;
    ToolStart waited(Command("qbuild -p Q1408PQ160-5 COUNTER COUNTER.bit"),
                     WindowStyle::Normal, Lifetime::Waited);
    waited.Announce();
    emit menu->aboutToShow();
    EXPECT_TRUE(stop->isEnabled());
    stop->trigger();
    ASSERT_EQ(launcher.sent.size(), 1u);
    EXPECT_EQ(launcher.sent[0].first, 31);
  }
  ClearStepStopped();

  InstallToolOutput();
  // Collects the visible Tool Output windows. QPointer turns null when its window is deleted,
  // which the end of the test relies on.
  auto opened = [] {
    std::vector<QPointer<TOUT01F>> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* tool = qobject_cast<TOUT01F*>(w);
          tool != nullptr && tool->isVisible())
        found.emplace_back(tool);
    return found;
  };
  const std::size_t before = opened().size(); // the fixture's own window
  // The fixture's window is not reused: the menu opens one of its own, so the count grows by one.
  show->trigger();
  ASSERT_EQ(opened().size(), before + 1);
  show->trigger(); // a second time: the same window
  const auto all = opened();
  ASSERT_EQ(all.size(), before + 1);
  QPointer<TOUT01F> fromMenu;
  // Two windows are open now, and the one that is not the fixture's must have come from the menu.
  for (const auto& tool : all)
    if (tool.data() != &window)
      fromMenu = tool;
  ASSERT_FALSE(fromMenu.isNull());
  // Not a child of the main window: a step's dialog disabling that window
  // leaves Stop usable.
  parent->setEnabled(false);
  // In Qt, disabling a widget disables its children as well, so a child window would fail here.
  EXPECT_TRUE(fromMenu->isEnabled());
  // It goes with the main window.
  parent.reset();
  // A deletion asked for with deleteLater waits for the event loop. As none runs here, the pending
  // deletions are carried out directly.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(fromMenu.isNull());
  RemoveToolOutput();
  // Makes the fixture's output the watcher again after the installed one has been removed.
  SetToolWatcher(&output);
}

// Without an output file there is nothing to follow, so the view holds one line about the program,
// and its end changes from ", running" to the exit status.
TEST_F(TOUT01FTest, ProgramWithoutConsoleOutputIsOneLine) {
  {
    launcher.nextPid = 41;
    ToolStart waited(Command("kdesk.exe"), WindowStyle::Normal,
                     Lifetime::Waited);
    waited.Announce();
    EXPECT_TRUE(Control<QPlainTextEdit>(window, "txtOutput")
                    ->toPlainText()
                    .endsWith(", running"));
    (void)waited.End(ToolResult::ExitedWith(3));
  }
  const QString text =
      Control<QPlainTextEdit>(window, "txtOutput")->toPlainText();
  EXPECT_TRUE(text.startsWith("kdesk.exe: started ")) << text.toStdString();
  EXPECT_TRUE(text.endsWith(", exit status 3")) << text.toStdString();
  // The ending is written into the same line and not added as a second one.
  EXPECT_FALSE(text.contains('\n'));
  // No log, so no list of new warnings.
  EXPECT_TRUE(Control<QLabel>(window, "lblNewWarnings")->text().isEmpty());
}

// A step restored from a result cache: the window shows where it came
// from and the restored log under it, counts the log, and keeps it as the
// step's last output (what the pane counts); a tool's run after it starts
// a fresh view.
TEST_F(TOUT01FTest, ARestoredStepShowsWhereFromAndTheRestoredLog) {
  // Write returns the path of the new file, which the run then names as its log.
  const std::string restoredLog = dir.Write(
      "COUNTER.OUT", "qbuild: COUNTER\r\nWarning: P3 unused\r\ndone\r\n");
  RunRow run;
  run.step = ChartStep::Implementation;
  run.design = "COUNTER.1";
  run.directory = dir.Path();
  run.started = RunClock::now();
  // Nothing ran, so the restore begins and ends at the same moment.
  run.ended = run.started;
  run.log = restoredLog;
  // A time of no known form is shown as it is.
  run.restored = RestoredFrom{"team", "2027-01-03 18:02", "3.0",
                              std::string(64, 'e'), 2'472'000};
  // Called directly and not through a tool start: no process, pid or growing file is involved.
  output.ShowRestored(run);
  // The saved time is given in milliseconds: 2,472,000 are 2472 seconds, that is 41 minutes and 12
  // seconds.
  const std::string words =
      "restored from the team cache (made 2027-01-03 18:02, 41:12 saved)";
  // The origin comes first, then the log with its "\r\n" turned into line breaks and without an
  // empty line at the end.
  EXPECT_EQ(Control<QPlainTextEdit>(window, "txtOutput")->toPlainText(),
            QString::fromStdString(words +
                                   "\nqbuild: COUNTER\nWarning: P3 unused\n"
                                   "done"));
  EXPECT_TRUE(Control<QLabel>(window, "lblTool")
                  ->text()
                  .startsWith(QString::fromStdString(words + ": started")));
  EXPECT_EQ(Control<QLabel>(window, "lblCounts")->text(),
            "Errors: 0  Warnings: 1");
  EXPECT_EQ(window.windowTitle(), "Tool Output - Implementation");
  const KeptOutput& kept = output.Kept(ChartStep::Implementation);
  EXPECT_TRUE(kept.present);
  // The words about the origin take the place of a command, since no tool was run.
  EXPECT_EQ(kept.command, words);
  EXPECT_EQ(kept.log, restoredLog);
  EXPECT_EQ(kept.warnings, 1);
  EXPECT_EQ(kept.design, "COUNTER.1");
  // There is no process behind a restore, so there is nothing to stop.
  EXPECT_FALSE(Control<QPushButton>(window, "cmdStop")->isEnabled());

  GoodRun("snl: CPU.1\r\n0 error(s)\r\n");
  EXPECT_FALSE(Control<QPlainTextEdit>(window, "txtOutput")
                   ->toPlainText()
                   .contains("restored from"));
}

// With a record open, the warnings to compare with live there, and no .wrn file appears beside the
// log.
TEST_F(TOUT01FTest, WithARunRecordTheGoodRunsWarningsAreKeptInIt) {
  InstallFlow();
  ASSERT_TRUE(Monitor()->Record().Open(dir / kRunRecordFileName))
      << Monitor()->Record().Error();
  GoodRun("Warning: unused pin P3\r\n0 error(s), 1 warning(s)\r\n");
  // The record is asked with the normalised path, so different spellings of one path lead to the
  // same entry. It is read here because the next good run brings new warnings.
  const auto kept = Monitor()->Record().GoodWarnings(
      std::filesystem::path(log).lexically_normal().string());
  EXPECT_FALSE(std::filesystem::exists(dir / "snl.wrn"));
  GoodRun("Warning: unused pin P3\r\nWarning: N4 floats\r\n"
          "0 error(s), 2 warning(s)\r\n");
  auto* list = Control<QListWidget>(window, "lstNewWarnings");
  ASSERT_EQ(list->count(), 1);
  EXPECT_EQ(list->item(0)->text(), "2: Warning: N4 floats");
  // Removed before the last checks, so that a failing ASSERT does not leave the flow installed for
  // other tests.
  RemoveFlow();
  ASSERT_TRUE(kept);
  EXPECT_EQ(*kept, std::vector<std::string>{"Warning: unused pin P3"});
}

} // namespace
} // namespace kelt::flow

namespace kelt::flow {
namespace {

// A dialog shown as a step's dialogs are, and inside its modal loop a tool
// the step waits for: the strip below it says what runs and stops it.
TEST(RunningStrip, ADialogsWaitShowsTheCommandAndStopsIt) {
  StopRecorder launcher;
  InstallToolOutput();
  // Has to come before the dialog is shown, which then gets its strip without doing anything
  // itself.
  AttachRunningStrips();
  QWidget main;
  main.setObjectName("FMMAIN");
  main.show();
  auto* dialog = new QDialog(&main);
  dialog->resize(400, 300);
  // The values are gathered inside the modal loop and checked after it, once the dialog has
  // closed.
  bool shown = false;
  bool hiddenAfter = false;
  QString running;
  bool outputOpened = false;
  // Queued before the dialog opens, the function runs only when the dialog's own event loop turns,
  // just as a step waits for its tool in there.
  QTimer::singleShot(0, dialog, [&] {
    {
      const RunStepScope step(ChartStep::Implementation);
      launcher.nextPid = 41;
      ToolStart waited(Command("qbuild -p q1200pq100-4 CPU CPU.bit"),
                       WindowStyle::Normal, Lifetime::Waited);
      waited.Announce();
      auto* strip = dialog->findChild<RunningStrip*>();
      ASSERT_NE(strip, nullptr);
      shown = strip->isVisible();
      running = Control<QLabel>(*strip, "lblRunning")->text();
      QTest::mouseClick(Control<QPushButton>(*strip, "cmdOutput"),
                        Qt::LeftButton);
      // Tool Output must have no parent: a modal dialog blocks its parent window, and a child of
      // that window would be blocked with it.
      for (QWidget* w : QApplication::topLevelWidgets())
        outputOpened =
            outputOpened || (w->objectName() == "TOUT01F" && w->isVisible() &&
                             w->parent() == nullptr);
      QTest::mouseClick(Control<QPushButton>(*strip, "cmdStop"),
                        Qt::LeftButton);
      (void)waited.End(ToolResult::EndUnknown());
      // Read after End, when no tool is waited for any more and the strip has to be gone.
      hiddenAfter = !strip->isVisible();
    }
    // Closes the dialog and so ends the modal loop. ShowDialog would not return without it.
    dialog->reject();
  });
  ShowDialog(&main, dialog, true);
  EXPECT_TRUE(shown);
  EXPECT_EQ(running.toStdString(),
            "Running: qbuild -p q1200pq100-4 CPU CPU.bit");
  EXPECT_TRUE(outputOpened) << "Tool Output is a window of no parent";
  ASSERT_EQ(launcher.sent.size(), 1u);
  EXPECT_EQ(launcher.sent[0], std::make_pair<std::int64_t>(41, false));
  EXPECT_TRUE(hiddenAfter);
  ClearStepStopped();
  delete dialog;
  // Having no parent, the window is not deleted along with the main one, so it is deleted here
  // before the tool output is removed. topLevelWidgets returns a list of its own, so deleting
  // inside the loop does not disturb it.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "TOUT01F")
      delete w;
  RemoveToolOutput();
}

} // namespace
} // namespace kelt::flow
