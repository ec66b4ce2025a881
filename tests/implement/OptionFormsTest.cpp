// The two option dialogs through their real widgets (offscreen): captions
// and names, what a family disables, typing into the effort entries, and
// what OK, Cancel and Defaults leave in the records and KELT.INI.
#include "ImplementationFixture.h"

#include "core/Help.h"
#include "core/StartupHooks.h"
#include "implement/QRVW01F.h"
#include "implement/QRVW02F.h"
#include "tests/support/FindControl.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace kelt::test {
namespace {

// Replaces an entry's text by typing and ends the edit with Enter.
void Type(QLineEdit* entry, const char* text) {
  // Key events are used instead of setText so that the entry reacts as it does to a user; setText
  // would not emit textEdited.
  entry->setFocus();
  entry->selectAll();
  QTest::keyClick(entry, Qt::Key_Delete);
  QTest::keyClicks(entry, text);
  // Return makes QLineEdit emit editingFinished, so the range check and the scroll bar update have
  // run by the time Type returns.
  QTest::keyClick(entry, Qt::Key_Return);
}

TEST(QRVW01FForm, CaptionsAndQf1200Layout) {
  // The project comes first because the dialog's layout depends on the family it selects. Being
  // declared first, it also outlives the dialog.
  ImplementationProject project({"QF1200", "4010", "PQ160", "-4"});
  QRVW01F dialog;
  EXPECT_EQ(dialog.windowTitle(), "Corvat Implementation Options");
  const std::pair<const char*, const char*> checks[] = {
      {"cbxPackDesign", "Pack Design"},
      {"cbxCreateRPMS", "Create RPMs for K-MODS Registered Logic"},
      {"cbxUseGlobalBuffers", "Use Global Buffers For High Fanout Signals"},
      {"cbxMergeFFIO", "Merge Flipflops Into I/O"},
      {"cbxTrimUnconnected", "Trim Unconnected Signals"},
      {"cbxUnusedGlobalBuffers", "Unused Global Buffers"},
      {"cbxKDEVPerformance", "Use KDEV-Performance"}};
  for (const auto& [name, caption] : checks) {
    auto* box = Child<QCheckBox>(&dialog, name);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), caption);
    EXPECT_EQ(box->accessibleName(), caption);
  }
  const std::pair<const char*, const char*> frames[] = {
      {"Mh3dFrame2", "Implementation Effort"},
      {"Mh3dFrame1", "Optimization"},
      {"fraResources", "Resources Available For Routing"},
      {"fraCLBS", "CLBS"},
      {"fraConstraints", "Constraints"}};
  for (const auto& [name, caption] : frames) {
    auto* frame = Child<QGroupBox>(&dialog, name);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->title(), caption);
  }
  const char* clbs[] = {"None", "Partially Used", "Any"};
  for (int i = 0; i < 3; ++i) {
    // The number in the name is also the value stored in CLBS: a click on optCLBS_1 leaves 1 in
    // the record. The temporary std::string lives until Child returns, so its c_str stays valid
    // for the search.
    auto* option = Child<QRadioButton>(
        &dialog, QString("optCLBS_%1").arg(i).toStdString().c_str());
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->text(), clbs[i]);
    EXPECT_FALSE(option->isEnabled());
    // Not even optCLBS_2 is checked, though the default CLBS is 2.
    EXPECT_FALSE(option->isChecked());
  }
  for (const auto& [name, caption] :
       {std::pair{"cmdDefaults", "&Defaults"}, std::pair{"cmdOK", "&OK"},
        std::pair{"cmdCancel", "&Cancel"}, std::pair{"cmdHelp", "&Help"}}) {
    auto* button = Child<QPushButton>(&dialog, name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), caption);
    // The ampersand marks the shortcut key in Qt and must not reach the accessible name: "&OK"
    // becomes "OK".
    EXPECT_EQ(button->accessibleName(), QString(caption).remove('&'));
  }
  EXPECT_EQ(Child<QLabel>(&dialog, "lblPlacement")->text(), "Placement:");
  EXPECT_EQ(Child<QLabel>(&dialog, "lblRouting")->text(), "Routing:");
  EXPECT_EQ(Child<QLabel>(&dialog, "lblLeft")->text(), "Fastest Runtime");
  EXPECT_EQ(Child<QLabel>(&dialog, "lblRight")->text(), "Best Results");
  // QF1200: the effort frame and the forced boxes are off.
  EXPECT_FALSE(Child<QGroupBox>(&dialog, "Mh3dFrame2")->isEnabled());
  EXPECT_FALSE(Child<QScrollBar>(&dialog, "sldPlacement")->isEnabled());
  EXPECT_FALSE(Child<QLineEdit>(&dialog, "intRouting")->isEnabled());
  EXPECT_FALSE(Child<QCheckBox>(&dialog, "cbxCreateRPMS")->isEnabled());
  EXPECT_FALSE(Child<QCheckBox>(&dialog, "cbxKDEVPerformance")->isChecked());
  EXPECT_TRUE(Child<QCheckBox>(&dialog, "cbxPackDesign")->isEnabled());
  EXPECT_TRUE(Child<QCheckBox>(&dialog, "cbxTrimUnconnected")->isChecked());
}

// Follows an effort value through entry and scroll bar, then through OK into the record. The box
// count is cumulative, so each expected size tells whether the last entry was refused.
TEST(QRVW01FForm, EffortEntriesAndScrollBarsAndOk) {
  ImplementationProject project({"QF1400", "4010", "PQ160", "-4"});
  QRVW01F dialog;
  auto* entry = Child<QLineEdit>(&dialog, "intPlacement");
  auto* bar = Child<QScrollBar>(&dialog, "sldPlacement");
  auto* routing = Child<QScrollBar>(&dialog, "sldRouting");
  ASSERT_TRUE(entry && bar && routing);
  EXPECT_EQ(entry->text(), "2");

  // 9 is out of range, so the entry falls back to "1" while the bar keeps 2. The two now differ,
  // and the next steps depend on it.
  Type(entry, "9");
  ASSERT_EQ(project.user.boxes.size(), 1u);
  EXPECT_EQ(project.user.boxes[0].text,
            "Placement must be in the range 1 to 4");
  EXPECT_EQ(project.user.boxes[0].title, "Placement");
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(entry->text(), "1");
  // Leaving the entry as it was reset keeps the scroll bar.
  emit entry->editingFinished();
  // Taking the reset text for a new value would move the bar to 1.
  EXPECT_EQ(bar->value(), 2);

  Type(entry, "x");
  EXPECT_EQ(project.user.boxes.size(), 2u);
  EXPECT_EQ(bar->value(), 2);
  // A 1 typed over the reset entry is taken.
  Type(entry, "1");
  // The text equals the reset one, but it was typed and so counts as an edit: no further box, and
  // the bar goes from 2 to 1.
  EXPECT_EQ(project.user.boxes.size(), 2u);
  EXPECT_EQ(bar->value(), 1);

  Type(entry, "4");
  EXPECT_EQ(project.user.boxes.size(), 2u);
  EXPECT_EQ(bar->value(), 4);

  routing->setValue(1);
  EXPECT_EQ(Child<QLineEdit>(&dialog, "intRouting")->text(), "1");

  Child<QCheckBox>(&dialog, "cbxMergeFFIO")->click();
  Child<QRadioButton>(&dialog, "optCLBS_1")->click();
  Child<QPushButton>(&dialog, "cmdOK")->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // A new record holds the defaults, so just the four changed fields are set. Comparing whole
  // records also catches a field that OK changed unasked.
  ImplementationOptionsRecord expected;
  expected.Placement = 4;
  expected.Routing = 1;
  expected.MergeFFIO = 1;
  expected.CLBS = 1;
  EXPECT_EQ(ImplementationOptions(), expected);
}

TEST(QRVW01FForm, CancelKeepsTheRecordAndDefaultsResetsItAtOnce) {
  ImplementationProject project({"QF1400", "4010", "PQ160", "-4"});
  // Both values differ from their default of 2, so an unwanted reset on Cancel would show.
  ImplementationOptions().Routing = 4;
  ImplementationOptions().CLBS = 0;
  {
    QRVW01F dialog;
    Child<QCheckBox>(&dialog, "cbxTrimUnconnected")->click();
    Child<QPushButton>(&dialog, "cmdCancel")->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
  }
  EXPECT_EQ(ImplementationOptions().Routing, 4);
  EXPECT_EQ(ImplementationOptions().TrimUnconnected, 1);
  EXPECT_EQ(ImplementationOptions().CLBS, 0);

  QRVW01F dialog;
  // Defaults writes to the record without waiting for OK: Routing goes from 4 to 2 and CLBS from 0
  // to 2. The Cancel that follows does not bring the old values back.
  Child<QPushButton>(&dialog, "cmdDefaults")->click();
  EXPECT_EQ(Child<QLineEdit>(&dialog, "intRouting")->text(), "2");
  EXPECT_TRUE(Child<QRadioButton>(&dialog, "optCLBS_2")->isChecked());
  Child<QPushButton>(&dialog, "cmdCancel")->click();
  EXPECT_EQ(ImplementationOptions(), ImplementationOptionsRecord{});
}

TEST(QRVW01FForm, HelpShowsTopic700) {
  ImplementationProject project;
  std::vector<int> contexts;
  SetHelpFilePath(project.dir / "kelt.HLP");
  SetHelpViewer([&contexts](const std::string&, int, int context) {
    contexts.push_back(context);
  });
  {
    QRVW01F options;
    Child<QPushButton>(&options, "cmdHelp")->click();
    QRVW02F epld;
    Child<QPushButton>(&epld, "cmdHelp")->click();
  }
  // Path and viewer outlive the test, and the lambda holds a reference to the local vector. Left
  // installed, it could be called after that vector is gone.
  SetHelpViewer(nullptr);
  SetHelpFilePath("");
  EXPECT_EQ(contexts, (std::vector<int>{700, 700}));
}

const DeviceChoice kEpld{"QF1700", "7032", "PC44", "-10"};
// There is no epld_signature key here, so the test below can see OK add it.
const std::string kIni = "[settings]\r\nfamily_type=QF1700\r\n";

TEST(QRVW02FForm, NoPinFreezeFileSignatureRuleAndOk) {
  ImplementationProject project(kEpld, "top.1", kIni);
  QRVW02F dialog;
  EXPECT_EQ(dialog.windowTitle(), "Corvat EPLD Design Implementation");
  auto* freeze = Child<QRadioButton>(&dialog, "obtFreezePins");
  auto* ignoreOption = Child<QRadioButton>(&dialog, "obtIgnorePinAss");
  auto* ignoreBox = Child<QCheckBox>(&dialog, "cbxIgnorePinAss");
  auto* programming = Child<QCheckBox>(&dialog, "cbxProduceDeviceProgData");
  auto* signature = Child<QLineEdit>(&dialog, "txtSignature");
  ASSERT_TRUE(freeze && ignoreOption && ignoreBox && programming && signature);
  EXPECT_EQ(freeze->text(), "Freeze Pins");
  EXPECT_EQ(ignoreBox->text(), "Ignore Pin Assignments In Schematics");
  EXPECT_EQ(Child<QLabel>(&dialog, "lblSignature")->text(), "Signature:");
  EXPECT_EQ(Child<QGroupBox>(&dialog, "fraOptTargets")->title(),
            "Optional Targets");
  EXPECT_EQ(Child<QGroupBox>(&dialog, "fraImpOptions")->title(),
            "Implementation Options");
  EXPECT_EQ(Child<QCheckBox>(&dialog, "cbxDriveUnusedIO")->text(),
            "Drive Unused I/O");
  EXPECT_FALSE(freeze->isEnabled());
  // The dialog is never shown, so isVisible would be false for both controls; isHidden tells them
  // apart. Without a pin freeze file the check box stands in for the radio button.
  EXPECT_FALSE(ignoreBox->isHidden());
  EXPECT_TRUE(ignoreOption->isHidden());
  // With no signature in KELT.INI the entry starts as the part of "top.1" before the dot.
  EXPECT_EQ(signature->text(), "top");
  EXPECT_FALSE(signature->isEnabled());

  programming->click();
  EXPECT_TRUE(signature->isEnabled());
  signature->clear();
  QTest::keyClicks(signature, "sig1");
  // Letters are turned to upper case while typing, so the record and KELT.INI below receive
  // "SIG1".
  EXPECT_EQ(signature->text(), "SIG1");
  ignoreBox->click();
  Child<QCheckBox>(&dialog, "cbxProduceStaticTimRep")->click();
  Child<QPushButton>(&dialog, "cmdOK")->click();

  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(EpldOptions(),
            (EpldOptionsRecord{true, false, 0, "SIG1", 1, 0, 1}));
  // OK adds one line to the section and keeps the existing bytes.
  EXPECT_EQ(project.Read("KELT.INI"), kIni + "epld_signature=SIG1\r\n");
}

TEST(QRVW02FForm, PinFreezeFileOffersFreezePinsAndCancelKeepsEverything) {
  ImplementationProject project(kEpld, "top.1", kIni);
  // The file is empty: its presence alone enables Freeze Pins and swaps the check box for the
  // radio button.
  project.Write("top.vmf", "");
  // Must be set before the dialog is built, which takes its first state from the record.
  EpldOptions().IgnorePinAss = true;
  QRVW02F dialog;
  auto* freeze = Child<QRadioButton>(&dialog, "obtFreezePins");
  auto* ignoreOption = Child<QRadioButton>(&dialog, "obtIgnorePinAss");
  ASSERT_TRUE(freeze && ignoreOption);
  EXPECT_TRUE(freeze->isEnabled());
  EXPECT_TRUE(ignoreOption->isChecked());
  EXPECT_FALSE(ignoreOption->isHidden());
  EXPECT_TRUE(Child<QCheckBox>(&dialog, "cbxIgnorePinAss")->isHidden());

  freeze->click();
  EXPECT_FALSE(ignoreOption->isChecked());
  // The dialog's own state follows the click at once, while the record checked below changes only
  // with OK.
  EXPECT_TRUE(dialog.State().obtFreezePins.value == 1);
  Child<QPushButton>(&dialog, "cmdCancel")->click();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_TRUE(EpldOptions().IgnorePinAss);
  EXPECT_FALSE(EpldOptions().FreezePins);
  EXPECT_EQ(project.Read("KELT.INI"), kIni);
}

} // namespace
} // namespace kelt::test
