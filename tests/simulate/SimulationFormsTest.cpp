// The simulation windows through their real widgets (offscreen): layout in
// pixels from the twips layout, upper-case typing, the command-file row,
// part selection and the OK that ends in Simora.
#include "SimulationFixture.h"

#include "core/FlowHooks.h"
#include "entry/DeviceData.h"
#include "project/PartTable.h"
#include "project/ProjectStatus.h"
#include "simulate/FSIM01F.h"
#include "simulate/FSIM02F.h"
#include "simulate/InstallSimulation.h"
#include "simulate/SimulationOptions.h"
#include "tests/support/FindControl.h"
#include "tests/support/WidgetChecks.h"
#include "ui/WindowUtilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>

namespace kelt {
namespace {

using test::SimulationProject;
using Lines = std::vector<std::string>;

using test::Child;

// Works the simulation and part selection windows with real mouse and key events, then checks the
// widgets, the status table, KELT.INI and the launcher's records. Px turns the twips of the layout
// into pixels at the window's own ratio, so expected positions follow the screen. A modal window
// blocks the call that opens it, so OnNextModal queues the test's action beforehand. PartForms
// swaps in a small part table, and the SimulationStep tests go through RunFlowHook, from the flow
// action to the started simulator.
int Px(int twips, const QWidget* w) {
  return static_cast<int>(std::lround(twips / DialogTwipsPerPixel(w)));
}

// Runs the action on the next modal dialog once it is shown.
void OnNextModal(std::function<void(QWidget*)> action) {
  // A zero timer fires when an event loop next runs, which is the modal window's own loop. Call
  // this before the click or hook that opens the window. A failed assertion leaves just this
  // lambda, not the test.
  QTimer::singleShot(0, [action] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    action(modal);
  });
}

TEST(FSIM01FForm, Qf1810FunctionalLayout) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1810", "");
  FSIM01F dialog(nullptr, false);
  EXPECT_EQ(dialog.windowTitle(), "Functional Simulation");
  EXPECT_EQ(dialog.height(), Px(2500, &dialog));
  EXPECT_EQ(dialog.width(), Px(6048, &dialog));
  auto* net = Child<QCheckBox>(&dialog, "Mh3dExeNet");
  auto* modules = Child<QCheckBox>(&dialog, "cbxDesign");
  auto* ok = Child<QPushButton>(&dialog, "cmdOK");
  ASSERT_TRUE(net && modules && ok);
  EXPECT_TRUE(net->isHidden());
  // Hidden yet checked: a QF1810 design is netlisted by snl and the user gets no way to switch
  // that off.
  EXPECT_TRUE(net->isChecked());
  EXPECT_FALSE(modules->isEnabled());
  EXPECT_FALSE(modules->isChecked());
  EXPECT_EQ(ok->geometry(), QRect(Px(240, &dialog), Px(1550, &dialog),
                                  Px(1200, &dialog), Px(432, &dialog)));
  EXPECT_EQ(ok->text(), "&OK");
  EXPECT_EQ(ok->accessibleName(), "OK");
  EXPECT_EQ(modules->text(),
            "  &Design Contains KMODS, RAM, ROM or ABELIX Modules");
  // The accessible name drops the two leading blanks and the ampersand that marks the Alt letter,
  // so a screen reader speaks plain words.
  EXPECT_EQ(modules->accessibleName(),
            "Design Contains KMODS, RAM, ROM or ABELIX Modules");
}

TEST(FSIM01FForm, TimingLayoutAndDisabledSelectPart) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FSIM01F dialog(nullptr, true);
  EXPECT_EQ(dialog.windowTitle(), "Timing Simulation");
  auto* modules = Child<QCheckBox>(&dialog, "cbxDesign");
  auto* select = Child<QPushButton>(&dialog, "CmdSelectPart");
  auto* text = Child<QLineEdit>(&dialog, "txtCmdFile");
  auto* reset = Child<QCheckBox>(&dialog, "cbxExecute");
  ASSERT_TRUE(modules && select && text && reset);
  // The question about modules belongs to the functional run, so the timing dialog hides its box,
  // and Select Part is greyed as well.
  EXPECT_TRUE(modules->isHidden());
  EXPECT_FALSE(select->isEnabled());
  EXPECT_EQ(select->text(), "Select &Part");
  EXPECT_EQ(text->y(), Px(120, &dialog));
  EXPECT_EQ(reset->y(), Px(750, &dialog));
  // The field stays greyed until the command file box is ticked.
  EXPECT_FALSE(text->isEnabled());
}

TEST(FSIM01FForm, CommandFileRowTypesUpperCase) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FSIM01F dialog(nullptr, false);
  auto* box = Child<QCheckBox>(&dialog, "cbxCmdFile");
  auto* text = Child<QLineEdit>(&dialog, "txtCmdFile");
  auto* browse = Child<QPushButton>(&dialog, "cmdCmdBrowse");
  ASSERT_TRUE(box && text && browse);
  dialog.show();
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(text->isEnabled());
  EXPECT_TRUE(browse->isEnabled());
  // Typed in lower case on purpose: the field itself must turn the letters into capitals.
  QTest::keyClicks(text, "run.cmd");
  EXPECT_EQ(text->text(), "RUN.CMD");
  QTest::mouseClick(box, Qt::LeftButton);
  // Unticking the box discards the typed name as well as greying the field.
  EXPECT_EQ(text->text(), "");
  EXPECT_FALSE(text->isEnabled());
}

TEST(FSIM01FForm, OkRunsTheNetlisterAndRemembersTheOptions) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  SimulationProject::SetToolOutput("snl", " 0 error(s)\r\n");
  {
    // The inner block destroys the dialog before the checks that follow, so the ready flag and the
    // options are shown to outlive it.
    FSIM01F dialog(nullptr, false);
    dialog.show();
    auto* reset = Child<QCheckBox>(&dialog, "cbxExecute");
    auto* modules = Child<QCheckBox>(&dialog, "cbxDesign");
    ASSERT_TRUE(reset && modules);
    QTest::mouseClick(reset, Qt::LeftButton); // clear the reset pulse
    QTest::mouseClick(Child<QPushButton>(&dialog, "cmdOK"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
  }
  EXPECT_TRUE(SimulationReady());
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"./exebat.bat", "notepad snl.log"}));
  EXPECT_EQ(project.Ini("FUNCSIM"), "SNL:cpu");
  EXPECT_EQ(SimulationOptions().functional.resetFlag, 0);
}

class PartForms : public ::testing::Test {
protected:
  // Replaces the process-wide loader with three fixed parts, so the lists in these tests do not
  // depend on device data. QF1400 has two packages and QF1520 one.
  void SetUp() override {
    SetPartTableLoader([] {
      PartTable() = {{"QF1400", "P100", "-4"},
                     {"QF1400", "T144", "-5"},
                     {"QF1520", "P84", "-3"}};
    });
  }
  // Puts the regular loader back, so later tests do not get the three made-up parts through it.
  void TearDown() override { InstallDeviceDataLoader(); }
};

TEST_F(PartForms, PackageSelectionFollowsThePartList) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FSIM02F dialog;
  EXPECT_EQ(dialog.windowTitle(), "Package Selection");
  auto* part = Child<QComboBox>(&dialog, "cmbPart");
  auto* package = Child<QComboBox>(&dialog, "cmbPackage");
  auto* speed = Child<QComboBox>(&dialog, "cmbSpeed");
  ASSERT_TRUE(part && package && speed);
  // Three table rows give two entries, as the family QF1400 is listed once for its two packages.
  EXPECT_EQ(part->count(), 2);
  part->setCurrentIndex(0);
  ASSERT_EQ(package->count(), 2);
  package->setCurrentIndex(1);
  // The second package is T144, which the table pairs with one speed, so the -4 of P100 must be
  // gone from the list.
  ASSERT_EQ(speed->count(), 1);
  EXPECT_EQ(speed->itemText(0), "-5");
  speed->setCurrentIndex(0);
  QTest::mouseClick(Child<QPushButton>(&dialog, "cmdOK"), Qt::LeftButton);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The part is the three choices joined without a separator: QF1400, T144 and -5.
  EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1400T144-5");
  EXPECT_EQ(project.Ini("design_part"), "QF1400T144-5");
}

// The keyboard and a screen reader: Tab goes down the lists and along the
// buttons, Enter is OK, Escape Cancel; the captions read as shown.
TEST_F(PartForms, KeyboardAndScreenReader) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  {
    FSIM02F dialog;
    // Six Tabs give seven names, because the starting control is listed too; the last Tab wraps
    // round to cmbPart.
    EXPECT_EQ(
        test::FocusWithTab(&dialog, 6),
        (std::vector<std::string>{"cmbPart", "cmbPackage", "cmbSpeed", "cmdOK",
                                  "cmdCancel", "cmdHelp", "cmbPart"}));
    EXPECT_EQ(test::LabelsNotReadAsShown(&dialog), std::vector<std::string>{});
    test::PressKey(&dialog, Qt::Key_Down); // the first part, back in cmbPart
    test::PressKey(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Choosing the part by key was enough: package and speed fell to the first ones listed for
    // QF1400, P100 and -4.
    EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1400P100-4");
  }
  FSIM02F dialog;
  test::FocusWithTab(&dialog, 0);
  test::PressKey(&dialog, Qt::Key_Escape);
  EXPECT_EQ(dialog.result(), QDialog::Rejected);

  FSIM01F simulation(nullptr, false);
  // Seven Tabs give eight names, this time without wrapping. The file name field and its Browse
  // button do not appear, since the command file box is unticked and its row is greyed.
  EXPECT_EQ(test::FocusWithTab(&simulation, 7),
            (std::vector<std::string>{"cbxCmdFile", "cbxDesign", "cbxExecute",
                                      "Mh3dExeNet", "cmdOK", "cmdCancel",
                                      "cmdHelp", "CmdSelectPart"}));
  test::PressKey(&simulation, Qt::Key_Escape);
  EXPECT_EQ(simulation.result(), QDialog::Rejected);
  EXPECT_TRUE(project.user.boxes.empty());
}

// Each check box of the simulation dialog has its Alt+letter, one meaning
// each, and it takes the focus there.
TEST_F(PartForms, SimulationCheckBoxesHaveTheirMnemonics) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  // Both modes are tried because they show different sets of controls, so a letter could clash in
  // one and not in the other.
  for (bool timing : {false, true}) {
    FSIM01F dialog(nullptr, timing);
    EXPECT_EQ(test::MnemonicClashes(&dialog), std::vector<std::string>{})
        << timing;
    struct Row {
      char letter;
      const char* control;
    };
    for (const Row& row : {Row{'m', "cbxCmdFile"}, Row{'r', "cbxExecute"}}) {
      auto* box = Child<QCheckBox>(&dialog, row.control);
      // A box that is hidden or greyed in this mode cannot take the focus, so its letter is not
      // tried.
      if (!box->isVisible() || !box->isEnabled())
        continue;
      EXPECT_EQ(test::FocusAfterAlt(&dialog, row.letter), row.control)
          << "Alt+" << row.letter << (timing ? " timing" : " functional");
    }
    for (const char* name :
         {"cbxCmdFile", "cbxDesign", "cbxExecute", "Mh3dExeNet"}) {
      const QString text = Child<QCheckBox>(&dialog, name)->text();
      // Counted for all four boxes, hidden ones included. An ampersand marks the Alt letter, so
      // none would leave the box without one.
      EXPECT_EQ(text.count('&'), 1) << name << ": " << text.toStdString();
    }
    test::PressKey(&dialog, Qt::Key_Escape);
  }
}

TEST_F(PartForms, SelectPartButtonOpensPackageSelection) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1400", "");
  FSIM01F dialog(nullptr, false);
  dialog.show();
  std::string title;
  // Queued before the click, because mouseClick does not return until the package window has
  // closed.
  OnNextModal([&title](QWidget* modal) {
    title = modal->windowTitle().toStdString();
    auto* part = modal->findChild<QComboBox*>("cmbPart");
    ASSERT_NE(part, nullptr);
    // Index 1 is QF1520; its single package and speed complete the part to QF1520P84-3 without
    // further choices.
    part->setCurrentIndex(1);
    QTest::mouseClick(modal->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  });
  QTest::mouseClick(Child<QPushButton>(&dialog, "CmdSelectPart"),
                    Qt::LeftButton);
  EXPECT_EQ(title, "Package Selection");
  EXPECT_EQ(ProjectStatus(STATUS_PART), "QF1520P84-3");
  EXPECT_TRUE(project.user.boxes.empty());
}

TEST(SimulationStep, FunctionalButtonEndsInSimoraWithTheScript) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1520", "");
  // Connects the simulation step to the flow actions, so that RunFlowHook below reaches the
  // dialog.
  InstallSimulation();
  SimulationProject::SetToolOutput("snl", " 0 error(s)\r\n");
  // RunFlowHook opens the dialog and waits for it, so the click on OK has to be queued first.
  OnNextModal([](QWidget* modal) {
    EXPECT_EQ(modal->objectName(), "FSIM01F");
    QTest::mouseClick(modal->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  });
  RunFlowHook(FlowAction::FunctionalSimulation);
  // The simulator comes third, after the netlister's batch and its log. The zero errors set above
  // matter here, as a log with errors would leave the simulator unready.
  EXPECT_EQ(project.launcher.Texts(),
            (Lines{"./exebat.bat", "notepad snl.log", "simora "}));
  EXPECT_EQ(project.launcher.started[2].style, WindowStyle::Normal);
  // The prepared script arrives as a single group of keys, and for QF1520 it has no reset part.
  EXPECT_EQ(project.launcher.keys, (Lines{"{ENTER} simu cpu {ENTER}"}));
}

TEST(SimulationStep, CancelStartsNothing) {
  SimulationProject project("cpu.1", "SCHEMATIC", "QF1520", "");
  InstallSimulation();
  // Starts from true, so that the final check proves that Cancel withdrew an earlier readiness.
  SetSimulationReady(true);
  OnNextModal([](QWidget* modal) {
    QTest::mouseClick(modal->findChild<QPushButton*>("cmdCancel"),
                      Qt::LeftButton);
  });
  // Uses the timing action, so Cancel is checked on the other mode of the same dialog.
  RunFlowHook(FlowAction::TimingSimulation);
  EXPECT_TRUE(project.launcher.started.empty());
  EXPECT_FALSE(SimulationReady());
}

} // namespace
} // namespace kelt
