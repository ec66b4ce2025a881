// The download dialog DWN02F and the picture DWN01F through their widgets
// (offscreen): the port and ".bit" lists, the kcable command with the port
// in lower case, the picture shown while kcable runs, a missing kcable.
#include "CorvatFixture.h"

#include "implement/DWN01F.h"
#include "implement/DWN02F.h"
#include "implement/DWN02M.h"
#include "project/ProjectStatus.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>

namespace kelt {
namespace {

using test::CorvatProject;
using Lines = std::vector<std::string>;

// Looks a combo box up by its Qt object name. ASSERT_NE needs a void function, so a wrong name is
// recorded as a failure and the null pointer still goes back to the caller.
QComboBox* List(QWidget* dialog, const char* name) {
  auto* list = dialog->findChild<QComboBox*>(name);
  EXPECT_NE(list, nullptr) << name;
  return list;
}

// Reads the entries in display order, so comparing the result checks sorting as well as content.
Lines Items(QComboBox* list) {
  Lines items;
  for (int i = 0; i < list->count(); ++i)
    items.push_back(list->itemText(i).toStdString());
  return items;
}

// A file is listed when its name ends in ".bit" in either case: ALU.BIT is in, top.qbt is out, and
// so is a file called just "bit", which has no dot.
TEST(DownloadLists, PortsAndTheProjectsBitFiles) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  p.Write("top.bit", "1");
  p.Write("ALU.BIT", "1");
  p.Write("my board;$(x).bit", "1");
  p.Write("-f.bit", "1");
  p.Write("top.qbt", "0");
  p.Write("bit", "0");
  // Built after the files are written and read without show(): the constructor is what fills both
  // lists.
  DWN02F dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), "KCable");
  EXPECT_EQ(Items(List(&dialog, "cmbPort")),
            (Lines{"com1", "com2", "com3", "com4"}));
  EXPECT_EQ(List(&dialog, "cmbPort")->currentText(), "com1");
  // The expected order differs from the order of writing, so the list must be sorted; "-f.bit"
  // comes first and is therefore the preselected file.
  EXPECT_EQ(Items(List(&dialog, "cmbConfigFile")),
            (Lines{"-f.bit", "ALU.BIT", "my board;$(x).bit", "top.bit"}));
  EXPECT_EQ(List(&dialog, "cmbConfigFile")->currentText(), "-f.bit");
}

TEST(DownloadLists, HundredsOfFilesAllListed) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  // Starting at 1000 keeps every number four digits long, so text order equals numeric order:
  // d1000.bit is first and d1299.bit, from i = 299, is last.
  for (int i = 0; i < 300; ++i)
    p.Write("d" + std::to_string(1000 + i) + ".bit", "1");
  const DownloadDialog d = LoadDownloadDialog();
  // Must stop the test on a mismatch, because back() below is undefined on an empty list.
  ASSERT_EQ(d.cmbConfigFile.items.size(), 300u);
  EXPECT_EQ(d.cmbConfigFile.text, "d1000.bit");
  EXPECT_EQ(d.cmbConfigFile.items.back(), "d1299.bit");
}

TEST(DownloadLists, NoFilesOrNoDirectoryLeaveTheListEmpty) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  EXPECT_TRUE(LoadDownloadDialog().cmbConfigFile.items.empty());
  // Points the project at a directory that was not created; loading has to treat that like a
  // directory without files.
  ProjectStatus(STATUS_PROJECT, p.dir / "gone");
  const DownloadDialog d = LoadDownloadDialog();
  EXPECT_TRUE(d.cmbConfigFile.items.empty());
  EXPECT_EQ(d.cmbConfigFile.text, "");
  // Covers both loads above: neither the empty nor the absent directory may raise a message.
  EXPECT_TRUE(p.user.boxes.empty());
  // With no file the command text still ends in the blank that separates the port from the file
  // name.
  EXPECT_EQ(KCableCommand("com1", d.cmbConfigFile.text).Text(),
            "kcable -port com1 ");
}

TEST(DownloadRun, TypedPortInLowerCaseWithThePictureShownMeanwhile) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  p.Write("top.bit", "1");
  p.Write("alu.bit", "1");
  bool pictureShown = false;
  // The hook runs inside the click on OK, while the fake kcable starts, which is the one moment
  // the picture can be observed. It writes to a local variable by reference, so the click must
  // come before the test ends.
  p.launcher.onStart = [&pictureShown](const test::LaunchRecord&) {
    // The dialog creates the picture itself, so the test finds it among the application's
    // top-level windows by object name.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->objectName() == "DWN01F" && w->isVisible())
        pictureShown = w->windowTitle() == "Download";
  };
  DWN02F dialog(nullptr);
  dialog.show();
  // Typed text rather than a list entry: it must be used as entered, then lowered to com2.
  List(&dialog, "cmbPort")->setEditText("COM2");
  // The sorted list is alu.bit, top.bit, so index 1 selects top.bit and shows that the preselected
  // entry is not simply taken.
  List(&dialog, "cmbConfigFile")->setCurrentIndex(1);
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  ASSERT_EQ(p.launcher.starts.size(), 1u);
  EXPECT_EQ(p.launcher.starts[0].text, "kcable -port com2 top.bit");
  // Checked besides the text because a joined command line cannot show where one argument ends and
  // the next begins.
  EXPECT_EQ(p.launcher.starts[0].arguments,
            (Lines{"-port", "com2", "top.bit"}));
  EXPECT_EQ(p.launcher.starts[0].style, WindowStyle::Maximized);
  EXPECT_EQ(p.launcher.exitWaits.size(), 1u);
  EXPECT_TRUE(pictureShown);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Even a hidden picture would be found here, so it has to be destroyed, not just closed, by the
  // time the click returns.
  for (QWidget* w : QApplication::topLevelWidgets())
    EXPECT_NE(w->objectName(), "DWN01F") << "the picture goes afterwards";
}

// The name on disk holds the single byte E9. It is widened to a character for the list and must
// come back as that same byte, or kcable would be given a file that does not exist.
TEST(DownloadRun, ListedLatin1FileReachesTheCommandByteForByte) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  p.Write("caf\xe9.bit", "1");
  DWN02F dialog(nullptr);
  dialog.show();
  // The widget holds Unicode, so the expected text is the same letter written as the UTF-8 pair C3
  // A9.
  EXPECT_EQ(List(&dialog, "cmbConfigFile")->currentText(),
            QString::fromUtf8("caf\xc3\xa9.bit"));
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  ASSERT_EQ(p.launcher.starts.size(), 1u);
  EXPECT_EQ(p.launcher.starts[0].arguments,
            (Lines{"-port", "com1", "caf\xe9.bit"}));
}

// Only the port is lowered, Com3 to com3. The blank, semicolon and parentheses in the file name
// neither split nor change it.
TEST(DownloadRun, FileNameStaysOneArgument) {
  EXPECT_EQ(KCableCommand("Com3", "my board;$(x).bit").Arguments(),
            (Lines{"-port", "com3", "my board;$(x).bit"}));
}

TEST(DownloadRun, MissingCableProgramGetsTheLaunchersMessage) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  // Makes the fake launcher refuse the start, so the attempt shows up as a message and not in the
  // list of starts.
  p.launcher.missingPrograms = {"kcable"};
  DWN02F dialog(nullptr);
  dialog.show();
  QTest::mouseClick(dialog.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_EQ(p.BoxTexts(), (Lines{"KCABLE.EXE was not found."}));
  EXPECT_TRUE(p.launcher.starts.empty());
  // A failed start still closes the dialog as accepted, the same result as a successful run.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(DownloadPicture, MarqueeTextAndOkCloses) {
  DWN01F picture(nullptr);
  picture.show();
  auto* marquee = picture.findChild<Marquee*>("MhMarque2");
  ASSERT_NE(marquee, nullptr);
  // The adjacent literals form one string, and its trailing blank is part of the expected text.
  EXPECT_EQ(marquee->Text().toStdString(),
            "1 0 1 0 1 1 1 0 0 0 1 1 0 1 0 0 0 0 1 1 0 1 0 0 1 1 1 1 1 0 1 1 "
            "0 1 0 0 0 1 1 1 1 0 0 1 ");
  EXPECT_EQ(picture.windowTitle(), "Download");
  QTest::mouseClick(picture.findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
  EXPECT_FALSE(picture.isVisible());
}

} // namespace
} // namespace kelt
