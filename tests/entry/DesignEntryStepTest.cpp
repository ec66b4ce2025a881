// The Design Entry button's launch after the dialog: which tool starts, with
// which command line, window style and keys, per design type; and the
// installed step with its dialog and the main window's Download button.
#include "entry/DesignEntryStep.h"

#include "DesignEntryFixture.h"

#include "core/FileLayer.h"
#include "core/FlowHooks.h"
#include "core/StartupHooks.h"
#include "entry/DENT01F.h"
#include "entry/InstallDesignEntry.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace kelt {
namespace {

// Calls StartDesignTool without a dialog: the status table and the start flag hold what the dialog
// would have left, and the tests read the launcher's and the user port's records afterwards.
class DesignEntryStepTest : public test::DesignEntryFixture {
protected:
  // Sets the type, the name and the start flag together. A test that wants the flag off must clear
  // it after this call, not before.
  void Choose(const char* type, const char* name) {
    ProjectStatus(STATUS_DESIGN_TYPE, type);
    ProjectStatus(STATUS_DESIGN_NAME, name);
    SetStartToolFlag(true);
  }
  // The path list is replaced, not extended, so only this one directory can supply synthar. Mode
  // 0755 makes the script executable, as a program found on a path has to be.
  void PutSyntharOnPath() {
    const std::string bin = dir.MakeDir("bin");
    const std::string tool = dir.Write("bin/synthar", "#!/bin/sh\n");
    chmod(tool.c_str(), 0755);
    SetPathList(bin);
  }
};

TEST_F(DesignEntryStepTest, SchematicStartsScribaWithTheKeyScript) {
  Choose(DESIGN_TYPE_SCHEMATIC, "top.1");
  StartDesignTool();
  ASSERT_EQ(launcher.starts.size(), 1u);
  // The blank after the name is part of the expected text: Scriba gets no argument, and the design
  // name reaches it only through the keys.
  EXPECT_EQ(launcher.starts[0].text, "scriba ");
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Normal);
  // The script for top.1 is "{ENTER}|SCH top.1{ENTER}". The bar ends a key group, so two groups
  // arrive, without the bar itself.
  EXPECT_EQ(launcher.keyGroups,
            (std::vector<std::string>{"{ENTER}", "SCH top.1{ENTER}"}));
  EXPECT_TRUE(launcher.exitWaits.empty()) << "Scriba is not waited for";
}

// Signs with a meaning in a key script are wrapped in braces so that they are typed as themselves:
// "+" becomes "{+}" and "(" becomes "{(}". Letters, digits and the dot pass unchanged.
TEST_F(DesignEntryStepTest, DesignNameIsTypedAsPlainText) {
  EXPECT_EQ(ScribaKeyScript("A+B%(1).1"),
            "{ENTER}|SCH A{+}B{%}{(}1{)}.1{ENTER}");
  EXPECT_EQ(ScribaKeyScript("TOP.1"), "{ENTER}|SCH TOP.1{ENTER}");
}

TEST_F(DesignEntryStepTest, VhdlStartsSyntharWhenOnPath) {
  PutSyntharOnPath();
  Choose(DESIGN_TYPE_VHDL, "cpu.VHD");
  StartDesignTool();
  EXPECT_TRUE(user.boxes.empty());
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "synthar");
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Normal);
  EXPECT_TRUE(launcher.keyGroups.empty());
}

TEST_F(DesignEntryStepTest, VhdlWithoutSyntharAsksForNotepad) {
  for (const Answer answer : {Answer::Yes, Answer::No}) {
    // Both answers run in one fixture, so the records of the first round must go, or the second
    // would count two boxes and still see the notepad start.
    launcher.starts.clear();
    user.boxes.clear();
    user.QueueAnswer(answer);
    Choose(DESIGN_TYPE_VHDL, "cpu.VHD");
    StartDesignTool();
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(user.boxes[0].text,
              "Synthar not found. Do you want to invoke Notepad?");
    EXPECT_EQ(user.boxes[0].title, "Synthar");
    EXPECT_EQ(user.boxes[0].icon, Icon::Question);
    EXPECT_EQ(user.boxes[0].buttons, Buttons::YesNo);
    if (answer == Answer::Yes) {
      ASSERT_EQ(launcher.starts.size(), 1u);
      EXPECT_EQ(launcher.starts[0].text,
                "notepad " + JoinPath(project, "cpu.VHD"));
      // The text is the whole command line, while the arguments keep the path as one separate
      // item.
      EXPECT_EQ(launcher.starts[0].arguments,
                std::vector<std::string>{JoinPath(project, "cpu.VHD")});
      EXPECT_EQ(launcher.starts[0].style, WindowStyle::Normal);
    } else {
      EXPECT_TRUE(launcher.starts.empty());
    }
  }
}

TEST_F(DesignEntryStepTest, AbelStartsAbelixMaximisedWithTheBusyPointer) {
  Choose(DESIGN_TYPE_ABEL, "ctl.abl");
  StartDesignTool();
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "abelix " + JoinPath(project, "ctl.abl"));
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Maximized);
  // The first change must switch the busy pointer on, and the final state must be off again.
  ASSERT_FALSE(user.busyChanges.empty());
  EXPECT_TRUE(user.busyChanges.front());
  EXPECT_FALSE(user.busy);
}

TEST_F(DesignEntryStepTest, NothingStartsWithoutTheFlag) {
  for (const char* type :
       {DESIGN_TYPE_SCHEMATIC, DESIGN_TYPE_VHDL, DESIGN_TYPE_ABEL}) {
    Choose(type, "x");
    // Choose has just set the flag. With it off, the VHDL case must not even ask about Notepad.
    SetStartToolFlag(false);
    StartDesignTool();
  }
  EXPECT_TRUE(launcher.starts.empty());
  EXPECT_TRUE(user.boxes.empty());
}

// --- the installed step, dialog included
// ------------------------------------------

class InstalledStepTest : public test::DesignEntryFixture {
protected:
  // InstallDesignEntry is handed no window, so the main window and its button carry object names
  // to be found by. Download starts disabled, which lets a test see the step enable it.
  void SetUp() override {
    DesignEntryFixture::SetUp();
    main.setObjectName(QStringLiteral("FMMAIN"));
    download = new QPushButton(QStringLiteral("DownLoad"), &main);
    download->setObjectName(QStringLiteral("cmdDownLoad"));
    download->setEnabled(false);
    main.show();
    InstallDesignEntry();
  }
  // The hooks live outside the fixture and would stay installed for later tests, so they are
  // emptied before the base class cleans up.
  void TearDown() override {
    SetFlowHook(FlowAction::DesignEntry, {});
    SetModuleDefaultsHook(ModuleDefaults::DesignEntry, {});
    DesignEntryFixture::TearDown();
  }
  // Runs the Design Entry step; the dialog is answered by pressing a button.
  void RunStep(const char* button) {
    // RunFlowHook does not return until the dialog closes, so the zero timer acts from within the
    // dialog's event loop. A failed ASSERT leaves only the lambda; the flag lets the outer
    // function notice that no dialog came.
    bool seen = false;
    QTimer::singleShot(0, [&] {
      auto* dialog = qobject_cast<DENT01F*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      seen = true;
      // Modality alone blocks input but leaves isEnabled() true, so this sees the window really
      // being disabled.
      EXPECT_FALSE(main.isEnabled()) << "the main window waits meanwhile";
      auto* pressed = dialog->findChild<QPushButton*>(QLatin1String(button));
      ASSERT_NE(pressed, nullptr);
      QTest::mouseClick(pressed, Qt::LeftButton);
      // If the button did not close the dialog, it is closed here, since otherwise the step would
      // never return.
      if (dialog->isVisible())
        dialog->done(QDialog::Rejected);
    });
    RunFlowHook(FlowAction::DesignEntry);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(main.isEnabled());
  }

  QWidget main;
  QPushButton* download = nullptr;
};

TEST_F(InstalledStepTest, OkStartsScribaAndEnablesDownload) {
  RunStep("cmdOK");
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_TRUE(download->isEnabled());
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "scriba ");
  EXPECT_EQ(launcher.keyGroups,
            (std::vector<std::string>{"{ENTER}", "SCH alu.1{ENTER}"}));
}

TEST_F(InstalledStepTest, QF1700KeepsDownloadDisabled) {
  // Starts enabled, so the final check proves that the step switched the button off.
  download->setEnabled(true);
  dir.Write("Proj/SKETCHER.INI", "DIR [rm] /kdev/unified/qf1700 (qf1700)\r\n");
  dir.Write("kdev/DATA/partlist.kdv", "part1700 7032PC44 7032.dev\r\n");
  RunStep("cmdOK");
  EXPECT_FALSE(download->isEnabled());
}

TEST_F(InstalledStepTest, CancelStartsNothing) {
  download->setEnabled(true);
  RunStep("cmdCancel");
  EXPECT_TRUE(download->isEnabled());
  EXPECT_TRUE(launcher.starts.empty());
}

TEST_F(InstalledStepTest, DefaultsHookTicksTheStartBoxAgain) {
  // Both values start opposite to what the defaults must give: the box goes from 0 to 1 and the
  // flag from true to false.
  RememberedDesignEntry().startTool = 0;
  SetStartToolFlag(true);
  RunModuleDefaults();
  EXPECT_EQ(RememberedDesignEntry().startTool, 1);
  EXPECT_FALSE(StartToolFlag());
}

} // namespace
} // namespace kelt
