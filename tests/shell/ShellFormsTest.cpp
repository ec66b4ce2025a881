// The shell's windows through real widgets (offscreen): the main window's
// controls, menus, both layouts as applied and painted, the refused layout
// change, closing, and the Status, Settings, About and help windows.
#include "core/FlowHooks.h"
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "core/VerificationReport.h"
#include "core/WaitState.h"
#include "project/ProjectStatus.h"
#include "shell/FMABOUT.h"
#include "shell/FMMAIN.h"
#include "shell/SETT01F.h"
#include "shell/STAT01F.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"
#include "ui/HelpWindow.h"
#include "ui/Pictures.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace kelt {
namespace {

using test::RecordingUserPort;

// Finds a child by its object name and says what there was when it is
// missing.
template <typename T> T* Find(QObject* parent, const char* name) {
  // findChild searches the whole tree below the parent, so a control is found however deeply it is
  // nested in frames.
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  if (child == nullptr) {
    QStringList names;
    for (QObject* o : parent->findChildren<T*>())
      names << o->objectName();
    ADD_FAILURE() << "no " << name
                  << " among: " << names.join(", ").toStdString();
  }
  // ADD_FAILURE records the failure and carries on, so the result can be null. A caller that goes
  // on to use several properties checks it with ASSERT_NE first.
  return child;
}

// The status table is shared by every test in the process. Clearing the consecutive keys one by
// one gives a form the state of a session without a project or design.
void ResetStatus() {
  for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
    ProjectStatus(key, STATUS_RESET);
}

class MainWindowForm : public ::testing::Test {
protected:
  void SetUp() override { ResetStatus(); }
  // FMMAIN objects are local to the test bodies and gone by now. What remains is process-wide: the
  // hooks a test replaced, and the ending flag that closing or File Exit sets and that would stop
  // the buttons of later tests.
  void TearDown() override {
    for (int i = 0; i < kFlowActionCount; ++i)
      SetFlowHook(static_cast<FlowAction>(i), nullptr);
    ResetProgramEndingForTest();
  }
  RecordingUserPort user;
  test::JournalingLauncher launcher;
};

TEST_F(MainWindowForm, ControlsCarryTheirNamesAndCaptions) {
  FMMAIN window;
  EXPECT_EQ(window.windowTitle(), "Corvat Quillon");
  // One button with its caption under the chart. Simora and Wavel each appear on two buttons, so
  // only the accessible name tells those apart.
  struct Row {
    const char* button;
    const char* caption;
    const char* label;
    const char* labelCaption;
    const char* step; // the button's accessible name
  };
  const Row rows[] = {
      {"cmdDownLoad", "DownLoad", "lblDownLoad", "Program Download",
       "Program Download"},
      {"cmdCorvat", "KDEVstep", "lblCorvat", "Corvat Implementation",
       "Corvat Implementation"},
      {"cmdTimWave", "Wavel", "lblTimWave", "Waveform Analysis",
       "Waveform Analysis of the timing simulation"},
      {"cmdFunWave", "Wavel", "lblFunWave", "Waveform Analysis",
       "Waveform Analysis of the functional simulation"},
      {"cmdTimSim", "Simora", "lblTimSim", "Timing Simulation",
       "Timing Simulation"},
      {"cmdFunSim", "Simora", "lblFunSim", "Functional Simulation",
       "Functional Simulation"},
      {"cmdScriba", "Design Entry", "lblDesignEntry", "Design Entry",
       "Design Entry"},
  };
  QStringList steps;
  for (const Row& row : rows) {
    auto* button = Find<QToolButton>(&window, row.button);
    // The pointer is used on the next lines, so the test stops here when the button is missing;
    // Find has already reported which names there were.
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), row.caption);
    EXPECT_EQ(button->accessibleName(), row.step);
    steps << button->accessibleName();
    EXPECT_FALSE(button->icon().isNull()) << row.button << " has a picture";
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
    auto* label = Find<QLabel>(&window, row.label);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), row.labelCaption);
  }
  // A screen reader tells every button of the chart apart.
  steps.removeDuplicates();
  // Duplicates were removed above, so the count equals the number of rows only if every accessible
  // name is different.
  EXPECT_EQ(steps.size(), static_cast<qsizetype>(std::size(rows)));
  EXPECT_NE(Find<QWidget>(&window, "picMain"), nullptr);
  EXPECT_NE(Find<QWidget>(&window, "picMsg"), nullptr);
  EXPECT_NE(Find<QLabel>(&window, "lblMsg"), nullptr);
  EXPECT_FALSE(window.windowIcon().isNull());
}

TEST_F(MainWindowForm, MenusInOrderWithTheirTexts) {
  FMMAIN window;
  QStringList menus;
  for (QAction* action : window.menuBar()->actions())
    menus << action->objectName() + "=" + action->text();
  // Names and texts are joined into one string, so that a missing, extra or moved menu fails in a
  // single comparison that shows the whole bar.
  EXPECT_EQ(menus.join("|").toStdString(),
            "mnuFileS=&File|mnuSys=&System|mnuTools=&Tools|mnuHelp=&Help");
  struct Row {
    const char* menu;
    const char* items;
  };
  // Each entry reads name=text in menu order. A separator has no text, which is why mnuToolsSep1
  // and mnuHelpSep1 end at the equals sign. The ampersands mark the access keys and belong to the
  // text.
  const Row rows[] = {
      {"mnuFileS", "mnuFileStatus=&Status|mnuFileExit=E&xit"},
      {"mnuSys", "mnuSysNovice=&Large|mnuSysExperienced=&Narrow|"
                 "mnuSysSettings=&Settings|mnuSysHistory=&History...|"
                 "mnuSysFlowStatus=Flow Status &Pane"},
      {"mnuTools", "mnuToolsImplementation=&Implementation...|"
                   "mnuToolsDownload=&Download Cable...|"
                   "mnuToolsExplore=&Explore...|mnuToolsSep1=|"
                   "mnuToolsUpdate=&Bring Up to Date|"
                   "mnuToolsKeepChoices=&Keep Option Choices|"
                   "mnuToolsRebuild=&Rebuild and Compare...|"
                   "mnuToolsOutput=Tool &Output|mnuToolsStop=S&top Tool"},
      {"mnuHelp", "mnuHelpContents=&Contents|mnuHelpSep1=|"
                  "mnuHelpAbout=&About Orvane Flow Manager"},
  };
  for (const Row& row : rows) {
    auto* menu = Find<QMenu>(&window, row.menu);
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
      items << action->objectName() + "=" + action->text();
    EXPECT_EQ(items.join("|").toStdString(), row.items) << row.menu;
  }
}

// Every control where the layout put it, in pixels of picMain's inner area.
void ExpectPlacedAsComputed(FMMAIN& window) {
  const MainWindowLayout& l = window.CurrentLayout();
  const double tpp = window.Design().twipsPerPixel;
  // Layout positions count from the inside of picMain's frame, whereas a child's geometry counts
  // from the frame's outer corner. The offset between the two is added to every expected
  // rectangle.
  const QPoint origin =
      Find<QFrame>(&window, "picMain")->contentsRect().topLeft();
  for (int i = 0; i < kFlowButtonCount; ++i) {
    const auto b = static_cast<FlowButton>(i);
    // Compares the widgets with the layout the window itself reports. Whether that layout is right
    // is checked in MainWindowLogicTest; here only the conversion to pixels and the placing can
    // fail. At 15 twips per pixel a left of 2237 becomes 149.
    const PixelRect px = ToPixels(l.buttons[static_cast<std::size_t>(i)], tpp);
    EXPECT_EQ(
        window.FlowButtonWidget(b)->geometry(),
        QRect(origin.x() + px.left, origin.y() + px.top, px.width, px.height))
        << "button " << i;
    // isVisibleTo asks whether the label would show if the window did, so the answer does not
    // depend on the window being on screen. Narrow hides the captions, and their geometry is then
    // left unchecked.
    EXPECT_EQ(window.CaptionLabel(b)->isVisibleTo(&window), l.large);
    if (l.large) {
      const PixelRect lp = ToPixels(l.labels[static_cast<std::size_t>(i)], tpp);
      EXPECT_EQ(window.CaptionLabel(b)->geometry(),
                QRect(origin.x() + lp.left, origin.y() + lp.top, lp.width,
                      lp.height));
    }
  }
  // Adding 0.5 before the cast rounds to the nearest pixel: at 15 twips per pixel 4000 / 15 =
  // 266.7 gives 267, and 6840 / 15 gives exactly 456.
  EXPECT_EQ(window.width(), static_cast<int>(l.windowWidth / tpp + 0.5));
  EXPECT_EQ(Find<QLabel>(&window, "lblMsg")->width(),
            Find<QFrame>(&window, "picMsg")->width());
  EXPECT_EQ(Find<QFrame>(&window, "picMsg")->width(), window.width());
}

TEST_F(MainWindowForm, LargeAndNarrowLayoutsAsComputed) {
  FMMAIN window;
  // The window comes up in Large, so the first comparison needs no menu choice.
  window.ShowAtLoad();
  auto* large = Find<QAction>(&window, "mnuSysNovice");
  auto* narrow = Find<QAction>(&window, "mnuSysExperienced");
  EXPECT_TRUE(large->isChecked());
  EXPECT_FALSE(narrow->isChecked());
  EXPECT_TRUE(window.CurrentLayout().large);
  ExpectPlacedAsComputed(window);

  // Triggering the action goes the same way as a user's choice in the menu, so the check marks,
  // the layout and the placing are all tested together.
  narrow->trigger();
  EXPECT_FALSE(large->isChecked());
  EXPECT_TRUE(narrow->isChecked());
  EXPECT_FALSE(window.CurrentLayout().large);
  ExpectPlacedAsComputed(window);

  // Going back proves that Narrow leaves nothing behind: captions show again and every button
  // returns to its Large place.
  large->trigger();
  EXPECT_TRUE(large->isChecked());
  EXPECT_FALSE(narrow->isChecked());
  ExpectPlacedAsComputed(window);
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(MainWindowForm, ArrowsArePaintedBlackOnThePanel) {
  FMMAIN window;
  window.ShowAtLoad();
  auto* panel = Find<FlowChartPanel>(&window, "picMain");
  ASSERT_EQ(panel->Arrows().size(), 10u);
  // grab paints the panel into an image with the panel's own coordinates. The polygons count from
  // the inside of the frame, hence the origin added to each point looked at.
  const QImage image = panel->grab().toImage();
  const QPoint origin = panel->contentsRect().topLeft();
  for (const Polygon& arrow : panel->Arrows()) {
    // The middle of the shaft lies inside the polygon: a 7-point arrow's
    // shaft end is points 3 and 4; a bypass's outer stroke is points 1, 2.
    const Point a = arrow.size() == 7 ? arrow[3] : arrow[1];
    const Point b = arrow.size() == 7 ? arrow[4] : arrow[2];
    // For a bypass the middle between points 1 and 2 lies on the outer edge of a stroke 6 pixels
    // thick, so 3 more bring it to the centre line. With the default design, {127, 34} and {127,
    // 180} give {130, 107}.
    const QPoint inside(origin.x() + (a.x + b.x) / 2 +
                            (arrow.size() == 7 ? 0 : 3),
                        origin.y() + (a.y + b.y) / 2);
    EXPECT_EQ(image.pixelColor(inside), QColor(Qt::black))
        << "arrow at " << arrow[0].x << "," << arrow[0].y;
  }
  // A spot between the columns and away from every arrow stays background.
  EXPECT_NE(image.pixelColor(origin + QPoint(10, 10)), QColor(Qt::black));
}

TEST_F(MainWindowForm, MaximisedWindowRefusesTheLayoutChange) {
  FMMAIN window;
  window.ShowAtLoad();
  window.showMaximized();
  // The change of state reaches the window through events, so they are handled before the state is
  // asked for. If the platform did not maximise the window, the test would prove nothing and stops
  // at the next line.
  QApplication::processEvents();
  ASSERT_TRUE(window.isMaximized());
  Find<QAction>(&window, "mnuSysExperienced")->trigger();
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].title, "Resize Not Possible");
  EXPECT_EQ(user.boxes[0].icon, Icon::Stop);
  // Qt flips the mark of a checkable action before the code behind it runs. A refused change
  // therefore has to put the marks back, or the menu would show Narrow beside a Large window.
  EXPECT_TRUE(Find<QAction>(&window, "mnuSysNovice")->isChecked());
  EXPECT_FALSE(Find<QAction>(&window, "mnuSysExperienced")->isChecked());
  EXPECT_TRUE(window.CurrentLayout().large);
}

TEST_F(MainWindowForm, DownloadDisabledForQF1700AtLoad) {
  for (const char* family : {"QF1700", "QF1810"}) {
    // Set before the window is built, because this test is about the state found at load. Each
    // round has its own window.
    ProjectStatus(STATUS_FAMILY, family);
    FMMAIN window;
    window.ShowAtLoad();
    EXPECT_EQ(window.FlowButtonWidget(FlowButton::Download)->isEnabled(),
              std::string(family) != "QF1700")
        << family;
  }
}

// The family is known only after the start-up checks, and design entry or
// the family dialog may change it: Download follows every change.
TEST_F(MainWindowForm, DownloadFollowsTheFamilyOnceKnownAndWhenItChanges) {
  FMMAIN window;
  window.ShowAtLoad();
  QWidget* download = window.FlowButtonWidget(FlowButton::Download);
  // With no family known Download stays available; only QF1700 switches it off.
  EXPECT_TRUE(download->isEnabled());
  // QF1700 comes twice, so that switching off is also tested after the button was on again, and
  // the reset at the end checks that an unknown family enables it once more.
  const std::pair<const char*, bool> changes[] = {{"QF1700", false},
                                                  {"QF1810", true},
                                                  {"QF1700", false},
                                                  {STATUS_RESET, true}};
  for (const auto& [family, enabled] : changes) {
    ProjectStatus(STATUS_FAMILY, family);
    // Checked without handling events in between: the button must follow within the call that
    // changes the status.
    EXPECT_EQ(download->isEnabled(), enabled) << family;
  }
}

TEST_F(MainWindowForm, DesignEntryButtonSetsTheFlowButtons) {
  FMMAIN window;
  window.ShowAtLoad();
  // Plays the part of the dialog by choosing a type while the step runs. The button then sets the
  // other buttons from that type, before click returns.
  SetFlowHook(FlowAction::DesignEntry,
              [] { ProjectStatus(STATUS_DESIGN_TYPE, "VHDL"); });
  window.FlowButtonWidget(FlowButton::DesignEntry)->click();
  EXPECT_FALSE(
      window.FlowButtonWidget(FlowButton::FunctionalSimulation)->isEnabled());
  EXPECT_FALSE(
      window.FlowButtonWidget(FlowButton::FunctionalWaveform)->isEnabled());
  EXPECT_TRUE(
      window.FlowButtonWidget(FlowButton::TimingSimulation)->isEnabled());
  EXPECT_TRUE(window.FlowButtonWidget(FlowButton::TimingWaveform)->isEnabled());
  // Download depends on the family, which is not set here, and Corvat Implementation on neither,
  // so the type VHDL must leave both enabled.
  EXPECT_TRUE(window.FlowButtonWidget(FlowButton::Download)->isEnabled());
  EXPECT_TRUE(
      window.FlowButtonWidget(FlowButton::CorvatImplementation)->isEnabled());
  // The second type shows that the functional buttons come back, and not only that they can be
  // switched off.
  SetFlowHook(FlowAction::DesignEntry,
              [] { ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC"); });
  window.FlowButtonWidget(FlowButton::DesignEntry)->click();
  EXPECT_TRUE(
      window.FlowButtonWidget(FlowButton::FunctionalSimulation)->isEnabled());
}

TEST_F(MainWindowForm, TimingSimulationWithoutDesignSaysSo) {
  FMMAIN window;
  window.ShowAtLoad();
  window.FlowButtonWidget(FlowButton::TimingSimulation)->click();
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Please select design using Scriba Button");
  EXPECT_EQ(user.boxes[0].title, "Timing Simulation");
}

TEST_F(MainWindowForm, CloseAsksAndNoKeepsTheWindow) {
  FMMAIN window;
  window.ShowAtLoad();
  // Answers are queued before the question is asked, one for each box.
  user.QueueAnswer(Answer::No);
  EXPECT_FALSE(window.RequestClose());
  EXPECT_TRUE(window.isVisible());
  // A refused close must not set the ending flag, since the buttons do nothing once it is set.
  EXPECT_FALSE(ProgramEnding());
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "Leave Corvat Quillon?");
  EXPECT_EQ(user.beeps, 1);

  user.QueueAnswer(Answer::Yes);
  EXPECT_TRUE(window.RequestClose());
  EXPECT_FALSE(window.isVisible());
  // The list was not cleared after the first question, so two means one box for each request.
  EXPECT_EQ(user.boxes.size(), 2u);
  EXPECT_TRUE(ProgramEnding()) << "every wait ends with the program";
}

TEST_F(MainWindowForm, FileExitEndsWithoutAQuestion) {
  FMMAIN window;
  window.ShowAtLoad();
  // Unlike RequestClose, this way out asks nothing, so no answer is queued.
  Find<QAction>(&window, "mnuFileExit")->trigger();
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(ProgramEnding());
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_EQ(user.beeps, 0);
}

// --- Status, Settings, About ---------------------------------------------

TEST(StatusForm, ShowsTheStatusTableWithTheProjectShortened) {
  // These tests have no fixture, so they clear the shared table themselves, before filling it and
  // again for the empty dialog.
  ResetStatus();
  const std::string project = "/home/designer/projects/" + std::string(17, 'p');
  // 24 characters up to the last slash and 17 letters make 41, the shortest length that the dialog
  // changes. The check keeps the example at that limit if the path is ever edited.
  ASSERT_EQ(project.size(), 41u);
  ProjectStatus(STATUS_PROJECT, project);
  ProjectStatus(STATUS_DESIGN_NAME, "TOP.1");
  ProjectStatus(STATUS_DESIGN_TYPE, "SCHEMATIC");
  ProjectStatus(STATUS_PART, "Q1203PG84-5");
  ProjectStatus(STATUS_FAMILY, "QF1200A");
  STAT01F dialog;
  EXPECT_EQ(dialog.windowTitle(), "Status");
  EXPECT_EQ(Find<QLabel>(&dialog, "lblProject")->text().toStdString(),
            project.substr(0, 3) + "..." + project.substr(2));
  EXPECT_EQ(Find<QLabel>(&dialog, "lblFile")->text(), "TOP.1");
  EXPECT_EQ(Find<QLabel>(&dialog, "lblType")->text(), "SCHEMATIC");
  EXPECT_EQ(Find<QLabel>(&dialog, "lblGreatPart")->text(), "Q1203PG84-5");
  EXPECT_EQ(Find<QLabel>(&dialog, "lblFamily")->text(), "QF1200A");
  EXPECT_EQ(Find<QPushButton>(&dialog, "cmdOK")->text(), "&OK");
  QStringList captions;
  // Only the fixed captions are collected, not the values beside them. They are joined in the
  // order in which findChildren returns them, so the test also holds their order.
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->objectName().startsWith("lblCaption"))
      captions << label->text();
  EXPECT_EQ(captions.join(" ").toStdString(),
            "Project: File: Type: Parttype: Family:");

  ResetStatus();
  // Built after the reset, since the first dialog was filled from the old values. Every value must
  // be empty and not some placeholder.
  STAT01F empty;
  for (const char* name :
       {"lblProject", "lblFile", "lblType", "lblGreatPart", "lblFamily"})
    EXPECT_TRUE(Find<QLabel>(&empty, name)->text().isEmpty()) << name;
}

TEST(SettingsForm, ReportCanBeSelectedAndCopiedButNotEdited) {
  // The report is shared by the whole process, so it is cleared before use and again at the end
  // for the tests that follow.
  ClearVerificationReport();
  AppendReportLine("  ENVIRONMENT");
  AppendReportLine("      SDIR = C:\\ORVANE");
  SETT01F dialog;
  dialog.show();
  EXPECT_EQ(dialog.windowTitle(), "Corvat Quillon Settings");
  EXPECT_EQ(Find<QLabel>(&dialog, "lblSettings")->text(),
            " CORVAT QUILLON ENVIRONMENT DATA:");
  auto* text = Find<QPlainTextEdit>(&dialog, "txtSettings");
  // Every appended line ends with a line feed, the last one included.
  const QString shown = "  ENVIRONMENT\n      SDIR = C:\\ORVANE\n";
  EXPECT_EQ(text->toPlainText(), shown);
  text->setFocus();
  // Covers the ways in which a key could change the text: inserting, deleting to either side and
  // breaking a line.
  QTest::keyClicks(text, "typed");
  QTest::keyClick(text, Qt::Key_Backspace);
  QTest::keyClick(text, Qt::Key_Delete);
  QTest::keyClick(text, Qt::Key_Return);
  EXPECT_EQ(text->toPlainText(), shown);
  text->selectAll();
  text->copy();
  // Being read-only must not cost the user the selection: the clipboard holds the whole report,
  // with its line breaks as shown.
  EXPECT_EQ(QApplication::clipboard()->text(), shown);
  EXPECT_EQ(Find<QPushButton>(&dialog, "cmdOK")->text(), "&OK");
  ClearVerificationReport();
}

// The report's underline is Windows-ANSI (code 175) while a path beside it
// may be UTF-8: each line reads as it is.
TEST(SettingsForm, AnsiUnderlineDoesNotGarbleAUtf8Path) {
  ClearVerificationReport();
  // A lone byte AF is not valid UTF-8, so this line has to be read as ANSI and gives U+00AF three
  // times. In the next line C3 89 is valid UTF-8 for U+00C9. Reading the whole report in one
  // encoding would spoil one of the two.
  AppendReportLine("  \xAF\xAF\xAF");
  AppendReportLine("      PATH = /HOME/JOS\xC3\x89/BIN");
  SETT01F dialog;
  EXPECT_EQ(Find<QPlainTextEdit>(&dialog, "txtSettings")->toPlainText(),
            QString::fromUtf8("  \u00AF\u00AF\u00AF\n"
                              "      PATH = /HOME/JOS\u00C9/BIN\n"));
  ClearVerificationReport();
}

TEST(AboutForm, OkOnlyFromTheMenuAndSizedFromTheLogo) {
  for (bool fromMenu : {false, true}) {
    // The flag is set before the form is built, because the form takes from it whether to offer
    // OK.
    SetAboutFromMenu(fromMenu);
    FMABOUT about;
    about.show();
    EXPECT_EQ(about.windowTitle(), "About Corvat Quillon");
    auto* ok = Find<QPushButton>(&about, "cmdOK");
    // A child is visible only when its window is shown, so without the show above this would be
    // false in both rounds.
    EXPECT_EQ(ok->isVisible(), fromMenu);
    // Position and sizes are those AboutLayout yields for a logo of 528 x 288, and they hold
    // whether or not the button shows.
    EXPECT_EQ(ok->pos(), QPoint(475, 29));
    EXPECT_EQ(about.size(), QSize(581, 432));
    auto* logo = Find<QLabel>(&about, "picLogo");
    EXPECT_EQ(logo->pixmap().size(), QSize(528, 288));
    EXPECT_EQ(Find<QLabel>(&about, "lblVersion")->text(),
              "Corvat Quillon Version  3.0Release  Aug/31/95");
    EXPECT_EQ(Find<QLabel>(&about, "lblVersion")->y(), 274);
    auto* agreement = Find<QLabel>(&about, "lblAgreement");
    EXPECT_EQ(agreement->y(), 302);
    // AboutText parts its four lines with carriage returns; a label needs line feeds, so the form
    // has to convert all three.
    EXPECT_EQ(agreement->text().count('\n'), 3);
    EXPECT_TRUE(agreement->text().endsWith("supports Corvat."));
  }
  // The flag outlives the form, so it goes back to the value without the menu.
  SetAboutFromMenu(false);
}

TEST(AboutForm, LogoHasAtMost256Colours) {
  const QImage logo(PicturePath("logo.png"));
  ASSERT_FALSE(logo.isNull());
  // The About window's geometry is worked out from this size, so another picture size would also
  // move the button and the texts.
  EXPECT_EQ(logo.size(), QSize(528, 288));
  // One byte per pixel pointing into a colour table, which is what limits the picture to 256
  // colours.
  EXPECT_EQ(logo.format(), QImage::Format_Indexed8);
  EXPECT_LE(logo.colorCount(), 256);
}

// --- help -------------------------------------------------------------------

std::string HelpFileText() {
  // Read as bytes without newline conversion. A file that cannot be opened gives an empty string,
  // which the callers turn into a failure naming the path.
  std::ifstream in(KELT_HELP_FILE, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// What each topic has to explain: the controls of its dialog.
struct TopicCase {
  const char* name;
  int context;
  std::vector<const char*> mentions;
};
void PrintTo(const TopicCase& c, std::ostream* os) {
  *os << c.name;
}

class HelpTopics : public ::testing::TestWithParam<TopicCase> {};

TEST_P(HelpTopics, TopicExplainsTheDialog) {
  const std::string text = HelpFileText();
  ASSERT_FALSE(text.empty()) << KELT_HELP_FILE;
  const TopicCase& c = GetParam();
  // Anchors are named by the context number in decimal, such as 1200. Context 0 is the exception
  // and stands for the contents page.
  const std::string anchor =
      "<a name=\"" +
      (c.context == 0 ? std::string("contents") : std::to_string(c.context)) +
      "\">";
  const std::size_t start = text.find(anchor);
  ASSERT_NE(start, std::string::npos) << anchor;
  // A topic runs to the next anchor; the search starts behind its own so as not to find that one
  // again. For the last topic end is npos, and the length passed to substr is then large enough to
  // take the rest of the file.
  const std::size_t end = text.find("<a name=", start + anchor.size());
  const std::string topic = text.substr(start, end - start);
  EXPECT_GT(topic.size(), 300u) << "a real topic, not a placeholder";
  for (const char* mention : c.mentions)
    EXPECT_NE(topic.find(mention), std::string::npos)
        << c.context << " should explain " << mention;
}

// The pages of what the program does beyond the flow chart, by anchor.
TEST(HelpPages, ExplainTheWindowsBeyondTheChart) {
  const std::string text = HelpFileText();
  ASSERT_FALSE(text.empty()) << KELT_HELP_FILE;
  // Anchors are given as text here, because stop and commandline have no number.
  const struct {
    const char* anchor;
    std::vector<const char*> mentions;
  } pages[] = {
      {"2100",
       {"Flow Status Pane", "Not applicable", "Blocked", "Stopped", "Run",
        "Implementation done: CPU.bit", "remembers"}},
      {"2200", {"Tool Output", "New warnings since the last good run"}},
      {"stop", {"Stop Tool", "3 seconds", "Running", "Stopped:"}},
      {"2300", {"Newer", "Older", "Open Log", "kelthist.db"}},
      {"2400", {"Bring Up to Date", "Why", "--update", "--dry-run"}},
      {"2500", {"Explore", "Adopt", "Best by", "--explore", "--engine"}},
      {"commandline", {"--run", "--project", "exit status"}},
  };
  for (const auto& page : pages) {
    const std::string anchor = "<a name=\"" + std::string(page.anchor) + "\">";
    const std::size_t start = text.find(anchor);
    ASSERT_NE(start, std::string::npos) << anchor;
    // A page must also be linked, or a reader could not get to it by following the contents.
    EXPECT_NE(text.find("href=\"#" + std::string(page.anchor) + "\""),
              std::string::npos)
        << page.anchor << " is not in the contents";
    const std::size_t end = text.find("<a name=", start + anchor.size());
    const std::string topic = text.substr(start, end - start);
    for (const char* mention : page.mentions)
      EXPECT_NE(topic.find(mention), std::string::npos)
          << page.anchor << " should explain " << mention;
  }
}

// A new help context needs a row here, with the words of its dialog's controls as the page spells
// them.
INSTANTIATE_TEST_SUITE_P(
    Contexts, HelpTopics,
    ::testing::Values(
        TopicCase{"contents", 0, {"href=\"#200\"", "href=\"#1600\""}},
        TopicCase{"design_entry",
                  HELP_DESIGN_ENTRY,
                  {"Design Type", "Design Name", "List Files of Type",
                   "Select Family", "Project Manager", "Library List Editor"}},
        TopicCase{"select_family",
                  HELP_SELECT_FAMILY,
                  {"QF1100", "QF1810", "KDEVEPLD"}},
        TopicCase{"functional_simulation",
                  HELP_FUNCTIONAL_SIMULATION,
                  {"Command File", "KMODS", "Execute Power On Reset",
                   "Execute Netlister", "Select Part"}},
        TopicCase{"implementation",
                  HELP_IMPLEMENTATION,
                  {"Guide File", "Constraints File",
                   "Produce Configuration Data", "Run Synthesis Only",
                   "Implementation Options", "Synthesis Options"}},
        TopicCase{"implementation_options",
                  HELP_IMPLEMENTATION_OPTIONS,
                  {"Placement", "Routing", "Pack Design", "CLB", "Signature",
                   "Freeze Pins", "Drive Unused I/O"}},
        TopicCase{"synthesis_options",
                  HELP_SYNTHESIS_OPTIONS,
                  {"Optimization", "CPU Effort", "Collapsing", "Delay Target",
                   "Add I/O Pads", "Advanced"}},
        TopicCase{"advanced_synthesis",
                  HELP_ADVANCED_SYNTHESIS,
                  {"Only Compile VHDL", "Operating Points", "Hierarchy",
                   "Iterations", "Pin To Pin"}},
        TopicCase{"timing_simulation",
                  HELP_TIMING_SIMULATION,
                  {"Command File", "Execute Netlister", "timing data"}},
        TopicCase{
            "download", HELP_DOWNLOAD, {"Port Name", "Configuration File"}},
        TopicCase{"command_files",
                  HELP_COMMAND_FILES,
                  {"*.CMD", "File Name", "Files of Type"}},
        TopicCase{"guide_files", HELP_GUIDE_FILES, {"guide file", "File Name"}},
        TopicCase{"constraints_files",
                  HELP_CONSTRAINT_FILES,
                  {"constraints file", "File Name"}},
        TopicCase{"package_selection",
                  HELP_PACKAGE_SELECTION,
                  {"Part", "Package", "Speed"}},
        TopicCase{"main_window",
                  HELP_MAIN_WINDOW,
                  {"Design Entry", "System, Large", "F1"}},
        TopicCase{
            "flow_status", HELP_FLOW_STATUS, {"Flow Status Pane", "Not run"}},
        TopicCase{"tool_output", HELP_TOOL_OUTPUT, {"Tool Output", "Stop"}},
        TopicCase{"history", HELP_HISTORY, {"Newer", "Open Log"}},
        TopicCase{"bring_up_to_date",
                  HELP_BRING_UP_TO_DATE,
                  {"Bring Up to Date", "Run", "Cancel", "--update"}},
        TopicCase{"explore",
                  HELP_EXPLORE,
                  {"Placement", "Routing", "Adopt", "--explore"}}),
    [](const ::testing::TestParamInfo<TopicCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST(HelpWindowForm, OpensAtTheAskedContext) {
  RecordingUserPort user;
  // Makes the help window the viewer for all requests, so it has to come before the first
  // ShowHelpTopic.
  InstallHelpWindow();
  SetHelpFilePath(KELT_HELP_FILE);
  ShowHelpTopic(HELP_DOWNLOAD);
  HelpWindow* window = ExistingHelpWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(window->CurrentAnchor(), "1200");
  // The text is laid out through events; the scroll bar has its final value only after they were
  // handled.
  QApplication::processEvents();
  // The download topic is the last one: the view has scrolled down to it.
  EXPECT_GT(window->Browser()->verticalScrollBar()->value(), 0);
  EXPECT_TRUE(window->Browser()->toPlainText().contains("Port Name"));

  ShowHelpContents();
  EXPECT_EQ(window->CurrentAnchor(), "contents");
  // The second request reuses the window, so the pointer taken above must still be the current
  // one.
  EXPECT_EQ(ExistingHelpWindow(), window) << "one help window";
  EXPECT_TRUE(user.boxes.empty());
  // Window, viewer and path are process-wide. The test for a missing help file expects no window
  // to exist, so this one must not leave its own behind.
  CloseHelpWindow();
  SetHelpViewer(nullptr);
  SetHelpFilePath("");
}

TEST(HelpWindowForm, UnreadableHelpFileIsReportedNotShown) {
  RecordingUserPort user;
  test::TempDir dir;
  HelpWindow window;
  // The window is used directly, without the viewer, in a directory where the file was never
  // written. The call reports the error in a box, returns false and must not show an empty window.
  EXPECT_FALSE(window.ShowTopic(dir / "gone.HLP", HELP_CONTEXT, 200));
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_NE(user.boxes[0].text.find("DOS Error # "), std::string::npos);
  EXPECT_FALSE(window.isVisible());
}

// Every request without a help file names the file start-up looked for
// (or the file's name when start-up has not looked yet).
TEST(HelpWindowForm, WithoutHelpFileEveryRequestNamesTheFileLookedFor) {
  RecordingUserPort user;
  InstallHelpWindow();
  // No path means that no help file was found. The path sought is kept apart from it and serves
  // only to name the file in the message.
  SetHelpFilePath("");
  SetHelpFileSought("/opt/kelt/bin/kelt.HLP");
  ShowHelpTopic(HELP_DESIGN_ENTRY);
  ShowHelpContents();
  // Clears the path sought for the third request, which must then fall back to the bare file name.
  // It also leaves the value empty for later tests.
  SetHelpFileSought("");
  ShowHelpContents();
  EXPECT_EQ(ExistingHelpWindow(), nullptr);
  SetHelpViewer(nullptr);
  // Three requests, three boxes: a message shown once is not taken as enough for the requests
  // after it.
  ASSERT_EQ(user.boxes.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(user.boxes[i].text,
              "The help file /opt/kelt/bin/kelt.HLP was not found.");
    EXPECT_EQ(user.boxes[i].title, "Corvat Quillon help not available");
    EXPECT_EQ(user.boxes[i].icon, Icon::Exclamation);
  }
  EXPECT_EQ(user.boxes[2].text, "The help file kelt.HLP was not found.");
}

} // namespace
} // namespace kelt
