// The implementation dialog and the download dialogs through their real
// widgets (offscreen): the enable rules as a table, the load with its
// message line, the load failure, typing, Browse, Help and the option
// dialogs; the download lists, the kcable command and the picture shown
// while it runs.
#include "CorvatFixture.h"

#include "core/Help.h"
#include "core/StartupHooks.h"
#include "implement/CORK01F.h"
#include "implement/CORK01M.h"
#include "implement/DWN02F.h"
#include "project/BRSL01M.h"
#include "project/ProjectStatus.h"
#include "tests/support/Wait.h"
#include "tests/support/WidgetChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace kelt {
namespace {

using test::CorvatProject;
using Lines = std::vector<std::string>;

// Searches all descendants of the parent by object name and type. When nothing matches, the
// failure lists every object name found whatever its type, so a control that exists but has
// another widget type still shows up there. The result is then null, and ADD_FAILURE does not stop
// the test, so callers that use the pointer directly rely on the name being right.
template <typename T> T* Child(QWidget* parent, const std::string& name) {
  T* child = parent->findChild<T*>(QString::fromStdString(name));
  if (!child) {
    QStringList found;
    for (QObject* o : parent->findChildren<QObject*>())
      if (!o->objectName().isEmpty())
        found << o->objectName();
    ADD_FAILURE() << "no control " << name
                  << "; found: " << found.join(", ").toStdString();
  }
  return child;
}

// The controls whose enabled state the rules decide.
const char* const kWatched[] = {"cmbPart",
                                "cmbPackage",
                                "cmbSpeed",
                                "cbxGuideFile",
                                "txtGuideFile",
                                "cmdGuideBrowse",
                                "cbxConFile",
                                "txtConFile",
                                "cmdConBrowse",
                                "cbxProduceConfig",
                                "cmdImpOptions",
                                "cmdSynOptions",
                                "cbxRunSynthesisOnly",
                                "cmdOK"};

// Collects the names from kWatched whose widgets are disabled. A missing control is reported as a
// failure by Child and left out of the set, so it never counts as disabled.
std::set<std::string> Disabled(QWidget* dialog) {
  std::set<std::string> off;
  for (const char* name : kWatched)
    if (QWidget* w = Child<QWidget>(dialog, name); w && !w->isEnabled())
      off.insert(name);
  return off;
}

// One user action: a click on a check box ("cbxGuideFile") or a choice in a
// list ("cmbPart=Q1416").
void Act(QWidget* dialog, const std::string& action) {
  // "cmbPart=Q1416" splits at index 7 into the list name "cmbPart" and the entry "Q1416"; without
  // an equals sign the whole string names a check box.
  const std::size_t eq = action.find('=');
  if (eq == std::string::npos) {
    QTest::mouseClick(Child<QCheckBox>(dialog, action), Qt::LeftButton);
    return;
  }
  auto* list = Child<QComboBox>(dialog, action.substr(0, eq));
  const int index =
      list->findText(QString::fromStdString(action.substr(eq + 1)));
  // The entry must match an item already in the list, so earlier actions have to fill it first. A
  // failed assertion leaves only this function; the calling test goes on.
  ASSERT_GE(index, 0) << action;
  list->setCurrentIndex(index);
  // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
  // emitted by hand to reach handlers connected to that signal.
  emit list->activated(index);
}

// One row of the rule table: the project it runs in, the dialog state remembered from before, the
// actions applied in order and the state expected after the last one.
struct RuleCase {
  const char* name;
  std::string family;
  std::string designType;
  ImplementationDialogState remembered;
  Lines actions;
  // The complete expected set out of kWatched. A control missing from it must be enabled.
  std::set<std::string> disabled;
  std::map<std::string, std::string> texts; // control -> text shown
};

// Found by GoogleTest through the namespace of the type; failure messages then show the case name
// instead of the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
  *os << c.name;
}

// Builds a remembered state from the device, with empty guide and constraints files unless given.
// All other fields keep the defaults of ImplementationDialogState.
ImplementationDialogState Remembered(std::string part, std::string package,
                                     std::string speed, std::string guide = {},
                                     std::string con = {}) {
  ImplementationDialogState s;
  s.Part = std::move(part);
  s.Package = std::move(package);
  s.Speed = std::move(speed);
  s.GuideFile = std::move(guide);
  s.ConFile = std::move(con);
  return s;
}

class CorvatRules : public ::testing::TestWithParam<RuleCase> {};

// Order matters: the project comes first because the fixture puts the records at their start
// values, then the remembered state is stored, and only then is the dialog built, so that it loads
// from that state.
TEST_P(CorvatRules, ThroughTheWidgets) {
  const RuleCase& c = GetParam();
  CorvatProject p(c.family, "top.1", c.designType);
  ImplementationDialog() = c.remembered;
  CORK01F dialog(nullptr);
  dialog.show();
  for (const std::string& action : c.actions)
    Act(&dialog, action);
  // Compares whole sets, so a control wrongly enabled fails the case just as one wrongly disabled
  // does.
  EXPECT_EQ(Disabled(&dialog), c.disabled);
  for (const auto& [name, text] : c.texts) {
    QWidget* w = Child<QWidget>(&dialog, name);
    ASSERT_NE(w, nullptr);
    // A control named in texts must be a combo box or a line edit; any other type would make the
    // second cast null.
    const QString shown = qobject_cast<QComboBox*>(w)
                              ? qobject_cast<QComboBox*>(w)->currentText()
                              : qobject_cast<QLineEdit*>(w)->text();
    EXPECT_EQ(shown.toStdString(), text) << name;
  }
}

// The disabled text boxes and Browse buttons of both file rows when neither file is remembered and
// neither row has been ticked.
const std::set<std::string> kFreshFileRows = {"txtGuideFile", "cmdGuideBrowse",
                                              "txtConFile", "cmdConBrowse"};

// The base set is taken by value, so adding names leaves the shared kFreshFileRows unchanged.
std::set<std::string> With(std::set<std::string> base,
                           std::initializer_list<const char*> more) {
  base.insert(more.begin(), more.end());
  return base;
}

// The texts follow from the fixture's tables. Choosing Q1416 in place of Q1408 must show package
// PQ208 and speed -5, although the device table lists -6 first. BG256 has a line in the part list
// but no grade in the device table, so the speed stays empty and OK is off. In the unticking case
// the guide row starts ticked by OLD.QBT: the first click empties it, the second enables it again
// but leaves it blank. SCHEMATIC designs have both synthesis controls off; the VHDL and ABEL rows
// have them on.
INSTANTIATE_TEST_SUITE_P(
    Table, CorvatRules,
    ::testing::Values(
        RuleCase{"SchematicNothingRemembered",
                 "QF1400",
                 "SCHEMATIC",
                 {},
                 {},
                 With(kFreshFileRows,
                      {"cmdSynOptions", "cbxRunSynthesisOnly", "cmdOK"}),
                 {{"cmbPart", ""}, {"cmbPackage", ""}, {"cmbSpeed", ""}}},
        RuleCase{"RememberedDeviceIsSelectedAndOkEnabled",
                 "QF1400",
                 "VHDL",
                 Remembered("Q1408", "PQ160", "-5", "OLD.QBT", ""),
                 {},
                 {"txtConFile", "cmdConBrowse"},
                 {{"cmbPart", "Q1408"},
                  {"cmbPackage", "PQ160"},
                  {"cmbSpeed", "-5"},
                  {"txtGuideFile", "OLD.QBT"}}},
        RuleCase{
            "Qf1700GuideRowOffConstraintsFollowTheFile",
            "QF1700",
            "ABEL",
            Remembered("Q1732", "PC44", "-7", "OLD.QBT", "PINS.CST"),
            {},
            {"cbxGuideFile", "txtGuideFile", "cmdGuideBrowse", "cbxConFile"},
            {{"txtGuideFile", ""}, {"txtConFile", "PINS.CST"}}},
        RuleCase{"UntickingEmptiesTickingDoesNotRestore",
                 "QF1400",
                 "SCHEMATIC",
                 Remembered("Q1408", "PQ160", "-5", "OLD.QBT", "PINS.CST"),
                 {"cbxGuideFile", "cbxGuideFile", "cbxConFile"},
                 {"txtConFile", "cmdConBrowse", "cmdSynOptions",
                  "cbxRunSynthesisOnly"},
                 {{"txtGuideFile", ""}, {"txtConFile", ""}}},
        RuleCase{"NewPartRefillsPackagesAndSpeeds",
                 "QF1400",
                 "SCHEMATIC",
                 Remembered("Q1408", "PG120", "-5"),
                 {"cmbPart=Q1416"},
                 With(kFreshFileRows, {"cmdSynOptions", "cbxRunSynthesisOnly"}),
                 {{"cmbPackage", "PQ208"}, {"cmbSpeed", "-5"}}},
        RuleCase{"PackageWithoutGradesLeavesOkDisabled",
                 "QF1400",
                 "SCHEMATIC",
                 Remembered("Q1416", "PQ208", "-6"),
                 {"cmbPackage=BG256"},
                 With(kFreshFileRows,
                      {"cmdSynOptions", "cbxRunSynthesisOnly", "cmdOK"}),
                 {{"cmbSpeed", ""}}},
        RuleCase{"RunSynthesisOnlyDisablesTheDeviceAndEnablesOk",
                 "QF1400",
                 "VHDL",
                 {},
                 {"cbxRunSynthesisOnly"},
                 {"cmbPart", "cmbPackage", "cmbSpeed", "cbxGuideFile",
                  "txtGuideFile", "cmdGuideBrowse", "cbxConFile", "txtConFile",
                  "cmdConBrowse", "cbxProduceConfig", "cmdImpOptions"},
                 {}},
        RuleCase{"UntickedAgainBrowseButtonsStayEnabled",
                 "QF1400",
                 "VHDL",
                 {},
                 {"cbxRunSynthesisOnly", "cbxRunSynthesisOnly"},
                 {"txtGuideFile", "txtConFile", "cmdOK"},
                 {}}),
    [](const ::testing::TestParamInfo<RuleCase>& testInfo) {
      // The case name becomes the last part of the test name, as in
      // Table/CorvatRules.ThroughTheWidgets/SchematicNothingRemembered. GoogleTest needs these
      // names to be unique and free of spaces and punctuation.
      return std::string(testInfo.param.name);
    });

// The dialog is never shown here, so everything checked right after construction is the work of
// the constructor, including the load. The design name top.1 appears in the caption without its
// extension.
TEST(CorvatLoad, CaptionMessageLineAndPointer) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  p.user.SetMessageLine("Ready");
  // Drops the "Ready" entry just recorded, so that the front of the list is the first message the
  // dialog itself sets.
  p.user.messageLines.clear();
  CORK01F dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Corvat Implementation [top]");
  ASSERT_FALSE(p.user.messageLines.empty());
  EXPECT_EQ(p.user.messageLines.front(),
            "Loading Part/Package/Speed information for QF1400. Please "
            "wait...");
  // The loading text is temporary: the line that stood there before the load has to come back.
  EXPECT_EQ(p.user.MessageLine(), "Ready");
  EXPECT_FALSE(p.user.busy);
  EXPECT_TRUE(p.user.boxes.empty());
  EXPECT_TRUE(ImplementationLoadSucceeded());
  auto* speeds = Child<QComboBox>(&dialog, "cmbSpeed");
  Act(&dialog, "cmbPart=Q1408");
  Act(&dialog, "cmbPackage=PQ160");
  // The device table has three grades for Q1408 in PQ160: -4, -5 and -6. The -5 line for the same
  // part in PG120 must not add a fourth entry.
  ASSERT_EQ(speeds->count(), 3);
  EXPECT_EQ(speeds->itemText(0), "-4");
  EXPECT_EQ(speeds->itemText(2), "-6");
}

struct LoadFailure {
  const char* name;
  // Runs after the fixture has written its good files and before the dialog is built, so it
  // damages exactly what the load will read.
  std::function<void(CorvatProject&)> breakIt;
};

void PrintTo(const LoadFailure& c, std::ostream* os) {
  *os << c.name;
}

class CorvatLoadFailure : public ::testing::TestWithParam<LoadFailure> {};

// The load fails inside the constructor, where the message box already appears, but the dialog
// closes only once it has been shown. The message line and busy pointer must be restored on this
// path too.
TEST_P(CorvatLoadFailure, MessageThenTheDialogClosesItself) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  GetParam().breakIt(p);
  p.user.SetMessageLine("Ready");
  CORK01F dialog(nullptr);
  ASSERT_FALSE(p.user.boxes.empty());
  const test::RecordedBox& box = p.user.boxes.back();
  EXPECT_EQ(box.text, "Problem loading Part/Package/Speed list using "
                      "devfam.dat");
  EXPECT_EQ(box.title, "Corvat Implementation");
  EXPECT_EQ(box.icon, Icon::Exclamation);
  EXPECT_GE(p.user.beeps, 1);
  EXPECT_EQ(p.user.MessageLine(), "Ready");
  EXPECT_FALSE(p.user.busy);
  EXPECT_FALSE(ImplementationLoadSucceeded());
  // The spy is attached after construction, so it counts only a rejection that comes later, and
  // the wait below lets the event loop deliver it.
  QSignalSpy rejected(&dialog, &QDialog::rejected);
  dialog.show();
  EXPECT_TRUE(test::WaitUntil([&] { return rejected.count() > 0; },
                              std::chrono::seconds(5)));
  EXPECT_FALSE(dialog.isVisible());
}

// Either file alone is enough to fail the load when it is missing, empty or unreadable as a table.
// The expected message names devfam.dat even in the cases where the part list is the broken one.
INSTANTIATE_TEST_SUITE_P(
    Files, CorvatLoadFailure,
    ::testing::Values(
        LoadFailure{"NoDevfam",
                    [](CorvatProject& p) {
                      std::filesystem::remove(p.dir / "sdir/devfam.dat");
                    }},
        LoadFailure{
            "EmptyDevfam",
            [](CorvatProject& p) { p.dir.Write("sdir/devfam.dat", ""); }},
        LoadFailure{"GarbageDevfam",
                    [](CorvatProject& p) {
                      // 65536 bytes of the same non-text value without a single line ending, so
                      // the reader meets one very long line.
                      p.dir.Write("sdir/devfam.dat",
                                  std::string(1 << 16, '\xfe'));
                    }},
        LoadFailure{"NoPartList",
                    [](CorvatProject& p) {
                      std::filesystem::remove(p.dir / "kdev/DATA/partlist.kdv");
                    }},
        LoadFailure{"EmptyPartList",
                    [](CorvatProject& p) {
                      p.dir.Write("kdev/DATA/partlist.kdv", "");
                    }},
        LoadFailure{"MalformedPartList",
                    [](CorvatProject& p) {
                      // Has the three fields of a normal line, but the last lacks the extension
                      // that entries such as Q1408.dev carry.
                      p.dir.Write("kdev/DATA/partlist.kdv",
                                  "part1400 Q1408PQ160 nodot\r\n");
                    }}),
    [](const ::testing::TestParamInfo<LoadFailure>& testInfo) {
      return std::string(testInfo.param.name);
    });

// Part, Package and Speed each take the focus to their list with their
// Alt+letter; no letter has two meanings.
TEST(CorvatForm, DeviceListsHaveMnemonics) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  CORK01F dialog(nullptr);
  dialog.show();
  EXPECT_EQ(test::MnemonicClashes(&dialog), std::vector<std::string>{});
  struct Row {
    char letter;
    const char* control;
  };
  // P belongs to Part, so Package answers to K and Speed to E.
  for (const Row& row :
       {Row{'p', "cmbPart"}, Row{'k', "cmbPackage"}, Row{'e', "cmbSpeed"}})
    EXPECT_EQ(test::FocusAfterAlt(&dialog, row.letter), row.control)
        << "Alt+" << row.letter;
  EXPECT_EQ(Child<QComboBox>(&dialog, "cmbPart")->accessibleName(), "Part");
}

TEST(CorvatForm, FileBoxesTypeUpperCase) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  CORK01F dialog(nullptr);
  dialog.show();
  // With no file remembered the text box starts disabled and would ignore the keys, so its row is
  // ticked first.
  Act(&dialog, "cbxGuideFile");
  auto* text = Child<QLineEdit>(&dialog, "txtGuideFile");
  QTest::keyClicks(text, "old.qbt");
  EXPECT_EQ(text->text(), "OLD.QBT");
  Act(&dialog, "cbxConFile");
  auto* con = Child<QLineEdit>(&dialog, "txtConFile");
  QTest::keyClicks(con, "pins.cst");
  EXPECT_EQ(con->text(), "PINS.CST");
}

// A runner stands in for the modal Browse dialog and drives its functions directly: load, pick the
// first file, press OK. Each button must offer its own kind of file first, since the same steps
// have to give GUIDE.QBT for one and PINS.CST for the other.
TEST(CorvatForm, BrowseButtonsSetTheirHelpAndFillTheirBox) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  p.Write("GUIDE.QBT", "g\r\n");
  // Written in lower case on purpose of the check below, which expects the box to show the name in
  // upper case.
  p.Write("pins.cst", "c\r\n");
  std::vector<std::pair<int, std::string>> seen;
  SetBrowseDialogRunner([&](BrowseDialog& browse) {
    // The help context is read while the Browse dialog would be open, which is when it has to be
    // set.
    seen.emplace_back(BrowseHelpContext(), browse.caption);
    BRSL01FFormLoad(browse);
    BRSL01FfillFilesClick(browse, browse.files.at(0));
    EXPECT_TRUE(BRSL01FcmdOK(browse));
  });
  CORK01F dialog(nullptr);
  dialog.show();
  Act(&dialog, "cbxGuideFile");
  Act(&dialog, "cbxConFile");
  QTest::mouseClick(Child<QPushButton>(&dialog, "cmdGuideBrowse"),
                    Qt::LeftButton);
  QTest::mouseClick(Child<QPushButton>(&dialog, "cmdConBrowse"),
                    Qt::LeftButton);
  // The runner is global and refers to the local list seen, so it must be removed before this test
  // returns.
  SetBrowseDialogRunner({});
  EXPECT_EQ(seen, (std::vector<std::pair<int, std::string>>{
                      {HELP_GUIDE_FILES, "Guide Files"},
                      {HELP_CONSTRAINT_FILES, "Constraints Files"}}));
  EXPECT_EQ(Child<QLineEdit>(&dialog, "txtGuideFile")->text(), "GUIDE.QBT");
  EXPECT_EQ(Child<QLineEdit>(&dialog, "txtConFile")->text(), "PINS.CST");
}

// Help buttons: topic 600 for the implementation dialog, 1200 for the
// download dialog.
TEST(CorvatForm, HelpButtonsShowTheirTopics) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  SetHelpFilePath(p.dir / "kelt.HLP");
  std::vector<int> contexts;
  SetHelpViewer([&contexts](const std::string&, int, int context) {
    contexts.push_back(context);
  });
  CORK01F implementation(nullptr);
  QTest::mouseClick(Child<QPushButton>(&implementation, "cmdHelp"),
                    Qt::LeftButton);
  DWN02F download(nullptr);
  QTest::mouseClick(Child<QPushButton>(&download, "cmdHelp"), Qt::LeftButton);
  // The viewer holds a reference to the local contexts and would outlive it if left installed.
  SetHelpViewer(nullptr);
  SetHelpFilePath("");
  EXPECT_EQ(contexts, (std::vector<int>{HELP_IMPLEMENTATION, HELP_DOWNLOAD}));
}

// The launcher's onStart hook clicks OK from inside the first click, while that handler is still
// on the stack. The dialog must swallow the nested click and still finish as accepted.
TEST(CorvatForm, OkWhileTheToolsRunStartsNoSecondRun) {
  CorvatProject p("QF1400", "top.1", "SCHEMATIC");
  ImplementationDialog() = Remembered("Q1408", "PQ160", "-5");
  CORK01F dialog(nullptr);
  dialog.show();
  auto* ok = Child<QPushButton>(&dialog, "cmdOK");
  ASSERT_TRUE(ok->isEnabled());
  // The user presses OK again while qbuild runs.
  p.launcher.onStart = [ok](const test::LaunchRecord&) { ok->click(); };
  QTest::mouseClick(ok, Qt::LeftButton);
  // The device argument joins part, package and speed: Q1408, PQ160 and -5 give Q1408PQ160-5. The
  // design top.1 gives top and the output top.bit. A second run would add another line here.
  EXPECT_EQ(p.Started(), (Lines{"qbuild -p Q1408PQ160-5 top top.bit"}));
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// The option buttons open the family's dialogs over this one.
struct OptionsCase {
  const char* name;
  std::string family;
  std::string designType;
  const char* button;
  // Object name of the dialog expected to open, compared with that of the active modal widget.
  const char* opened;
};

void PrintTo(const OptionsCase& c, std::ostream* os) {
  *os << c.name;
}

class CorvatOptionButtons : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(CorvatOptionButtons, OpenTheFamilysDialog) {
  const OptionsCase& c = GetParam();
  CorvatProject p(c.family, "top.1", c.designType);
  CORK01F dialog(nullptr);
  dialog.show();
  std::string opened;
  // Has to be queued before the click, because the click does not return while the modal dialog is
  // open. The timer then fires in that dialog's own event loop.
  QTimer::singleShot(0, [&opened] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    opened = modal->objectName().toStdString();
    // Closing the opened dialog ends its event loop and lets the mouse click below return.
    static_cast<QDialog*>(modal)->reject();
  });
  QTest::mouseClick(Child<QPushButton>(&dialog, c.button), Qt::LeftButton);
  EXPECT_EQ(opened, c.opened);
}

// The implementation options differ by family, QRVW02F for QF1700 and QRVW01F for QF1520. The
// synthesis case uses a VHDL design because the button is disabled for SCHEMATIC, and a click on
// it would open nothing.
INSTANTIATE_TEST_SUITE_P(
    Buttons, CorvatOptionButtons,
    ::testing::Values(OptionsCase{"EpldOptionsForQf1700", "QF1700", "SCHEMATIC",
                                  "cmdImpOptions", "QRVW02F"},
                      OptionsCase{"FpgaOptionsOtherwise", "QF1520", "SCHEMATIC",
                                  "cmdImpOptions", "QRVW01F"},
                      OptionsCase{"SynthesisOptions", "QF1400", "VHDL",
                                  "cmdSynOptions", "SYNO01F"}),
    [](const ::testing::TestParamInfo<OptionsCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

} // namespace
} // namespace kelt
