// The two synthesis dialogs through their real widgets (offscreen): the
// twips layout, the delay and iteration boxes kept in step with their
// scroll bars, the range messages, OK storing and Cancel keeping, the
// Advanced, library, pin-constraint and Help buttons.
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "project/ProjectStatus.h"
#include "synth/SYNA01F.h"
#include "synth/SYNO01F.h"
#include "tests/support/FindControl.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetChecks.h"
#include "ui/WindowUtilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace kelt {
namespace {

using test::Child;

// Opens the synthesis dialogs without a user, works their widgets by object name and checks the
// widgets, the recorded boxes and launches, and the option records. A dialog takes its values from
// the records, so tests set a record before they construct the dialog and read it again after OK
// or Cancel. Px and TwipsRect turn the layout's twips into pixels for the dialog at hand. The
// records, the project status and the help viewer outlive a test, so SetUp and TearDown reset
// them.
int Px(int twips, const QWidget* w) {
  return static_cast<int>(std::lround(twips / DialogTwipsPerPixel(w)));
}

// Position and size are each rounded on their own, not the right and bottom edges. At 15 twips a
// pixel, 120, 120, 2415, 1455 gives 8, 8, 161, 97.
QRect TwipsRect(int left, int top, int width, int height, const QWidget* w) {
  return QRect(Px(left, w), Px(top, w), Px(width, w), Px(height, w));
}

// Types into a box as the user would (focus, then keys).
void Type(QLineEdit* box, const QString& text) {
  // With the old text selected, the first key replaces it. The keys arrive one at a time, so the
  // dialog reacts to each partial text as well.
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, text);
}

class SynthesisForms : public ::testing::Test {
protected:
  // Both records go back to their defaults for every test; only the entity is then changed, to
  // upper case as the dialog itself would turn it.
  void SetUp() override {
    InitSynthesisOptions();
    InitSynthesisAdvancedOptions();
    SynthesisAdvancedOptions().entityName = "TOP";
    ProjectStatus(STATUS_PROJECT, project);
  }
  void TearDown() override {
    ProjectStatus(STATUS_PROJECT, STATUS_RESET);
    // A test's viewer may hold references to its local variables, so it must not stay installed
    // after the test.
    SetHelpViewer({});
    SetHelpFilePath({});
  }

  test::TempDir dir;
  // Made from dir, which therefore has to be declared before it.
  std::string project = dir.MakeDir("proj");
  test::RecordingUserPort user;
  test::JournalingLauncher launcher;
};

TEST_F(SynthesisForms, OptionsDialogShowsTheRecordInItsLayout) {
  // Set before the dialog is constructed, since the checked buttons below must reflect the record.
  SynthesisOptions().optimization = OPTIMIZE_SPEED;
  SynthesisOptions().collapsing = COLLAPSE_MEDIUM;
  SYNO01F dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), "Synthesis Options");
  EXPECT_EQ(Child<QGroupBox>(&dialog, "Mh3dFrame2")->geometry(),
            TwipsRect(120, 120, 2415, 1455, &dialog));
  EXPECT_EQ(Child<QGroupBox>(&dialog, "Mh3dFrame4")->geometry(),
            TwipsRect(2640, 120, 1215, 1455, &dialog));
  EXPECT_EQ(Child<QGroupBox>(&dialog, "Mh3dFrame3")->geometry(),
            TwipsRect(3960, 120, 1335, 1815, &dialog));
  EXPECT_EQ(Child<QGroupBox>(&dialog, "Mh3dFrame1")->title(),
            "Corvat Transformations");
  // For the check boxes only the corner is compared, so their size is left open.
  EXPECT_EQ(Child<QCheckBox>(&dialog, "del_check")->geometry().topLeft(),
            QPoint(Px(120, &dialog), Px(1680, &dialog)));
  EXPECT_EQ(Child<QCheckBox>(&dialog, "tgt_sch")->geometry().topLeft(),
            QPoint(Px(120, &dialog), Px(2520, &dialog)));
  EXPECT_EQ(Child<QRadioButton>(&dialog, "opt_speed")->geometry().top(),
            Px(960, &dialog));
  EXPECT_TRUE(Child<QRadioButton>(&dialog, "opt_speed")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(&dialog, "cpu_high")->isChecked());
  EXPECT_TRUE(Child<QRadioButton>(&dialog, "flat_medium")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(&dialog, "xil_iopad")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(&dialog, "xil_vlpack")->isChecked());
  EXPECT_EQ(Child<QPushButton>(&dialog, "clearwork_button")->text(),
            "Clear &Working Library");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "del_value")->text(), "50");
  EXPECT_EQ(Child<QScrollBar>(&dialog, "del_scroll")->value(), 50);
  // The delay is off by default, so its box and scroll bar show 50 but cannot be changed until
  // del_check is ticked.
  EXPECT_FALSE(Child<QLineEdit>(&dialog, "del_value")->isEnabled());
  EXPECT_FALSE(Child<QScrollBar>(&dialog, "del_scroll")->isEnabled());
}

// The button that opens another dialog says so ("..."); the options
// dialog's letters have one meaning each.
TEST_F(SynthesisForms, AdvancedButtonOpensADialogAndSaysSo) {
  SYNO01F dialog(nullptr);
  auto* advanced = Child<QPushButton>(&dialog, "advanced_button");
  EXPECT_EQ(advanced->text(), "&Advanced...");
  EXPECT_EQ(advanced->accessibleName(), "Advanced...");
  // An empty list means that no Alt+letter belongs to more than one shown control.
  EXPECT_EQ(test::MnemonicClashes(&dialog), std::vector<std::string>{});
}

TEST_F(SynthesisForms, DelayBoxAndScrollBarInStep) {
  SYNO01F dialog(nullptr);
  auto* check = Child<QCheckBox>(&dialog, "del_check");
  auto* value = Child<QLineEdit>(&dialog, "del_value");
  auto* scroll = Child<QScrollBar>(&dialog, "del_scroll");
  // Ticks the box, which enables the delay controls; keys typed into a disabled box would be
  // ignored.
  check->click();
  EXPECT_TRUE(value->isEnabled());
  EXPECT_TRUE(scroll->isEnabled());

  scroll->setValue(30);
  EXPECT_EQ(value->text(), "30");
  // "1" and "15" are in range and move the scroll bar to 1 and 15. "150" is not: the message
  // appears once, the box falls back to "0" and the bar stays at 15.
  Type(value, "150");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Delay must be in the range 0 to 100");
  EXPECT_EQ(user.boxes[0].title, "Delay Target");
  EXPECT_EQ(value->text(), "0");
  EXPECT_EQ(scroll->value(), 15);

  Child<QPushButton>(&dialog, "ok_button")->click();
  // OK stores the scroll bar's 15 and not the "0" in the box.
  EXPECT_EQ(SynthesisOptions().delay, 15);
  EXPECT_EQ(SynthesisOptions().delayOn, 1);
}

TEST_F(SynthesisForms, OkStoresTheChoicesCancelKeepsThem) {
  {
    SYNO01F dialog(nullptr);
    Child<QRadioButton>(&dialog, "opt_none")->click();
    Child<QRadioButton>(&dialog, "cpu_low")->click();
    Child<QRadioButton>(&dialog, "flat_high")->click();
    Child<QCheckBox>(&dialog, "tgt_sch")->click();
    // setValue works on a disabled scroll bar, so Cancel has a changed delay to discard as well.
    Child<QScrollBar>(&dialog, "del_scroll")->setValue(80);
    Child<QPushButton>(&dialog, "cancel_button")->click();
  }
  // A freshly constructed record holds the defaults, so equality shows that none of the choices
  // above got through.
  EXPECT_EQ(SynthesisOptions(), SynthesisOptionsRecord{});
  {
    SYNO01F dialog(nullptr);
    Child<QRadioButton>(&dialog, "opt_none")->click();
    Child<QRadioButton>(&dialog, "cpu_low")->click();
    Child<QRadioButton>(&dialog, "flat_high")->click();
    // Both check boxes start ticked, so one click turns each off and the record is expected to
    // hold 0 for them.
    Child<QCheckBox>(&dialog, "tgt_sch")->click();
    Child<QCheckBox>(&dialog, "xil_vlpack")->click();
    Child<QPushButton>(&dialog, "ok_button")->click();
  }
  // Only the changed fields are set, so the comparison also catches a field that OK altered
  // without being asked.
  SynthesisOptionsRecord expected;
  expected.optimization = OPTIMIZE_NONE;
  expected.cpuEffort = CPU_EFFORT_LOW;
  expected.collapsing = COLLAPSE_HIGH;
  expected.generateSchematic = 0;
  expected.packClbs = 0;
  EXPECT_EQ(SynthesisOptions(), expected);
}

TEST_F(SynthesisForms, AdvancedOkSurvivesCancelOfTheOptions) {
  SYNO01F dialog(nullptr);
  bool shown = false;
  // The click on the Advanced button returns only when the modal dialog has closed, so the work
  // inside it is queued beforehand and runs in that dialog's own event loop.
  QTimer::singleShot(0, [&shown] {
    auto* advanced = qobject_cast<SYNA01F*>(QApplication::activeModalWidget());
    // A failed ASSERT leaves only this lambda, not the test; shown then stays false and is checked
    // at the end.
    ASSERT_NE(advanced, nullptr);
    shown = true;
    EXPECT_EQ(advanced->windowTitle(), "Synthesis Advanced Options");
    Type(Child<QLineEdit>(advanced, "oper_volt"), "3.3 v");
    Child<QPushButton>(advanced, "ok_button")->click();
  });
  Child<QPushButton>(&dialog, "advanced_button")->click();
  Child<QPushButton>(&dialog, "cancel_button")->click();
  EXPECT_TRUE(shown);
  // Typed letters turn into upper case; the blank stays.
  EXPECT_EQ(SynthesisAdvancedOptions().voltage, "3.3 V");
}

TEST_F(SynthesisForms, AdvancedDialogRules) {
  SynthesisAdvancedOptions().iterations = 4;
  SYNA01F dialog(nullptr);
  EXPECT_EQ(Child<QGroupBox>(&dialog, "Mh3dFrame1")->geometry(),
            TwipsRect(3120, 120, 2895, 2175, &dialog));
  EXPECT_EQ(Child<QGroupBox>(&dialog, "Mh3dFrame2")->geometry(),
            TwipsRect(120, 1800, 2775, 1815, &dialog));
  EXPECT_EQ(Child<QCheckBox>(&dialog, "ignore_time")->geometry().top(),
            Px(840, &dialog));
  EXPECT_EQ(Child<QRadioButton>(&dialog, "hier_postdiss")->geometry().top(),
            Px(1680, &dialog));
  EXPECT_EQ(Child<QLineEdit>(&dialog, "ent_name")->text(), "TOP");
  auto* only = Child<QCheckBox>(&dialog, "vhdl_only");
  auto* count = Child<QLineEdit>(&dialog, "iter_count");
  auto* slider = Child<QScrollBar>(&dialog, "iter_slider");
  EXPECT_EQ(count->text(), "4");
  EXPECT_EQ(slider->value(), 4);
  EXPECT_TRUE(Child<QRadioButton>(&dialog, "hier_maint")->isChecked());

  // The hierarchy choice drives vhdl_only: hier_prediss and hier_preflat tick it, hier_maint
  // clears it.
  Child<QRadioButton>(&dialog, "hier_prediss")->click();
  EXPECT_TRUE(only->isChecked());
  Child<QRadioButton>(&dialog, "hier_maint")->click();
  EXPECT_FALSE(only->isChecked());
  Child<QRadioButton>(&dialog, "hier_preflat")->click();
  EXPECT_TRUE(only->isChecked());

  slider->setValue(6);
  EXPECT_EQ(count->text(), "6");
  // "1" is accepted and moves the slider to 1; "12" is out of range, so the message appears and
  // the box goes back to "1". Here box and slider end up equal, unlike the delay pair.
  Type(count, "12");
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Iterations must be in the range 1 to 9");
  EXPECT_EQ(user.boxes[0].title, "Iterations");
  EXPECT_EQ(count->text(), "1");
  EXPECT_EQ(slider->value(), 1);

  Child<QPushButton>(&dialog, "ok_button")->click();
  EXPECT_EQ(SynthesisAdvancedOptions().hierarchy, HIER_FLATTEN_PRE);
  // The tick came from choosing hier_preflat, not from a click on the box, and is stored all the
  // same.
  EXPECT_EQ(SynthesisAdvancedOptions().onlyCompileVhdl, 1);
  EXPECT_EQ(SynthesisAdvancedOptions().iterations, 1);
}

TEST_F(SynthesisForms, AdvancedCancelKeepsTheRecord) {
  // A copy, not a reference; otherwise the last line would compare the record with itself.
  const SynthesisAdvancedOptionsRecord before = SynthesisAdvancedOptions();
  SYNA01F dialog(nullptr);
  Type(Child<QLineEdit>(&dialog, "ent_name"), "other");
  Child<QRadioButton>(&dialog, "hier_postflat")->click();
  Child<QPushButton>(&dialog, "cancel_button")->click();
  EXPECT_EQ(SynthesisAdvancedOptions(), before);
}

TEST_F(SynthesisForms, PinButtonUsesTheEntityAsTyped) {
  // The folder is in upper case because "new" typed below becomes "NEW", and paths are
  // case-sensitive here.
  dir.Write("proj/synth/NEW/NEW.pdf", "delays\r\n");
  SYNA01F dialog(nullptr);
  Type(Child<QLineEdit>(&dialog, "ent_name"), "new");
  Child<QPushButton>(&dialog, "pin_button")->click();

  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "notepad.exe");
  ASSERT_FALSE(launcher.keyGroups.empty());
  std::string typed;
  // The keys may be sent in several groups, so they are joined before comparing and the split
  // itself is not tested.
  for (const std::string& group : launcher.keyGroups) {
    typed += group;
  }
  EXPECT_EQ(typed, "%fo" + dir.Path() + "/proj/synth/NEW/NEW.mcm{ENTER}");
  // Not confirmed: the record keeps its entity.
  EXPECT_EQ(SynthesisAdvancedOptions().entityName, "TOP");
}

TEST_F(SynthesisForms, ClearWorkingLibraryRunsInTheProject) {
  SYNO01F dialog(nullptr);
  Child<QPushButton>(&dialog, "clearwork_button")->click();
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Minimized);
  // The command is checked in the batch file the step wrote to the project directory, with each
  // word in its own single quotes and the output sent to the log.
  const std::string batch = test::ReadBytes(dir / "proj/quillon1.bat");
  EXPECT_NE(batch.find("'/stand-in/bin/snth' '-cleanup' > 'quillon1.log'"),
            std::string::npos)
      << batch;
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(SynthesisForms, HelpButtonsOpenTheirTopics) {
  std::vector<int> contexts;
  SetHelpFilePath(dir / "kelt.HLP");
  SetHelpViewer([&contexts](const std::string&, int, int context) {
    contexts.push_back(context);
  });
  SYNO01F options(nullptr);
  Child<QPushButton>(&options, "help_button")->click();
  SYNA01F advanced(nullptr);
  Child<QPushButton>(&advanced, "help_button")->click();
  // Comparing the whole list also checks the order and that each button opened help exactly once:
  // 800 for the options, 900 for the advanced dialog.
  EXPECT_EQ(contexts, (std::vector<int>{800, 900}));
}

} // namespace
} // namespace kelt
