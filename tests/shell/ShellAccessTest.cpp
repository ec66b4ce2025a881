// The shell's windows as a screen reader and a keyboard user meet them: the
// values in labels read as shown, the message line cut in Narrow and whole
// in its tooltip, the captions inside the window in Large, and the main
// window's focus starting on Design Entry and going down the flow.
#include "core/StartupHooks.h"
#include "core/VerificationReport.h"
#include "project/ProjectStatus.h"
#include "shell/FMABOUT.h"
#include "shell/FMMAIN.h"
#include "shell/SETT01F.h"
#include "shell/STAT01F.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/WidgetChecks.h"
#include "ui/ElidedLabel.h"

#include <QAction>
#include <QCoreApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include <memory>

namespace kelt {
namespace {

using test::AccessibleName;
using test::LabelsNotReadAsShown;

// The status table outlives a test, so the keys from STATUS_DESIGN_NAME to STATUS_PART are reset
// first and nothing of the previous test shows through. An empty project stops there and family is
// ignored; any other project also gets a fixed design, type and part.
void SetStatus(const std::string& project, const std::string& family) {
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
    ProjectStatus(key, STATUS_RESET);
  if (!project.empty()) {
    ProjectStatus(STATUS_PROJECT, project);
    ProjectStatus(STATUS_DESIGN_NAME, "TOP.1");
    ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
    ProjectStatus(STATUS_PART, "Q1203PG84-5");
    ProjectStatus(STATUS_FAMILY, family);
  }
}

// The window is made through a function pointer inside the test body, because a QWidget must not
// be built before the QApplication exists, and parameters may be set up earlier than that.
struct WindowCase {
  const char* name;
  std::unique_ptr<QWidget> (*make)();
};

std::unique_ptr<QWidget> StatusWithValues() {
  SetStatus("/home/designer/cpu", "QF1200A");
  return std::make_unique<STAT01F>();
}
std::unique_ptr<QWidget> StatusEmpty() {
  SetStatus("", "");
  return std::make_unique<STAT01F>();
}
std::unique_ptr<QWidget> Settings() {
  return std::make_unique<SETT01F>();
}
std::unique_ptr<QWidget> About() {
  return std::make_unique<FMABOUT>();
}
std::unique_ptr<QWidget> MainWindowWithAMessage() {
  // The message is put straight into the label without ShowAtLoad, as the labels can be read in a
  // window that was not shown.
  auto window = std::make_unique<FMMAIN>();
  window->findChild<QLabel*>("lblMsg")->setText("Reading qmdevs.ptl");
  return window;
}

// GoogleTest accepts letters, digits and underscores in a test name and wants each name once per
// suite, so the name fields have to keep to that.
std::string CaseName(const ::testing::TestParamInfo<WindowCase>& testInfo) {
  return testInfo.param.name;
}

class LabelsReadAsShown : public ::testing::TestWithParam<WindowCase> {};

TEST_P(LabelsReadAsShown, EveryLabelReadsItsText) {
  // Declared before the window so that it is destroyed after it and still takes what the window
  // says while closing.
  test::RecordingUserPort user;
  // The report is shared by the whole program; clearing it and adding one line gives Settings the
  // same text whichever test ran before.
  ClearVerificationReport();
  AppendReportLine("  ENVIRONMENT");
  const std::unique_ptr<QWidget> window = GetParam().make();
  EXPECT_EQ(LabelsNotReadAsShown(window.get()), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LabelsReadAsShown,
    ::testing::Values(WindowCase{"StatusWithValues", StatusWithValues},
                      WindowCase{"StatusEmpty", StatusEmpty},
                      WindowCase{"Settings", Settings},
                      WindowCase{"About", About},
                      WindowCase{"MainWindowWithAMessage",
                                 MainWindowWithAMessage}),
    CaseName);

class DialogKeys : public ::testing::TestWithParam<WindowCase> {};

// Enter is OK and Escape closes, wherever the focus starts.
TEST_P(DialogKeys, EnterIsOkAndEscapeCloses) {
  test::RecordingUserPort user;
  // About shows its OK button when it is opened from the menu, so the flag has to be set before
  // the dialog is made.
  SetAboutFromMenu(true);
  for (const auto& [key, result] :
       {std::pair{Qt::Key_Return, QDialog::Accepted},
        std::pair{Qt::Key_Escape, QDialog::Rejected}}) {
    // The key closes the dialog, so each key gets a newly made one.
    const std::unique_ptr<QWidget> window = GetParam().make();
    auto* dialog = qobject_cast<QDialog*>(window.get());
    ASSERT_NE(dialog, nullptr);
    test::FocusWithTab(dialog, 0);
    test::PressKey(dialog, key);
    // A new QDialog already has the result Rejected, so for Escape it is the visibility check
    // below that proves the closing.
    EXPECT_EQ(dialog->result(), result) << key;
    EXPECT_FALSE(dialog->isVisible()) << key;
  }
  SetAboutFromMenu(false);
}

INSTANTIATE_TEST_SUITE_P(Dialogs, DialogKeys,
                         ::testing::Values(WindowCase{"Status", StatusEmpty},
                                           WindowCase{"Settings", Settings},
                                           WindowCase{"About", About}),
                         CaseName);

TEST(StatusAccess, ValuesAreDescribedByTheirCaptions) {
  SetStatus("/home/designer/cpu", "QF1400");
  STAT01F dialog;
  auto* family = dialog.findChild<QLabel*>("lblFamily");
  ASSERT_NE(family, nullptr);
  EXPECT_EQ(AccessibleName(family), "QF1400");
  // The caption on the form ends in a colon, \"Family:\", which the description leaves out.
  EXPECT_EQ(family->accessibleDescription(), "Family");
}

class MainWindowAccess : public ::testing::Test {
protected:
  void SetUp() override { SetStatus("", ""); }
  test::RecordingUserPort user;
};

TEST_F(MainWindowAccess, NarrowMessageLineIsCutAndWholeInItsTooltip) {
  FMMAIN window;
  window.ShowAtLoad();
  auto* line = window.findChild<ElidedLabel*>("lblMsg");
  ASSERT_NE(line, nullptr);
  const QString message =
      "Reading in Corvat device data for family: QF1400. Please wait...";
  // The tooltip the label gives when the pointer rests on it.
  auto tooltip = [line] {
    QToolTip::hideText();
    // The event carries the same spot in label and screen coordinates. sendEvent returns after the
    // label has handled it, so the tooltip can be read at once; an empty string stands for no
    // tooltip.
    QHelpEvent ask(QEvent::ToolTip, QPoint(2, 2),
                   line->mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(line, &ask);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  // ShowAtLoad brings up Large, where the message fits and so needs no tooltip.
  line->setText(message);
  EXPECT_EQ(line->ShownText(), message);
  EXPECT_TRUE(tooltip().isEmpty());

  window.findChild<QAction*>("mnuSysExperienced")->trigger();
  const QString shown = line->ShownText();
  // Stops here if nothing was cut, since the checks below need the ellipsis as the last character:
  // chopped(1) takes it off, and what is left must be the beginning of the message.
  ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(message.startsWith(shown.chopped(1)));
  auto* frame = window.findChild<QWidget*>("picMsg");
  // QRect::right() is the last pixel inside: for left 0 and width 100 it gives 99, so the text may
  // end at 99 + 1 = 100.
  EXPECT_LE(line->x() + line->fontMetrics().horizontalAdvance(shown),
            frame->contentsRect().right() + 1);
  EXPECT_EQ(tooltip(), message);
  QToolTip::hideText();
  EXPECT_EQ(AccessibleName(line), message.toStdString());
  EXPECT_EQ(line->accessibleDescription(), "Message");
}

TEST_F(MainWindowAccess, LargeCaptionsStayInsideTheChartBesideTheirButtons) {
  FMMAIN window;
  window.ShowAtLoad();
  const QRect inside = window.findChild<QWidget*>("picMain")->contentsRect();
  for (int i = 0; i < kFlowButtonCount; ++i) {
    const auto button = static_cast<FlowButton>(i);
    QLabel* caption = window.CaptionLabel(button);
    SCOPED_TRACE(caption->objectName().toStdString());
    EXPECT_TRUE(inside.contains(caption->geometry()))
        << caption->geometry().right() << " > " << inside.right();
    // A narrowed caption wraps; its lines still fit its height.
    EXPECT_LE(caption->heightForWidth(caption->width()), caption->height());
    // Each caption is held against every button, not just its own, since a wide one could run into
    // the next column.
    for (int j = 0; j < kFlowButtonCount; ++j)
      EXPECT_FALSE(caption->geometry().intersects(
          window.FlowButtonWidget(static_cast<FlowButton>(j))->geometry()));
  }
}

TEST_F(MainWindowAccess, FocusStartsOnDesignEntryAndTabsDownTheFlow) {
  FMMAIN window;
  window.ShowAtLoad();
  // Seven Tabs give eight names, the starting focus and one after each Tab. The last repeats the
  // first, which shows that the chain closes after seven buttons with no other stop between.
  EXPECT_EQ(test::FocusWithTab(&window, 7),
            (std::vector<std::string>{"cmdScriba", "cmdFunSim", "cmdFunWave",
                                      "cmdCorvat", "cmdTimSim", "cmdTimWave",
                                      "cmdDownLoad", "cmdScriba"}));
}

} // namespace
} // namespace kelt
