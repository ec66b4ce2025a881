// The design-entry dialog through its real widgets (offscreen): the design
// type table, opening, the filter rule, OK's completeness messages and its
// writes, Cancel, the project and library managers, family and help.
#include "entry/DENT01F.h"
#include "entry/DENT01M.h"

#include "DesignEntryFixture.h"
#include "DesignEntryTestSupport.h"

#include "core/FileLayer.h"
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "core/VerificationHook.h"
#include "entry/FamilySelection.h"
#include "project/ProfileFile.h"
#include "tests/support/Environment.h"
#include "tests/support/Wait.h"
#include "tests/support/WidgetChecks.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <cstdlib>
#include <memory>
#include <ostream>

namespace kelt {
namespace {

using test::Control;

// The dialog is shown with show() rather than run modally, so each test goes on in its own body,
// drives the widgets by object name and then reads the result, the status table and KELT.INI.
class DesignEntryDialogTest : public test::DesignEntryFixture {
protected:
  // Can be called again within a test: the new dialog is built first, and the assignment then
  // destroys the old one.
  void Open() {
    form = std::make_unique<DENT01F>();
    form->show();
  }
  template <typename W> W* C(const char* name) {
    return Control<W>(form.get(), name);
  }
  // Gives the names as displayed, in list order. For a name that is not UTF-8 this differs from
  // the bytes on disk.
  QStringList Files() {
    QStringList names;
    auto* list = C<QListWidget>("cmbFileList");
    for (int i = 0; i < list->count(); ++i)
      names << list->item(i)->text();
    return names;
  }
  QString Box() { return C<QLineEdit>("txtDesignSelected")->text(); }
  void ClickOK() { QTest::mouseClick(C<QPushButton>("cmdOK"), Qt::LeftButton); }

  // Closing only hides the dialog. It lives on here, so result() and Record() can still be read
  // after OK or Cancel.
  std::unique_ptr<DENT01F> form;
};

// --- the design-type table
// -------------------------------------------------------

struct TypeCase {
  // Used as the test name suffix and in failure output, so it has to be unique among the rows.
  const char* name;
  const char* statusType; // what the status table holds when it opens
  const char* applied;    // the row's status value
  // Object name of the radio button that must be checked, spelled exactly, as in "OptABEL" beside
  // "optVHDL".
  const char* option;
  // Caption of the start box without its "&", which the tests strip before comparing.
  const char* caption;
  const char* pattern;
  // In displayed order; the first one is what the dialog picks when the status table holds no
  // design name.
  QStringList files;
};
// GoogleTest finds this by the argument's type and prints the row name instead of the raw bytes of
// the struct.
void PrintTo(const TypeCase& c, std::ostream* os) {
  *os << c.name;
}

// Each row runs through both tests: once by opening on the status type, once by clicking the
// option. Both ways must end in the same state.
class DesignTypeTable : public DesignEntryDialogTest,
                        public testing::WithParamInterface<TypeCase> {};

TEST_P(DesignTypeTable, OpeningAppliesTheRowOfTheStatusType) {
  const TypeCase& c = GetParam();
  ProjectStatus(STATUS_DESIGN_TYPE, c.statusType);
  Open();
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_TYPE), c.applied);
  // Going through all three options also proves that the other two are unchecked.
  for (const char* option : {"optSchematic", "optVHDL", "OptABEL"})
    EXPECT_EQ(C<QRadioButton>(option)->isChecked(),
              std::string(option) == c.option)
        << option;
  EXPECT_EQ(C<QCheckBox>("cbxStartCapOrNote")->text().remove(QLatin1Char('&')),
            c.caption);
  EXPECT_EQ(C<QLineEdit>("txtFilter")->text(), c.pattern);
  EXPECT_EQ(Files(), c.files);
  EXPECT_EQ(Box(), c.files.front());
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), c.files.front().toStdString());
  EXPECT_FALSE(C<QPushButton>("cmdCompile")->isVisible());
  // The pattern is remembered outside the dialog as well, not just shown in the filter box.
  EXPECT_EQ(LastFilter(), c.pattern);
}

TEST_P(DesignTypeTable, ClickingTheOptionAppliesTheRow) {
  const TypeCase& c = GetParam();
  // Starts from another type so that the click is a real change: the VHDL row starts from ABEL,
  // the others from VHDL. The row's statusType plays no part here.
  ProjectStatus(STATUS_DESIGN_TYPE, std::string(c.applied) == DESIGN_TYPE_VHDL
                                        ? DESIGN_TYPE_ABEL
                                        : DESIGN_TYPE_VHDL);
  Open();
  QTest::mouseClick(C<QRadioButton>(c.option), Qt::LeftButton);
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_TYPE), c.applied);
  EXPECT_TRUE(C<QRadioButton>(c.option)->isChecked());
  EXPECT_EQ(C<QCheckBox>("cbxStartCapOrNote")->text().remove(QLatin1Char('&')),
            c.caption);
  EXPECT_EQ(C<QLineEdit>("txtFilter")->text(), c.pattern);
  EXPECT_EQ(Files(), c.files);
  EXPECT_EQ(Box(), c.files.front());
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), c.files.front().toStdString());
  EXPECT_EQ(DesignFilePattern(), c.pattern);
  EXPECT_TRUE(user.boxes.empty());
}

// The last row opens on "EDIF", a type without a row of its own, and must come out as ABEL. In the
// click test it does the same as the Abel row.
INSTANTIATE_TEST_SUITE_P(Rows, DesignTypeTable,
                         testing::Values(TypeCase{"Schematic",
                                                  "SCHEMATIC",
                                                  "SCHEMATIC",
                                                  "optSchematic",
                                                  "Start Scriba",
                                                  "*.1",
                                                  {"alu.1", "top.1"}},
                                         TypeCase{"Vhdl",
                                                  "VHDL",
                                                  "VHDL",
                                                  "optVHDL",
                                                  "Start Synthar",
                                                  "*.VHD",
                                                  {"cpu.VHD"}},
                                         TypeCase{"Abel",
                                                  "ABEL",
                                                  "ABEL",
                                                  "OptABEL",
                                                  "Start Abelix",
                                                  "*.ABL",
                                                  {"ctl.abl"}},
                                         TypeCase{"OtherTypeBecomesAbel",
                                                  "EDIF",
                                                  "ABEL",
                                                  "OptABEL",
                                                  "Start Abelix",
                                                  "*.ABL",
                                                  {"ctl.abl"}}),
                         [](const testing::TestParamInfo<TypeCase>& testInfo) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // generated name, which the row names keep to.
                           return std::string(testInfo.param.name);
                         });

// --- opening
// --------------------------------------------------------------------

TEST_F(DesignEntryDialogTest, OpeningKeepsTheStatusDesignName) {
  // top.1 is second in the list, so finding it in the box shows that a name already in the status
  // table wins over the first file.
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  // The remembered choice, not a fixed default, decides whether the start box opens ticked.
  RememberedDesignEntry().startTool = 0;
  Open();
  EXPECT_EQ(Box(), QStringLiteral("top.1"));
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "top.1");
  EXPECT_FALSE(C<QCheckBox>("cbxStartCapOrNote")->isChecked());
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Design Entry"));
  EXPECT_EQ(C<QLabel>("lblProject")->text().toStdString(),
            ProjectLabel(project));
  EXPECT_EQ(C<QLabel>("lblFamily")->text(), QStringLiteral("Family: QF1400"));
  EXPECT_EQ(C<QGroupBox>("fraType")->title(), QStringLiteral("Design Type"));
  EXPECT_EQ(C<QLabel>("lblFilter")->text(),
            QStringLiteral("List Files of &Type:"));
  // The accessible name is checked because it is what a screen reader announces for the button.
  EXPECT_EQ(C<QPushButton>("cmdProjMgr")->accessibleName(),
            QStringLiteral("Project Manager..."));
}

TEST_F(DesignEntryDialogTest, OpeningReadsTheFamilyFromSketcherIni) {
  // A family that differs from the project's own, so a value left unread would show up in both
  // checks.
  ProjectStatus(STATUS_FAMILY, "QF1100");
  Open();
  EXPECT_EQ(ProjectStatus(STATUS_FAMILY), "QF1400");
  EXPECT_EQ(C<QLabel>("lblFamily")->text(), QStringLiteral("Family: QF1400"));
}

TEST_F(DesignEntryDialogTest, FamilyLabelPrefersKeltIni) {
  // Both INI files now name a family, QF1200A here and QF1400 in SKETCHER.INI, and the label must
  // take this one.
  dir.Write("Proj/KELT.INI", "[settings]\r\nfamily_type=QF1200A\r\n");
  Open();
  EXPECT_EQ(C<QLabel>("lblFamily")->text(), QStringLiteral("Family: QF1200A"));
}

// Only typed text is raised. Names the dialog fills in itself, such as alu.1, keep their case.
TEST_F(DesignEntryDialogTest, TypedLettersTurnUpperCase) {
  Open();
  auto* name = C<QLineEdit>("txtDesignSelected");
  name->clear();
  QTest::keyClicks(name, "new.1");
  EXPECT_EQ(name->text(), QStringLiteral("NEW.1"));
  auto* filter = C<QLineEdit>("txtFilter");
  filter->clear();
  QTest::keyClicks(filter, "*.x");
  EXPECT_EQ(filter->text(), QStringLiteral("*.X"));
}

// --- the filter
// -------------------------------------------------------------------

TEST_F(DesignEntryDialogTest, FilterEnterReselectsOnlyForANewPattern) {
  Open();
  auto* filter = C<QLineEdit>("txtFilter");
  auto* name = C<QLineEdit>("txtDesignSelected");
  filter->clear();
  // A new pattern fills the list again and puts its first match into the name box.
  QTest::keyClicks(filter, "*.2");
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_EQ(Files(), QStringList{"alu.2"});
  EXPECT_EQ(Box(), QStringLiteral("alu.2"));
  EXPECT_TRUE(form->isVisible()) << "Enter must not press OK";

  // The pattern is still "*.2" at the next Enter, so the typed name must survive. Reselecting here
  // would replace MINE.2 with alu.2.
  name->clear();
  QTest::keyClicks(name, "mine.2");
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_EQ(Box(), QStringLiteral("MINE.2"));

  // A pattern matching nothing empties the box.
  filter->clear();
  QTest::keyClicks(filter, "*.9");
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_EQ(Box(), QString());
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(DesignEntryDialogTest, FilterOnAMissingDesignDirectory) {
  Open();
  // Removed after opening, so the message can come only from applying the filter and not from
  // loading the dialog.
  std::filesystem::remove_all(dir / "Proj/SCH");
  auto* filter = C<QLineEdit>("txtFilter");
  filter->clear();
  QTest::keyClicks(filter, "*.2");
  QTest::keyClick(filter, Qt::Key_Return);
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Error: Project directory does not exist");
  EXPECT_EQ(user.boxes[0].title, "Design Entry");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_TRUE(Files().isEmpty());
  EXPECT_TRUE(form->isVisible());
}

TEST_F(DesignEntryDialogTest, TypeWithoutFilesEmptiesTheNameAndOkAsksForOne) {
  // With the only ABEL file gone, choosing that type finds nothing and must clear the earlier
  // design name in the box and in the status table.
  std::filesystem::remove(dir / "Proj/ctl.abl");
  Open();
  QTest::mouseClick(C<QRadioButton>("OptABEL"), Qt::LeftButton);
  EXPECT_EQ(Box(), QString());
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "");
  ClickOK();
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "You must select a  Design Name.");
  EXPECT_EQ(user.boxes[0].title, "Design Entry");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(user.beeps, 1);
  EXPECT_TRUE(form->isVisible());
  // 0 is also the value of QDialog::Rejected, so it is the visibility check above that shows the
  // dialog was not closed at all.
  EXPECT_EQ(form->result(), 0);
}

// --- the keyboard
// -------------------------------------------------------------------

// Each Alt+letter of the dialog has one meaning and takes the focus to its
// control; none is typed into the name box.
TEST_F(DesignEntryDialogTest, MnemonicsReachTheirControls) {
  Open();
  EXPECT_EQ(test::MnemonicClashes(form.get()), std::vector<std::string>{});
  // Kept for comparison: a letter that ended up in the name box as text would change it.
  const QString name = Box();
  struct Row {
    char letter;
    const char* control;
  };
  for (const Row& row :
       {Row{'n', "txtDesignSelected"}, Row{'r', "cbxStartCapOrNote"},
        Row{'t', "txtFilter"}, Row{'s', "optSchematic"}}) {
    EXPECT_EQ(test::FocusAfterAlt(form.get(), row.letter), row.control)
        << "Alt+" << row.letter;
    EXPECT_EQ(Box(), name) << "Alt+" << row.letter;
  }
  // An option's letter clicks it (a moment later, as a click is shown).
  for (const char* option : {"optVHDL", "OptABEL"}) {
    // The first character tells the two names apart: "optVHDL" gives Alt+D, "OptABEL" with its
    // capital gives Alt+A.
    const char letter = option[0] == 'o' ? 'd' : 'a';
    EXPECT_EQ(test::FocusAfterAlt(form.get(), letter), option);
    // The check mark follows the key press with a delay, so the test waits for it instead of
    // reading it at once.
    EXPECT_TRUE(test::WaitUntil([&] {
      return C<QRadioButton>(option)->isChecked();
    })) << option;
  }
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_TYPE), DESIGN_TYPE_ABEL);
  // Checked a second time because choosing ABEL changed the start box's caption, and with it
  // possibly its Alt letter.
  EXPECT_EQ(test::MnemonicClashes(form.get()), std::vector<std::string>{});
}

// --- OK
// -------------------------------------------------------------------------

// A name that is not UTF-8 shows as its Windows-ANSI characters, and OK
// records its own bytes, whether it came from the status table or was
// picked by the filter.
TEST_F(DesignEntryDialogTest, OkKeepsTheBytesOfANameShown) {
  // The byte C9 followed by a dot is not valid UTF-8; in Windows-1252 it is the letter É, which
  // the box must show.
  const std::string latin1 = "CAF\xC9.1";
  dir.Write("Proj/SCH/" + latin1, "sheet");
  ProjectStatus(STATUS_DESIGN_NAME, latin1);
  Open();
  EXPECT_EQ(Box(), QString::fromUtf8("CAF\u00C9.1"));
  ClickOK();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(Ini("design_name"), latin1);
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), latin1);

  // Clearing the status name makes the second dialog choose for itself, so the bytes now have to
  // come from the file list.
  ProjectStatus(STATUS_DESIGN_NAME, STATUS_RESET);
  Open();
  auto* filter = C<QLineEdit>("txtFilter");
  filter->clear();
  // Of the schematics only this name starts with C, so the filter picks it although alu.1 was
  // first before.
  QTest::keyClicks(filter, "C*.1");
  QTest::keyClick(filter, Qt::Key_Return);
  EXPECT_EQ(Box(), QString::fromUtf8("CAF\u00C9.1"));
  ClickOK();
  EXPECT_EQ(Ini("design_name"), latin1);
}

TEST_F(DesignEntryDialogTest, OkRecordsTheChoiceAndReadsPartAndSpeed) {
  std::vector<std::string> implementation;
  // Catches what OK passes on. The first value is the device 1410E, not the full part
  // 1410EPG156-3.
  SetImplementationPartHook([&](const std::string& part,
                                const std::string& package,
                                const std::string& speed) {
    implementation = {part, package, speed};
  });
  // OK reads the part again, so this old value must end up as design_part in KELT.INI while the
  // status table moves on to the new one.
  ProjectStatus(STATUS_PART, "OLDPART");
  Open();
  // The box opens ticked, so one click unticks it. OK must then clear the start flag and remember
  // 0 for the next opening.
  QTest::mouseClick(C<QCheckBox>("cbxStartCapOrNote"), Qt::LeftButton);
  ClickOK();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(Ini("design_type"), "SCHEMATIC");
  EXPECT_EQ(Ini("design_name"), "alu.1");
  EXPECT_EQ(Ini("design_part"), "OLDPART") << "the part read before OK";
  EXPECT_EQ(PartTable().size(), 1u) << "device data loaded";
  // The full part is taken apart into the three values below: 1410E, PG156 and -3.
  EXPECT_EQ(ProjectStatus(STATUS_PART), "1410EPG156-3");
  EXPECT_EQ(ProjectStatus(STATUS_DEVICE), "1410E");
  EXPECT_EQ(ProjectStatus(STATUS_PACKAGE), "PG156");
  EXPECT_EQ(ProjectStatus(STATUS_SPEED), "-3");
  EXPECT_EQ(implementation, (std::vector<std::string>{"1410E", "PG156", "-3"}));
  EXPECT_FALSE(StartToolFlag()) << "the box was unticked";
  EXPECT_EQ(RememberedDesignEntry().startTool, 0);
  EXPECT_TRUE(form->Record().downloadEnabled);
}

// A design need not exist yet. "fresh.1" with two blanks after it is raised to upper case, trimmed
// and recorded as FRESH.1.
TEST_F(DesignEntryDialogTest, TypedNameWithoutAFileIsAccepted) {
  Open();
  auto* name = C<QLineEdit>("txtDesignSelected");
  name->clear();
  QTest::keyClicks(name, "fresh.1  ");
  ClickOK();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "FRESH.1");
  EXPECT_EQ(Ini("design_name"), "FRESH.1");
  EXPECT_TRUE(StartToolFlag());
}

TEST_F(DesignEntryDialogTest, DoubleClickOnAFileChoosesItAndCloses) {
  Open();
  auto* list = C<QListWidget>("cmbFileList");
  // Row 0 is alu.1, which opening has already chosen, so row 1 shows that the activated row is the
  // one taken.
  list->setCurrentRow(1);
  QTest::keyClick(list, Qt::Key_Return); // activation, as a double-click
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "top.1");
}

TEST_F(DesignEntryDialogTest, QF1700LeavesDownloadDisabled) {
  // The family and the part list change together, since the device data is looked up for the
  // project's family. OK still succeeds; only Download stays off.
  dir.Write("Proj/SKETCHER.INI", "DIR [rm] /kdev/unified/qf1700 (qf1700)\r\n");
  dir.Write("kdev/DATA/partlist.kdv", "part1700 7032PC44 7032.dev\r\n");
  Open();
  ClickOK();
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_FALSE(form->Record().downloadEnabled);
}

TEST_F(DesignEntryDialogTest, DeviceDataProblemKeepsTheDialogOpen) {
  // Without the part list OK gets past its completeness checks and fails while loading the device
  // data.
  std::filesystem::remove(dir / "kdev/DATA/partlist.kdv");
  Open();
  ClickOK();
  ASSERT_FALSE(user.boxes.empty());
  // Only the last box is compared, as other messages may come before it.
  EXPECT_EQ(user.boxes.back().text, "Problem loading Corvat Device Data");
  EXPECT_EQ(user.boxes.back().title, "Design Entry");
  EXPECT_GE(user.beeps, 1);
  EXPECT_EQ(form->result(), 0);
  EXPECT_TRUE(form->isVisible());
  // OK writes the choice to KELT.INI before it loads the device data, and a later failure does not
  // take it back.
  EXPECT_EQ(Ini("design_name"), "alu.1") << "values written stay written";
}

TEST_F(DesignEntryDialogTest, CancelKeepsTheNewTypeAndClearsTheFlag) {
  // Set beforehand so that the check for false shows Cancel clearing it.
  SetStartToolFlag(true);
  Open();
  QTest::mouseClick(C<QRadioButton>("optVHDL"), Qt::LeftButton);
  QTest::mouseClick(C<QPushButton>("cmdCancel"), Qt::LeftButton);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  // Clicking an option writes the type and its first file to the status table at once. Cancel does
  // not undo that; it only keeps the choice out of KELT.INI.
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_TYPE), "VHDL");
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "cpu.VHD");
  EXPECT_FALSE(StartToolFlag());
  EXPECT_EQ(Ini("design_type"), "SCHEMATIC") << "Cancel writes nothing";
}

// Each missing piece of the choice and its message, through OK's logic (the
// dialog itself always has a type once it has opened).
struct MissingCase {
  const char* name;
  // True means that the piece is missing, not that it is present.
  bool project, designName, type, family;
  const char* message;
};
void PrintTo(const MissingCase& c, std::ostream* os) {
  *os << c.name;
}

// Needs no window: OK's logic runs on a plain DesignEntryDialog value, which allows states the
// real dialog cannot reach, such as having no type.
class IncompleteChoice : public test::DesignEntryFixture,
                         public testing::WithParamInterface<MissingCase> {};

TEST_P(IncompleteChoice, OkNamesWhatIsMissing) {
  const MissingCase& c = GetParam();
  ProjectStatus(STATUS_PROJECT,
                c.project ? std::string(STATUS_RESET) : project);
  ProjectStatus(STATUS_DESIGN_TYPE, c.type ? STATUS_RESET : DESIGN_TYPE_VHDL);
  ProjectStatus(STATUS_FAMILY, c.family ? STATUS_RESET : "QF1400");
  DesignEntryDialog dialog;
  // A name of blanks only counts as missing.
  dialog.designSelected = c.designName ? "   " : "cpu.VHD";
  EXPECT_FALSE(DENT01FcmdOK(dialog));
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, c.message);
  EXPECT_EQ(user.boxes[0].title, "Design Entry");
  EXPECT_EQ(user.boxes[0].icon, Icon::Exclamation);
  EXPECT_EQ(user.beeps, 1);
  EXPECT_EQ(Ini("design_name"), "") << "nothing written";
}

// The doubled blanks belong to the expected texts. AllThree lacks the family too, yet its message
// does not say so: the family has its own message, given when the other three are present.
INSTANTIATE_TEST_SUITE_P(
    Messages, IncompleteChoice,
    testing::Values(
        MissingCase{"Project", true, false, false, false,
                    "You must select a  Project."},
        MissingCase{"DesignName", false, true, false, false,
                    "You must select a  Design Name."},
        MissingCase{"Type", false, false, true, false,
                    "You must select a  Type."},
        MissingCase{"ProjectAndName", true, true, false, false,
                    "You must select a  Project  and a Design Name."},
        MissingCase{"ProjectAndType", true, false, true, false,
                    "You must select a  Project  and a Type."},
        MissingCase{"NameAndType", false, true, true, false,
                    "You must select a  Design Name  and a Type."},
        MissingCase{
            "AllThree", true, true, true, true,
            "You must select a  Project  and a Design Name  and a Type."},
        MissingCase{"OnlyFamily", false, false, false, true,
                    kMissingFamilyMessage}),
    [](const testing::TestParamInfo<MissingCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// --- project label
// --------------------------------------------------------------

TEST(ProjectLabelRule, ShortensOnlyPast36Characters) {
  // Exactly 36 characters is the longest path shown whole.
  const std::string whole(36, 'a');
  EXPECT_EQ(ProjectLabel(whole), "Project: " + whole);
  // 3 + 30 + 5 = 38 characters, two over the limit.
  const std::string longer = "/ab" + std::string(30, 'x') + "/tail";
  ASSERT_EQ(longer.size(), 38u);
  // Skips "Project: ", which is 9 characters long.
  const std::string shown = ProjectLabel(longer).substr(9);
  // A shortened path is its first 3 characters, three dots and its last 34, so 3 + 3 + 34 = 40
  // whatever the length was.
  EXPECT_EQ(shown, "/ab..." + longer.substr(longer.size() - 34));
  EXPECT_EQ(shown.size(), 40u);
  // 37 is the first length that is shortened, and gives the same 40 characters after the 9 of the
  // prefix.
  EXPECT_EQ(ProjectLabel(std::string(37, 'b')).size(), 9u + 40u);
}

// --- project manager, library manager, family, help
// -----------------------------

TEST_F(DesignEntryDialogTest, ProjectManagerRereadsTheProject) {
  const std::string other = dir.MakeDir("Other");
  dir.Write("Other/SCH/main.1", "sheet");
  dir.Write(
      "Other/KELT.INI",
      "[settings]\r\nfamily_type=QF1520\r\ndesign_part=1520xpq208-4  \r\n");
  std::vector<int> modes;
  // Plays the part of a user who switched projects in Planix: it points the status table at the
  // other project and returns true, so the dialog has to load everything again.
  SetProjectVerificationHook([&](int mode) {
    modes.push_back(mode);
    ProjectStatus(STATUS_PROJECT, other);
    ProjectStatus(STATUS_DESIGN_TYPE, DESIGN_TYPE_SCHEMATIC);
    return true;
  });
  // Opens on VHDL, so the schematic option being checked later proves that the type was read
  // again.
  ProjectStatus(STATUS_DESIGN_TYPE, DESIGN_TYPE_VHDL);
  Open();
  QTest::mouseClick(C<QPushButton>("cmdProjMgr"), Qt::LeftButton);
  // The hook refers to variables of this test, so it is removed before an ASSERT can leave the
  // function.
  SetProjectVerificationHook({});

  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "planix");
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Normal);
  EXPECT_TRUE(launcher.keyGroups.empty());
  EXPECT_EQ(modes, std::vector<int>{2});
  // Planix is waited for before the project is read again.
  EXPECT_NE(std::find_if(
                launcher.events.begin(), launcher.events.end(),
                [](const std::string& e) { return e.rfind("wait", 0) == 0; }),
            launcher.events.end());
  EXPECT_EQ(Files(), QStringList{"main.1"});
  EXPECT_EQ(Box(), QStringLiteral("main.1"));
  EXPECT_TRUE(C<QRadioButton>("optSchematic")->isChecked());
  EXPECT_EQ(C<QLabel>("lblProject")->text().toStdString(), ProjectLabel(other));
  EXPECT_EQ(C<QLabel>("lblFamily")->text(), QStringLiteral("Family: QF1520"));
  // design_part was written in lower case with two trailing blanks; it is trimmed and raised on
  // the way into the status table.
  EXPECT_EQ(ProjectStatus(STATUS_PART), "1520XPQ208-4");
}

TEST_F(DesignEntryDialogTest, ProjectManagerClearsAnEmptyDesignPart) {
  // The project stays the same here. Its KELT.INI gives no design part, so reading it again must
  // replace OLD with an empty value.
  SetProjectVerificationHook([](int) { return true; });
  ProjectStatus(STATUS_PART, "OLD");
  Open();
  QTest::mouseClick(C<QPushButton>("cmdProjMgr"), Qt::LeftButton);
  SetProjectVerificationHook({});
  EXPECT_EQ(ProjectStatus(STATUS_PART), "");
}

TEST_F(DesignEntryDialogTest, LibraryListEditorStartsLibrixAndWaits) {
  Open();
  QTest::mouseClick(C<QPushButton>("cmdLibraryListEditor"), Qt::LeftButton);
  ASSERT_EQ(launcher.starts.size(), 1u);
  EXPECT_EQ(launcher.starts[0].text, "librix");
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Normal);
  // rfind with start position 0 matches only at the beginning, so a result of 0 means that the
  // event starts with "wait".
  EXPECT_EQ(launcher.events.back().rfind("wait", 0), 0u)
      << "the last event is the wait for Librix";
  EXPECT_TRUE(form->isVisible());
}

TEST_F(DesignEntryDialogTest, SelectFamilyChangesTheLabel) {
  // Family selection works from the installation, so both the environment variable and the library
  // directory point into the test's own tree.
  kelt::test::SetEnvironment("KDEV", (dir / "kdev").c_str());
  InstallationDirectories install = Installation();
  install.kdevLibrary = dir.MakeDir("kdev/unified");
  SetInstallation(install);
  // Replaces the family window: it picks QF1520 and returns true, as OK would.
  SetFamilyDialogRunner([](FamilyDialogState& state) {
    SelectFamilyOption(state, "QF1520");
    return true;
  });
  Open();
  QTest::mouseClick(C<QPushButton>("cmdSelectFamily"), Qt::LeftButton);
  // The runner and the environment variable belong to the whole process, so both are put back
  // before the checks.
  SetFamilyDialogRunner({});
  kelt::test::UnsetEnvironment("KDEV");
  EXPECT_EQ(C<QLabel>("lblFamily")->text(), QStringLiteral("Family: QF1520"));
  EXPECT_EQ(Ini("family_type"), "QF1520");
}

// The keyboard: Tab goes down each column as shown, Enter in the name box
// is OK and Escape is Cancel.
TEST_F(DesignEntryDialogTest, TabFollowsTheColumnsAndEnterIsOk) {
  Open();
  // Ten Tab presses give eleven names, the starting control included. The three options count as
  // one stop, where only the checked one appears.
  EXPECT_EQ(test::FocusWithTab(form.get(), 10),
            (std::vector<std::string>{
                "txtDesignSelected", "cmbFileList", "txtFilter", "optSchematic",
                "cbxStartCapOrNote", "cmdOK", "cmdCancel", "cmdHelp",
                "cmdSelectFamily", "cmdProjMgr", "cmdLibraryListEditor"}));
  EXPECT_TRUE(C<QPushButton>("cmdOK")->isDefault());
  EXPECT_EQ(test::LabelsNotReadAsShown(form.get()), std::vector<std::string>{});
  C<QLineEdit>("txtDesignSelected")->setFocus();
  C<QLineEdit>("txtDesignSelected")->clear();
  // Typing raises the name to TOP.1 although top.1 is on disk, and OK records it as typed.
  QTest::keyClicks(C<QLineEdit>("txtDesignSelected"), "top.1");
  QTest::keyClick(C<QLineEdit>("txtDesignSelected"), Qt::Key_Return);
  EXPECT_EQ(form->result(), QDialog::Accepted);
  EXPECT_EQ(ProjectStatus(STATUS_DESIGN_NAME), "TOP.1");
  EXPECT_EQ(StartToolFlag(), C<QCheckBox>("cbxStartCapOrNote")->isChecked());
}

// A project path is a value: read as shown, an "&" in it included.
TEST_F(DesignEntryDialogTest, ProjectAndFamilyLabelsReadAsShown) {
  // An "&" in a caption can be taken as the mark of an Alt letter and vanish from what is shown or
  // read out, so this path has one.
  const std::string other = dir.MakeDir("R&D");
  // The schematic directory has to exist, or opening would meet a missing design directory.
  dir.MakeDir("R&D/SCH");
  ProjectStatus(STATUS_PROJECT, other);
  Open();
  EXPECT_EQ(test::AccessibleName(C<QLabel>("lblProject")), "Project: " + other);
  EXPECT_EQ(test::LabelsNotReadAsShown(form.get()), std::vector<std::string>{});
}

TEST_F(DesignEntryDialogTest, EscapeIsCancel) {
  Open();
  test::FocusWithTab(form.get(), 0);
  // Escape must have the whole effect of the Cancel button: rejected, hidden and with the start
  // flag cleared.
  test::PressKey(form.get(), Qt::Key_Escape);
  EXPECT_EQ(form->result(), QDialog::Rejected);
  EXPECT_FALSE(form->isVisible());
  EXPECT_FALSE(StartToolFlag());
}

TEST_F(DesignEntryDialogTest, HelpOpensContext200) {
  std::vector<int> shown;
  // The path and the viewer are shared settings. The viewer given here records the call instead of
  // opening help, and both are emptied again before the final check.
  SetHelpFilePath(dir / "kelt.HLP");
  SetHelpViewer([&](const std::string&, int command, int context) {
    EXPECT_EQ(command, HELP_CONTEXT);
    shown.push_back(context);
  });
  Open();
  QTest::mouseClick(C<QPushButton>("cmdHelp"), Qt::LeftButton);
  SetHelpViewer({});
  SetHelpFilePath({});
  EXPECT_EQ(shown, std::vector<int>{200});
}

} // namespace
} // namespace kelt
