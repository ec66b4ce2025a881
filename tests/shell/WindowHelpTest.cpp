// F1 and the Help buttons of the main window and of the windows beyond the
// chart's dialogs: each opens the help window at its own topic, and that
// topic is in the help file.
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "explore/EXPL01F.h"
#include "flow/FlowStatusPane.h"
#include "flow/HIST01F.h"
#include "flow/TOUT01F.h"
#include "flow/ToolOutput.h"
#include "record/RunRecord.h"
#include "shell/FMMAIN.h"
#include "tests/support/RecordingUserPort.h"
#include "ui/HelpWindow.h"
#include "update/UPDT01F.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace kelt {
namespace {

// Runs one test over a table of windows and checks that F1 and, where there is one, the Help
// button bring up the right topic. A row holds the topic number and a factory rather than a
// widget, because rows are made when tests are registered, before a test body runs. SetUp installs
// the help window and its file, the test builds the window and sends the input, and Shown reads
// back the topic on display.
struct WindowHelpCase {
  const char* name;
  int context;
  bool helpButton;
  std::function<std::unique_ptr<QWidget>()> make;
};
// gtest finds this by argument-dependent lookup and prints the row's name in its messages instead
// of the bytes of the struct.
void PrintTo(const WindowHelpCase& c, std::ostream* os) {
  *os << c.name;
}

class WindowHelp : public ::testing::TestWithParam<WindowHelpCase> {
protected:
  void SetUp() override {
    InstallHelpWindow();
    SetHelpFilePath(KELT_HELP_FILE);
  }
  // The help window, viewer and file path outlive a test, and a row with a button ends with the
  // window still open, so they are cleared here before the next row.
  void TearDown() override {
    CloseHelpWindow();
    SetHelpViewer(nullptr);
    SetHelpFilePath("");
  }
  // The anchor the help window shows, empty when none opened.
  static QString Shown() {
    const HelpWindow* help = ExistingHelpWindow();
    // A hidden help window counts as none, so a topic left over from an earlier opening cannot
    // satisfy a check.
    return help != nullptr && help->isVisible() ? help->CurrentAnchor()
                                                : QString();
  }

  test::RecordingUserPort user;
};

TEST_P(WindowHelp, F1AndTheHelpButtonOpenTheWindowsTopic) {
  const WindowHelpCase& c = GetParam();
  std::unique_ptr<QWidget> window = c.make();
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // The key goes to the focused child, as real typing would, or to the window itself when no child
  // has the focus.
  QWidget* focused =
      window->focusWidget() != nullptr ? window->focusWidget() : window.get();
  QTest::keyClick(focused, Qt::Key_F1);
  EXPECT_EQ(Shown(), QString::number(c.context)) << "F1";
  // Closed in between, so that the second check passes only if the button itself opens the window
  // again.
  CloseHelpWindow();

  auto* button = window->findChild<QPushButton*>("cmdHelp");
  if (!c.helpButton) {
    EXPECT_EQ(button, nullptr);
  } else {
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->accessibleName(), "Help");
    button->click();
    EXPECT_EQ(Shown(), QString::number(c.context)) << "Help button";
  }
  EXPECT_TRUE(user.boxes.empty());
}

flow::RunRecord& Record() {
  static flow::RunRecord record;
  return record;
}
flow::ToolOutput& Output() {
  static flow::ToolOutput output;
  return output;
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowHelp,
    ::testing::Values(
        WindowHelpCase{"main_window", HELP_MAIN_WINDOW, false,
                       [] { return std::make_unique<FMMAIN>(); }},
        WindowHelpCase{"flow_status_pane", HELP_FLOW_STATUS, false,
                       [] {
                         // The braces value-initialise the array, so the pane gets kChartStepCount
                         // null button pointers.
                         return std::make_unique<flow::FlowStatusPane>(
                             std::array<QToolButton*, kChartStepCount>{});
                       }},
        WindowHelpCase{
            "tool_output", HELP_TOOL_OUTPUT, true,
            [] { return std::make_unique<flow::TOUT01F>(Output()); }},
        WindowHelpCase{
            "history", HELP_HISTORY, true,
            [] { return std::make_unique<flow::HIST01F>(Record()); }},
        WindowHelpCase{"bring_up_to_date", HELP_BRING_UP_TO_DATE, true,
                       [] {
                         return std::make_unique<flow::UPDT01F>(
                             std::vector<flow::PlannedStep>{});
                       }},
        WindowHelpCase{"explore", HELP_EXPLORE, true,
                       [] { return std::make_unique<flow::EXPL01F>("kelt"); }}),
    [](const ::testing::TestParamInfo<WindowHelpCase>& row) {
      // gtest makes the test's name from this, so row names must be unique and keep to letters,
      // digits and underscores.
      return std::string(row.param.name);
    });

} // namespace
} // namespace kelt
