// The file-browse dialog: its modes, the pattern rules of the file list,
// the keyboard and mouse paths of the real widgets (offscreen), OK's checks
// and the name handed to the mode's receiver.
#include "dialogs/BRSL01F.h"
#include "project/BRSL01M.h"

#include "tests/entry/DesignEntryTestSupport.h"

#include "core/FileLayer.h"
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "project/ProjectStatus.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"
#include "tests/support/WidgetChecks.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace kelt {
namespace {

using test::Control;

// --- pattern rules -----------------------------------------------------------

struct PatternCase {
  const char* name;
  const char* file;
  const char* pattern;
  bool matches;
};
// GoogleTest finds this overload by the type of its argument and prints the case's name where it
// would otherwise dump the struct's contents.
void PrintTo(const PatternCase& c, std::ostream* os) {
  *os << c.name;
}

class FilePattern : public testing::TestWithParam<PatternCase> {};

TEST_P(FilePattern, MatchesLikeTheDosFileList) {
  const PatternCase& c = GetParam();
  EXPECT_EQ(MatchesFilePattern(c.file, c.pattern), c.matches)
      << c.file << " against " << c.pattern;
}

// A pattern has to cover the whole name: "*.1" takes "cpu.1" but leaves a "0" over in "cpu.10". In
// the list "*.VHD; *.ABL" the blank after the semicolon is no part of the second pattern, or
// "x.abl" would not match.
INSTANTIATE_TEST_SUITE_P(
    Cases, FilePattern,
    testing::Values(
        PatternCase{"extension in other case", "top.cmd", "*.CMD", true},
        PatternCase{"mixed case name", "Top.Cmd", "*.cmd", true},
        PatternCase{"longer extension", "top.cmdx", "*.CMD", false},
        PatternCase{"extension not last", "top.cmd.bak", "*.CMD", false},
        PatternCase{"schematic sheet", "cpu.1", "*.1", true},
        PatternCase{"sheet ten is not sheet one", "cpu.10", "*.1", false},
        PatternCase{"star dot star takes names without dot", "README", "*.*",
                    true},
        PatternCase{"empty pattern takes all", "x.y", "", true},
        PatternCase{"question mark is one character", "ab1.qbt", "ab?.QBT",
                    true},
        PatternCase{"question mark needs a character", "ab.qbt", "ab?.QBT",
                    false},
        PatternCase{"list of patterns", "x.abl", "*.VHD; *.ABL", true},
        PatternCase{"plain name", "ALU.VHD", "alu.vhd", true},
        PatternCase{"plain name differs", "ALU2.VHD", "alu.vhd", false}),
    [](const testing::TestParamInfo<PatternCase>& testInfo) {
      // GoogleTest allows letters, digits and underscores in a test name, so "plain name" becomes
      // "plain_name". The names must still differ after this change, since two equal ones in a
      // suite are refused.
      std::string name = testInfo.param.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return name;
    });

// --- modes -------------------------------------------------------------------

struct ModeCase {
  int mode;
  const char* caption;
  const char* pattern;
};
void PrintTo(const ModeCase& c, std::ostream* os) {
  *os << c.caption;
}

class BrowseModes : public testing::TestWithParam<ModeCase> {
protected:
  // The runner outlives a test, so it is cleared here, where it also happens after a failed check.
  // The lambda left in it would otherwise refer to locals that are gone.
  void TearDown() override { SetBrowseDialogRunner({}); }
  test::RecordingUserPort user;
};

TEST_P(BrowseModes, ExecShowsTheModesCaptionAndPattern) {
  const ModeCase& c = GetParam();
  int runs = 0;
  int modeWhileShown = 0;
  // The runner stands in for the real dialog and is called while BRSL01MExec is at work. The
  // current mode is noted in here because it is back to 0 once the call returns.
  SetBrowseDialogRunner([&](BrowseDialog& dialog) {
    ++runs;
    modeWhileShown = BrowseCurrentMode();
    EXPECT_EQ(dialog.caption, c.caption);
    EXPECT_EQ(dialog.filesOfType, c.pattern);
    EXPECT_EQ(dialog.pattern, c.pattern);
    EXPECT_EQ(dialog.fileSelected, "");
  });
  BRSL01MExec(c.mode);
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(modeWhileShown, c.mode);
  EXPECT_EQ(BrowseCurrentMode(), 0);
  EXPECT_TRUE(user.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Modes, BrowseModes,
                         testing::Values(ModeCase{2, "Command Files", "*.CMD"},
                                         ModeCase{3, "Guide Files", "*.QBT"},
                                         ModeCase{4, "Constraints Files",
                                                  "*.CST"}),
                         [](const testing::TestParamInfo<ModeCase>& testInfo) {
                           // Named by number, as the captions contain blanks, which a test name
                           // may not have.
                           return "Mode" + std::to_string(testInfo.param.mode);
                         });

TEST(BrowseModesInvalid, AssertAndShowNothing) {
  test::RecordingUserPort user;
  int runs = 0;
  SetBrowseDialogRunner([&](BrowseDialog&) { ++runs; });
  // The valid modes are 2 to 4, so 1 and 5 are the nearest values on either side.
  for (int mode : {0, 1, 5, -2}) {
    // Emptied for each mode, so that its box is the single one at index 0.
    user.boxes.clear();
    BRSL01MExec(mode);
    ASSERT_EQ(user.boxes.size(), 1u) << "mode " << mode;
    EXPECT_EQ(user.boxes[0].text, "Module: BRSL01MExec Invalid nMode");
    EXPECT_EQ(user.boxes[0].title, "Alcove Assert");
    EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  }
  EXPECT_EQ(runs, 0);
  SetBrowseDialogRunner({});
}

TEST(BrowseReceivers, ScopedReceiverGivesBackThePreviousOne) {
  std::vector<std::string> outer;
  std::vector<std::string> inner;
  // Both vectors are declared before the receivers that refer to them and so outlive them.
  ScopedBrowseReceiver first(BROWSE_GUIDE_FILES,
                             [&](const std::string& n) { outer.push_back(n); });
  {
    // Takes the place of the first receiver for the same mode until the block ends: "A.QBT" goes
    // to inner alone, and "B.QBT", delivered after the block, to outer again.
    ScopedBrowseReceiver second(
        BROWSE_GUIDE_FILES, [&](const std::string& n) { inner.push_back(n); });
    EXPECT_TRUE(DeliverBrowseResult(BROWSE_GUIDE_FILES, "A.QBT"));
  }
  EXPECT_TRUE(DeliverBrowseResult(BROWSE_GUIDE_FILES, "B.QBT"));
  EXPECT_EQ(inner, std::vector<std::string>{"A.QBT"});
  EXPECT_EQ(outer, std::vector<std::string>{"B.QBT"});
  // Another mode's receiver is untouched, an invalid mode has none.
  EXPECT_FALSE(DeliverBrowseResult(BROWSE_CONSTRAINTS_FILES, "C.CST"));
  // Setting a receiver reports false for a mode outside the valid range.
  EXPECT_FALSE(SetBrowseReceiver(7, [](const std::string&) {}));
}

// --- the real dialog
// -----------------------------------------------------------

class BrowseDialogTest : public testing::Test {
protected:
  // Passed as the delay of each click. It is longer than the usual double-click interval, so two
  // clicks in a row stay two single clicks.
  static constexpr int kApart = 1000; // ms on QTest's event clock
  // The counts in the tests rest on these files. Three match "*.CMD" in differing case, and with
  // delta.qbt and notes.txt there are five visible ones. The dot file and the file in sub must not
  // show up in the project directory's list.
  void SetUp() override {
    project = dir.MakeDir("Proj");
    dir.Write("Proj/alpha.cmd", "a");
    dir.Write("Proj/BETA.CMD", "b");
    dir.Write("Proj/gamma.Cmd", "c");
    dir.Write("Proj/delta.qbt", "d");
    dir.Write("Proj/notes.txt", "n");
    dir.Write("Proj/.hidden.cmd", "h");
    dir.Write("Proj/sub/inner.cmd", "i");
    // The dialog opens in the directory set here. The status is global, which is why TearDown
    // resets it.
    ProjectStatus(STATUS_PROJECT, project);
  }
  void TearDown() override { ProjectStatus(STATUS_PROJECT, STATUS_RESET); }

  // A loaded form for a mode, with a receiver that records what it gets.
  void Open(int mode) {
    // Fills the record for the mode, which has to be done before the form is built on it. A failed
    // ASSERT in this helper leaves Open but not the test that called it.
    ASSERT_TRUE(BRSL01MPrepare(mode, record));
    // A second Open in the same test ends the earlier receiver here before it sets the new one.
    // The names already received are kept.
    receiver.emplace(mode,
                     [this](const std::string& n) { received.push_back(n); });
    form = std::make_unique<BRSL01F>(record);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  }

  // Gives the names in the order shown, so comparing the whole list checks the sorting as well.
  QStringList Files() const {
    QStringList names;
    auto* list = Control<QListWidget>(form.get(), "fillFiles");
    for (int i = 0; i < list->count(); ++i)
      names << list->item(i)->text();
    return names;
  }

  // Compares the end of the text, ignoring case, so an entry may have something in front of its
  // name. Anything but one match fails the test; with no match the result is null, which callers
  // have to check.
  QListWidgetItem* Item(QListWidget* list, const QString& text) {
    const auto items = list->findItems(text, Qt::MatchEndsWith);
    EXPECT_EQ(items.size(), 1) << text.toStdString();
    return items.isEmpty() ? nullptr : items[0];
  }

  // A mouse click on the item.
  void ClickItem(QListWidget* list, const QString& text) {
    QListWidgetItem* item = Item(list, text);
    ASSERT_NE(item, nullptr);
    // The click goes to the viewport, since that is the widget that gets the list's mouse events
    // and visualItemRect is in its coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(item).center(), kApart);
  }

  // Activating the item as a double-click does. Offscreen dialogs do not
  // get synthesised double-clicks, so the keyboard's activation (Enter on
  // the current item, the same signal) stands in for it.
  void ActivateItem(QListWidget* list, const QString& text) {
    QListWidgetItem* item = Item(list, text);
    ASSERT_NE(item, nullptr);
    // Return activates the current item, so the item has to be made current first.
    list->setCurrentItem(item);
    QTest::keyClick(list, Qt::Key_Return);
  }

  test::TempDir dir;
  test::RecordingUserPort user;
  std::string project;
  // Shared with the form: what the user does in the widgets changes this record, and some tests
  // read the outcome from it.
  BrowseDialog record;
  std::optional<ScopedBrowseReceiver> receiver;
  std::vector<std::string> received;
  // Declared last and so destroyed first, while the record it was built on still exists.
  std::unique_ptr<BRSL01F> form;
};

TEST_F(BrowseDialogTest, OpensInTheProjectDirectoryWithTheModesFiles) {
  Open(BROWSE_COMMAND_FILES);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Command Files"));
  // The project path is shown in upper case on opening, though the directory on disk is "Proj".
  QString upper = QString::fromStdString(project).toUpper();
  EXPECT_EQ(Control<QLabel>(form.get(), "txtDirName")->text(), upper);
  // The order ignores case; sorted by bytes, BETA.CMD would come before alpha.cmd.
  EXPECT_EQ(Files(), (QStringList{"alpha.cmd", "BETA.CMD", "gamma.Cmd"}));
  EXPECT_EQ(Control<QLineEdit>(form.get(), "txtFilesOfType")->text(),
            QStringLiteral("*.CMD"));
  EXPECT_EQ(Control<QLineEdit>(form.get(), "txtFileSelected")->text(), "");
  EXPECT_EQ(Control<QLabel>(form.get(), "lblDrive")->text(), "Drives:");
  EXPECT_EQ(Control<QLabel>(form.get(), "lblDir")->text(), "Directories:");
  EXPECT_EQ(Control<QLabel>(form.get(), "lblFileName")->text(), "File Name:");
  EXPECT_EQ(Control<QLabel>(form.get(), "lblFilesOfType")->text(),
            "Files of Type:");
  EXPECT_EQ(Control<QPushButton>(form.get(), "cmdOK")->text(), "&OK");
  // The "&" in the button's text marks its shortcut key and must not be part of the name a screen
  // reader speaks.
  EXPECT_EQ(Control<QPushButton>(form.get(), "cmdOK")->accessibleName(), "OK");
  auto* drives = Control<QComboBox>(form.get(), "searchDrive");
  // How many drives there are depends on the machine, so just the least number is checked.
  EXPECT_GE(drives->count(), 1);
  EXPECT_EQ(drives->currentText().toStdString(), VolumeOf(project));
}

TEST_F(BrowseDialogTest, EveryKeystrokeInTheTypeBoxRefilters) {
  Open(BROWSE_GUIDE_FILES);
  EXPECT_EQ(Files(), QStringList{"delta.qbt"});
  auto* type = Control<QLineEdit>(form.get(), "txtFilesOfType");
  type->clear();
  EXPECT_EQ(Files().size(), 5) << "an empty pattern lists every visible file";
  // No name ends in ".t", so the list runs empty on the way to "*.TXT". The box turns typed
  // letters into upper case, and the match ignores case, which is how notes.txt is found.
  QTest::keyClicks(type, "*.t");
  EXPECT_TRUE(Files().isEmpty());
  QTest::keyClicks(type, "xt");
  EXPECT_EQ(type->text(), QStringLiteral("*.TXT"));
  EXPECT_EQ(Files(), QStringList{"notes.txt"});
  // Leaves "*.TX", which again matches no file: deleting refilters just as typing does.
  QTest::keyClick(type, Qt::Key_Backspace);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(form->isVisible()) << "Enter in a text box must not press OK";
}

TEST_F(BrowseDialogTest, EnterInTheFileNameBoxSetsThePattern) {
  Open(BROWSE_COMMAND_FILES);
  auto* name = Control<QLineEdit>(form.get(), "txtFileSelected");
  // A name with a wildcard is taken as a new pattern. Until Enter the list keeps the three command
  // files; after it, "*.QBT" leaves delta.qbt, and the dialog stays open without a message.
  QTest::keyClicks(name, "*.qbt");
  EXPECT_EQ(name->text(), QStringLiteral("*.QBT"));
  EXPECT_EQ(Files().size(), 3) << "the list changes only on Enter";
  QTest::keyClick(name, Qt::Key_Return);
  EXPECT_EQ(Files(), QStringList{"delta.qbt"});
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(user.boxes.empty());
}

// The keyboard: Tab goes down the file column, the directory column, then
// the buttons; Enter outside the file-name box is OK, Escape Cancel. The
// directory label reads the path it shows.
TEST_F(BrowseDialogTest, TabFollowsTheColumnsEnterIsOkEscapeCancel) {
  Open(BROWSE_COMMAND_FILES);
  // Eight Tabs give nine names, the starting widget and one for each Tab. The last equals the
  // first, which shows that the order closes into a ring.
  EXPECT_EQ(test::FocusWithTab(form.get(), 8),
            (std::vector<std::string>{"txtFileSelected", "fillFiles",
                                      "txtFilesOfType", "searchDir",
                                      "searchDrive", "cmdOK", "cmdCancel",
                                      "cmdHelp", "txtFileSelected"}));
  auto* dirName = Control<QLabel>(form.get(), "txtDirName");
  EXPECT_EQ(test::AccessibleName(dirName), dirName->text().toStdString());
  EXPECT_EQ(dirName->accessibleDescription(), "Directory");
  EXPECT_EQ(test::LabelsNotReadAsShown(form.get()), std::vector<std::string>{});

  QTest::keyClicks(Control<QLineEdit>(form.get(), "txtFileSelected"),
                   "beta.cmd");
  auto* type = Control<QLineEdit>(form.get(), "txtFilesOfType");
  // Focus has to leave the file-name box, where Enter is handled apart from OK.
  type->setFocus();
  QTest::keyClick(type, Qt::Key_Return);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(received, std::vector<std::string>{"BETA.CMD"});

  // Replaces the accepted form with a new one. The received names carry over, so after Escape the
  // count must still be the 1 from the first half.
  Open(BROWSE_COMMAND_FILES);
  test::FocusWithTab(form.get(), 0);
  test::PressKey(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_EQ(received.size(), 1u);
}

TEST_F(BrowseDialogTest, ClickPutsTheNameInUpperCase) {
  Open(BROWSE_COMMAND_FILES);
  // A single click copies the name into the box and goes no further: nothing is handed over and
  // the dialog stays open.
  ClickItem(Control<QListWidget>(form.get(), "fillFiles"), "gamma.Cmd");
  EXPECT_EQ(Control<QLineEdit>(form.get(), "txtFileSelected")->text(),
            QStringLiteral("GAMMA.CMD"));
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(form->isVisible());
}

// All three attempts use one form, so boxes and beeps add up: one after the blank name, two after
// the missing file, and still two boxes after the good name.
TEST_F(BrowseDialogTest, OkChecksNameAndFile) {
  Open(BROWSE_COMMAND_FILES);
  auto* name = Control<QLineEdit>(form.get(), "txtFileSelected");
  auto* ok = Control<QPushButton>(form.get(), "cmdOK");

  // A name of blanks counts as no name at all.
  QTest::keyClicks(name, "   ");
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "You must select a file.");
  EXPECT_EQ(user.boxes[0].title, "Command Files");
  EXPECT_EQ(user.boxes[0].icon, Icon::Information);
  EXPECT_EQ(user.beeps, 1);

  // keyClicks adds to what is in the box, so the old text has to go before each new name.
  name->clear();
  QTest::keyClicks(name, "nope.cmd");
  QTest::mouseClick(ok, Qt::LeftButton);
  ASSERT_EQ(user.boxes.size(), 2u);
  EXPECT_EQ(user.boxes[1].text,
            JoinPath(project, "NOPE.CMD") + " does not exist.");
  EXPECT_EQ(user.boxes[1].title, "Command Files");
  EXPECT_EQ(user.boxes[1].icon, Icon::Information);
  EXPECT_EQ(user.beeps, 2);
  EXPECT_TRUE(form->isVisible());
  // QDialog::Rejected is 0 too, so it takes the visibility check above to tell an open dialog from
  // a cancelled one.
  EXPECT_EQ(form->result(), 0);
  EXPECT_TRUE(received.empty());

  // A typed name matches its file in any case.
  name->clear();
  QTest::keyClicks(name, "beta.cmd");
  QTest::mouseClick(ok, Qt::LeftButton);
  EXPECT_EQ(user.boxes.size(), 2u);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(received, std::vector<std::string>{"BETA.CMD"});
}

TEST_F(BrowseDialogTest, FileInAnotherDirectoryHandsBackItsNameOnly) {
  Open(BROWSE_COMMAND_FILES);
  auto* dirs = Control<QListWidget>(form.get(), "searchDir");
  ActivateItem(dirs, "sub");
  // After a change of directory the path is shown as it is on disk, unlike the upper-case path on
  // opening.
  EXPECT_EQ(Control<QLabel>(form.get(), "txtDirName")->text().toStdString(),
            JoinPath(project, "sub"));
  EXPECT_EQ(Files(), QStringList{"inner.cmd"});
  // Activating a file does the work of a click and OK in one. The receiver gets "INNER.CMD" with
  // no trace of "sub".
  ActivateItem(Control<QListWidget>(form.get(), "fillFiles"), "inner.cmd");
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(received, std::vector<std::string>{"INNER.CMD"});
  EXPECT_TRUE(user.boxes.empty());
}

// Directory and file names that are not UTF-8 are shown as their
// Windows-ANSI characters and handed back as the bytes they are on disk.
TEST_F(BrowseDialogTest, NamesThatAreNotUtf8KeepTheirBytes) {
  // In Windows-1252 the byte E9 is U+00E9 and F4 is U+00F4, the characters looked for in the lists
  // below. Each escape ends at the first character that is no hex digit, here "p", "t" and the
  // dot.
  dir.Write("Proj/d\xE9p\xF4t/caf\xE9.cmd", "c");
  Open(BROWSE_COMMAND_FILES);
  ActivateItem(Control<QListWidget>(form.get(), "searchDir"),
               QString::fromUtf8("d\u00E9p\u00F4t"));
  EXPECT_EQ(Files(), QStringList{QString::fromUtf8("caf\u00E9.cmd")});
  ActivateItem(Control<QListWidget>(form.get(), "fillFiles"),
               QString::fromUtf8("caf\u00E9.cmd"));
  EXPECT_EQ(form->result(), QDialog::Accepted);
  // Upper case changes the ASCII letters alone. The byte E9 stays as it is, where a Windows-1252
  // conversion would have made it C9.
  EXPECT_EQ(received, std::vector<std::string>{"CAF\xE9.CMD"});
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(BrowseDialogTest, CancelHandsNothingBack) {
  Open(BROWSE_COMMAND_FILES);
  // Puts a valid name in the box first, so that Cancel has something it must not hand over.
  ClickItem(Control<QListWidget>(form.get(), "fillFiles"), "alpha.cmd");
  QTest::mouseClick(Control<QPushButton>(form.get(), "cmdCancel"),
                    Qt::LeftButton);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_TRUE(received.empty());
}

TEST_F(BrowseDialogTest, UnreadableDriveKeepsTheListsWhereTheyWere) {
  Open(BROWSE_COMMAND_FILES);
  // A copy, because the call below works on the record itself.
  const std::string before = record.directory;
  const std::string missing = dir / "no-such-volume";
  // Calls the handler directly with a path that was never created. One warning is expected, and
  // directory, drive and the three listed files must be as before.
  BRSL01FsearchDriveChange(record, missing);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Error in reading Drive " + missing +
                                    "\nPlease check the drive and retry");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(user.boxes[0].title, kDefaultTitle);
  EXPECT_EQ(record.directory, before);
  EXPECT_EQ(record.drive, VolumeOf(before));
  EXPECT_EQ(record.files.size(), 3u);
}

TEST_F(BrowseDialogTest, ReadableDriveShowsItsRoot) {
  Open(BROWSE_COMMAND_FILES);
  std::string other;
  // Looks for a mounted volume other than the project's. If several qualify, the last one is used;
  // with none, the test is skipped.
  for (const std::string& drive : record.drives)
    if (drive != record.drive && IsDirectory(drive))
      other = drive;
  if (other.empty())
    GTEST_SKIP() << "only one mounted volume here";
  auto* drives = Control<QComboBox>(form.get(), "searchDrive");
  const int index = drives->findText(QString::fromStdString(other));
  ASSERT_GE(index, 0);
  drives->setCurrentIndex(index);
  // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test emits
  // it by hand.
  emit drives->activated(index);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(record.drive, other);
  EXPECT_EQ(record.directory, other);
  EXPECT_EQ(Control<QLabel>(form.get(), "txtDirName")->text().toStdString(),
            other);
}

TEST_F(BrowseDialogTest, HelpShowsTheCallersContext) {
  std::vector<int> shown;
  SetHelpFilePath(dir / "kelt.HLP");
  // The viewer stays set beyond this test and refers to a local vector, so it has to be cleared at
  // the end.
  SetHelpViewer([&](const std::string&, int command, int context) {
    EXPECT_EQ(command, HELP_CONTEXT);
    shown.push_back(context);
  });
  Open(BROWSE_COMMAND_FILES);
  auto* help = Control<QPushButton>(form.get(), "cmdHelp");
  SetBrowseHelpContext(HELP_TIMING_SIMULATION);
  QTest::mouseClick(help, Qt::LeftButton);
  // With context 0 the help button falls back to the mode's own topic, here HELP_COMMAND_FILES.
  SetBrowseHelpContext(0);
  QTest::mouseClick(help, Qt::LeftButton);
  EXPECT_EQ(shown,
            (std::vector<int>{HELP_TIMING_SIMULATION, HELP_COMMAND_FILES}));
  SetHelpViewer({});
  SetHelpFilePath({});
}

// BRSL01MExec with the real form: modal, driven from inside its event loop.
TEST_F(BrowseDialogTest, ExecHandsTheChosenNameToTheReceiverAndRestoresHelp) {
  // Makes BRSL01MExec run the real form. This runner is global as well and is taken out again at
  // the end.
  InstallBrowseDialog();
  int restores = 0;
  SetBrowseHelpRestore([&] { ++restores; });
  // This test does not call Open, so it sets a receiver of its own. The "cst:" prefix shows that
  // the name came through this one.
  ScopedBrowseReceiver constraints(
      BROWSE_CONSTRAINTS_FILES,
      [this](const std::string& n) { received.push_back("cst:" + n); });
  dir.Write("Proj/pins.cst", "p");
  bool sawDialog = false;
  // Has to be queued before BRSL01MExec, which does not return until the dialog closes. The timer
  // fires inside the dialog's event loop and plays the user there.
  QTimer::singleShot(0, [&] {
    auto* shown = qobject_cast<BRSL01F*>(QApplication::activeModalWidget());
    // If no modal widget is reported as active, the visible form is looked for among the top-level
    // windows.
    if (shown == nullptr) {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<BRSL01F*>(w); f && f->isVisible())
          shown = f;
    }
    // A failure here leaves the lambda alone, so sawDialog stays false and the check after
    // BRSL01MExec fails too.
    ASSERT_NE(shown, nullptr);
    sawDialog = true;
    EXPECT_EQ(shown->windowTitle(), QStringLiteral("Constraints Files"));
    QTest::keyClicks(Control<QLineEdit>(shown, "txtFileSelected"), "pins.cst");
    QTest::mouseClick(Control<QPushButton>(shown, "cmdOK"), Qt::LeftButton);
    // If OK did not close the dialog, it is rejected here. Otherwise BRSL01MExec would wait
    // forever and the test would hang instead of failing.
    if (shown->isVisible())
      shown->reject();
  });
  BRSL01MExec(BROWSE_CONSTRAINTS_FILES);
  EXPECT_TRUE(sawDialog);
  EXPECT_EQ(received, std::vector<std::string>{"cst:PINS.CST"});
  // The help context is restored exactly once for one run of the dialog.
  EXPECT_EQ(restores, 1);
  SetBrowseHelpRestore({});
  SetBrowseDialogRunner({});
}

} // namespace
} // namespace kelt
