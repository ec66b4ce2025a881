// The main window's rules without widgets: both layouts in twips, the arrow
// polygons, the design check of every flow button, the buttons per design
// type, the implementation and download buttons, the exit question and the
// texts of the small dialogs.
#include "core/FileLayer.h"
#include "core/FlowHooks.h"
#include "core/Help.h"
#include "core/StartupHooks.h"
#include "core/WaitState.h"
#include "project/ProjectStatus.h"
#include "shell/FMMAINLogic.h"
#include "shell/FlowArrows.h"
#include "shell/MainWindowLayout.h"
#include "shell/ShellDialogs.h"
#include "tests/support/JournalingLauncher.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kelt {

// Google Test prints both sides of a failed EXPECT_EQ through this operator; without it a Point
// would show as raw bytes. It stands in kelt and not in the unnamed namespace below, so that
// argument-dependent lookup from inside the test library finds it for a type of kelt.
std::ostream& operator<<(std::ostream& os, const Point& p) {
  return os << "(" << p.x << "," << p.y << ")";
}
// Prints left, top, width and height in the order of the braces used in the expectations, so a
// failed rectangle can be held against the source directly. Right and bottom edges have to be
// added up: {2237,166,1200,780} ends at 3437 and 946.
std::ostream& operator<<(std::ostream& os, const TwipsRect& r) {
  return os << "{" << r.left << "," << r.top << "," << r.width << ","
            << r.height << "}";
}

namespace {

using test::RecordingUserPort;

// Turns an enumerator into its index in the layout's buttons and labels. Both are ordered by the
// enumerators' values, so a change to the order of FlowButton also breaks the narrow test, which
// walks the main column by plain numbers.
std::size_t At(FlowButton button) {
  return static_cast<std::size_t>(button);
}

// --- layout ---------------------------------------------------------------

// The default design: picMsg 360, picMain border 30, buttons 1200 x 780,
// labels 1620 x 480, menu bar 300, 15 twips per pixel. So picMain is
// 5620 high, W = 6780 (Large) or 3940 (Narrow), H = 5560, the gap 333.6 and
// Design Entry's centre 556.
TEST(MainWindowLayout, LargeRectanglesFollowTheTwipsArithmetic) {
  const MainWindowLayout l = LayoutMainWindow(true, MainWindowDesign{});
  // The width holds picMain's border on both sides: 6840 - 2 x 30 = 6780 inside. The height adds
  // up from the message strip: picMsg starts at 6040 and is 360 high, and the menu bar's 300 below
  // that make 6700.
  EXPECT_EQ(l.windowWidth, 6840);
  EXPECT_EQ(l.windowHeight, 6700);
  EXPECT_EQ(l.picMain, (TwipsRect{0, 0, 6840, 5620}));
  EXPECT_EQ(l.picMsg, (TwipsRect{0, 6040, 6840, 360}));
  EXPECT_EQ(l.lblMsgWidth, 6840);
  EXPECT_EQ(l.innerWidth, 6780);
  EXPECT_EQ(l.innerHeight, 5560);
  // Main column at 0.33 W = 2237.4; each top one gap (333.6) below the
  // rounded bottom of the button above.
  EXPECT_EQ(l.buttons[At(FlowButton::DesignEntry)],
            (TwipsRect{2237, 166, 1200, 780}));
  // Design Entry's top is 556 - 390 = 166, so it ends at 946, and 946 + 333.6 = 1279.6 rounds to
  // 1280. The next top starts from that rounded value: 1280 + 780 + 333.6 = 2393.6 gives 2394.
  // Carrying the unrounded 1279.6 on would give 2393.2 and so 2393, one twip off.
  EXPECT_EQ(l.buttons[At(FlowButton::FunctionalSimulation)],
            (TwipsRect{2237, 1280, 1200, 780}));
  EXPECT_EQ(l.buttons[At(FlowButton::CorvatImplementation)],
            (TwipsRect{2237, 2394, 1200, 780}));
  EXPECT_EQ(l.buttons[At(FlowButton::TimingSimulation)],
            (TwipsRect{2237, 3508, 1200, 780}));
  EXPECT_EQ(l.buttons[At(FlowButton::Download)],
            (TwipsRect{2237, 4622, 1200, 780}));
  // Waveform buttons at 0.6 W beside their simulations.
  EXPECT_EQ(l.buttons[At(FlowButton::FunctionalWaveform)],
            (TwipsRect{4068, 1280, 1200, 780}));
  EXPECT_EQ(l.buttons[At(FlowButton::TimingWaveform)],
            (TwipsRect{4068, 3508, 1200, 780}));
  // Captions centred on 0.13 W = 881.4 and 0.9 W = 6102, and on their button.
  // A waveform caption 1620 wide would end 132 past W; it is cut to the
  // 1356 that fit centred on its column, right of its button (ending 5268).
  EXPECT_TRUE(l.labelsVisible);
  // Half of the caption's 1620 goes to each side of its column: 881.4 - 810 = 71.4, so 71. It is
  // 300 lower than the button is high, which puts its top 150 below the button's: 166 + 150 = 316.
  EXPECT_EQ(l.labels[At(FlowButton::DesignEntry)],
            (TwipsRect{71, 316, 1620, 480}));
  EXPECT_EQ(l.labels[At(FlowButton::Download)],
            (TwipsRect{71, 4772, 1620, 480}));
  EXPECT_EQ(l.labels[At(FlowButton::FunctionalWaveform)],
            (TwipsRect{5424, 1430, 1356, 480}));
  EXPECT_EQ(l.labels[At(FlowButton::TimingWaveform)],
            (TwipsRect{5424, 3658, 1356, 480}));
}

TEST(MainWindowLayout, NarrowIsFourThousandWideWithoutCaptions) {
  const MainWindowLayout l = LayoutMainWindow(false, MainWindowDesign{});
  // Only the horizontal measures depend on the mode. Inside the border 4000 - 60 = 3940 remain,
  // while the window's height and the button tops are the same as in Large.
  EXPECT_EQ(l.windowWidth, 4000);
  EXPECT_EQ(l.windowHeight, 6700);
  EXPECT_EQ(l.picMain, (TwipsRect{0, 0, 4000, 5620}));
  EXPECT_EQ(l.lblMsgWidth, 4000);
  EXPECT_FALSE(l.labelsVisible);
  // 0.2 W = 788, 0.65 W = 2561; tops as in Large.
  const int tops[] = {166, 1280, 2394, 3508, 4622};
  // Relies on the first five FlowButton values being the main column from top to bottom: Design
  // Entry, Functional Simulation, Corvat Implementation, Timing Simulation, Download.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(l.buttons[static_cast<std::size_t>(i)],
              (TwipsRect{788, tops[i], 1200, 780}))
        << "button " << i;
  EXPECT_EQ(l.buttons[At(FlowButton::FunctionalWaveform)],
            (TwipsRect{2561, 1280, 1200, 780}));
  EXPECT_EQ(l.buttons[At(FlowButton::TimingWaveform)],
            (TwipsRect{2561, 3508, 1200, 780}));
}

// Twips are divided by 15 and each coordinate is rounded: 2237 / 15 = 149.1 gives 149 and 2394 /
// 15 = 159.6 gives 160. The order of the arrows is fixed too: 0 to 3 lead down the main column, 4
// and 5 right into the waveform buttons, 6 and 7 left into the simulations, and 8 and 9 are the
// bypasses.
TEST(MainWindowLayout, FlowChartArrowsTouchTheButtons) {
  const MainWindowLayout l = LayoutMainWindow(true, MainWindowDesign{});
  // Buttons in pixels: main column left 149, tops 11, 85, 160, 234, 308;
  // waveform left 271; 80 x 52.
  ASSERT_EQ(l.arrows.size(), 10u);
  // Down into Functional Simulation's top middle.
  EXPECT_EQ(l.arrows[0], (Polygon{{189, 85},
                                  {195, 75},
                                  {192, 75},
                                  {192, 69},
                                  {186, 69},
                                  {186, 75},
                                  {183, 75}}));
  // Point 0 of a seven-point arrow is its tip. Arrow 0 was compared in full, so the tip is enough
  // to place the others of its kind: x is the button's middle, 149 + 40 = 189, and y is the top of
  // the button it leads to.
  EXPECT_EQ(l.arrows[1][0], (Point{189, 160}));
  EXPECT_EQ(l.arrows[2][0], (Point{189, 234}));
  EXPECT_EQ(l.arrows[3][0], (Point{189, 308}));
  // Right into the functional waveform button's left edge.
  EXPECT_EQ(l.arrows[4], (Polygon{{271, 111},
                                  {261, 117},
                                  {261, 114},
                                  {255, 114},
                                  {255, 108},
                                  {261, 108},
                                  {261, 105}}));
  EXPECT_EQ(l.arrows[5][0], (Point{271, 260}));
  // Left into Functional Simulation's right edge.
  EXPECT_EQ(l.arrows[6], (Polygon{{229, 111},
                                  {239, 117},
                                  {239, 114},
                                  {245, 114},
                                  {245, 108},
                                  {239, 108},
                                  {239, 105}}));
  // The right edge of Timing Simulation is 149 + 80 = 229 and its half height 234 + 26 = 260, the
  // same height at which arrow 5 meets the waveform button beside it.
  EXPECT_EQ(l.arrows[7][0], (Point{229, 260}));
  // Bypass from Design Entry (half) to Corvat Implementation (a third).
  EXPECT_EQ(l.arrows[8], (Polygon{{149, 34},
                                  {127, 34},
                                  {127, 180},
                                  {141, 180},
                                  {141, 183},
                                  {149, 177},
                                  {141, 171},
                                  {141, 174},
                                  {133, 174},
                                  {133, 40},
                                  {149, 40}}));
  // Bypass from Corvat Implementation (two thirds) to Download (half).
  EXPECT_EQ(l.arrows[9], (Polygon{{149, 191},
                                  {127, 191},
                                  {127, 337},
                                  {141, 337},
                                  {141, 340},
                                  {149, 334},
                                  {141, 328},
                                  {141, 331},
                                  {133, 331},
                                  {133, 197},
                                  {149, 197}}));
}

// One kind of arrow with its expected polygon, tip first. The name ends up in the test's own name,
// and kind is one of the ARROW_ constants given to ArrowPolygon.
struct ArrowCase {
  const char* name;
  int kind;
  Polygon points;
};
// Google Test would otherwise describe a failed case by the bytes of the struct. The overload is
// found by argument-dependent lookup, so it has to stay in the namespace of ArrowCase.
void PrintTo(const ArrowCase& c, std::ostream* os) {
  *os << c.name;
}

class ArrowKinds : public ::testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowKinds, SevenPointsFromTheAnchor) {
  // Left, top, width and height all differ, so that swapped axes show up. The anchors follow from
  // them: top middle is 100 + 40 = 140, the right edge 180, half height 225, a third 200 + 16.7 =
  // 217 and two thirds 200 + 33.3 = 233.
  const PixelRect button{100, 200, 80, 50};
  EXPECT_EQ(ArrowPolygon(button, GetParam().kind), GetParam().points);
}

// All five share one shape, turned to its direction: from the tip the head reaches 10 pixels back
// and 6 to each side, and the shaft is 3 to each side and ends 16 back. For the tip {140, 200}
// that gives {146, 190}, then {143, 190} and {143, 184}.
INSTANTIATE_TEST_SUITE_P(
    Anchors, ArrowKinds,
    ::testing::Values(ArrowCase{"top_middle_down",
                                ARROW_TOP_MIDDLE,
                                {{140, 200},
                                 {146, 190},
                                 {143, 190},
                                 {143, 184},
                                 {137, 184},
                                 {137, 190},
                                 {134, 190}}},
                      ArrowCase{"left_half_right",
                                ARROW_LEFT_HALF,
                                {{100, 225},
                                 {90, 231},
                                 {90, 228},
                                 {84, 228},
                                 {84, 222},
                                 {90, 222},
                                 {90, 219}}},
                      ArrowCase{"left_third_right",
                                ARROW_LEFT_THIRD,
                                {{100, 217},
                                 {90, 223},
                                 {90, 220},
                                 {84, 220},
                                 {84, 214},
                                 {90, 214},
                                 {90, 211}}},
                      ArrowCase{"left_two_thirds_right",
                                ARROW_LEFT_TWO_THIRDS,
                                {{100, 233},
                                 {90, 239},
                                 {90, 236},
                                 {84, 236},
                                 {84, 230},
                                 {90, 230},
                                 {90, 227}}},
                      ArrowCase{"right_middle_left",
                                ARROW_RIGHT_MIDDLE,
                                {{180, 225},
                                 {190, 231},
                                 {190, 228},
                                 {196, 228},
                                 {196, 222},
                                 {190, 222},
                                 {190, 219}}}),
    [](const ::testing::TestParamInfo<ArrowCase>& testInfo) {
      // Google Test accepts only letters, digits and underscores here, and each name must be
      // unique within its suite, so a new row needs a name of that form.
      return std::string(testInfo.param.name);
    });

TEST(BypassArrow, UpwardBypassKeepsItsStrokeOutside) {
  // From a lower button back up: the stroke still lies 16 to 22 pixels
  // left of the edges and the head still points right.
  const Polygon p =
      BypassArrowPolygon({100, 300, 80, 50}, 0.5, {100, 100, 80, 50}, 0.5);
  // Points 0 to 4 run along the outer edge from the start to the head, 5 is the head's tip, and 6
  // to 10 come back along the inner edge.
  ASSERT_EQ(p.size(), 11u);
  EXPECT_EQ(p[5], (Point{100, 125}));
  // The stroke is 6 pixels thick around the two half heights, 325 and 125. Going up, its outer
  // edge takes the far side of each: 325 + 3 = 328 and 125 - 3 = 122, at x = 100 - 22 = 78. The
  // downward bypasses above have the signs the other way round, as in 34 and 180 for the heights
  // 37 and 177.
  EXPECT_EQ(p[1], (Point{78, 328}));
  EXPECT_EQ(p[2], (Point{78, 122}));
  EXPECT_EQ(p[9], (Point{84, 322}));
}

// --- buttons --------------------------------------------------------------

class MainWindowButtons : public ::testing::Test {
protected:
  void SetUp() override {
    // The status table outlives a test, so values of the test before would otherwise leak into
    // this one. The loop needs the keys to be consecutive from STATUS_DESIGN_NAME to STATUS_PART.
    for (int key = STATUS_DESIGN_NAME; key <= STATUS_PART; ++key)
      ProjectStatus(key, STATUS_RESET);
    ProjectStatus(STATUS_PROJECT, project.Path());
    for (int i = 0; i < kFlowActionCount; ++i) {
      const auto step = static_cast<FlowAction>(i);
      // Each step only records that it ran. The mode is read inside the hook, so a button that set
      // it after starting the step would be caught.
      SetFlowHook(step, [this, i] {
        steps.push_back(i);
        modeSeen = SimulationMode();
      });
    }
    // Names are upper case and without ".EXE". The assignment also gives the member a set to hold,
    // which the tests that empty it through -> depend on.
    launcher.installedPrograms =
        std::set<std::string>{"KDEBUG", "KDESK", "EDIFOUT", "NOTEPAD"};
  }
  void TearDown() override {
    // The hooks hold this fixture's address, so none may be left behind when the fixture is
    // destroyed.
    for (int i = 0; i < kFlowActionCount; ++i)
      SetFlowHook(static_cast<FlowAction>(i), nullptr);
    SetFlowButtonsApplier(nullptr);
  }

  test::TempDir project;
  RecordingUserPort user;
  test::JournalingLauncher launcher;
  // FlowAction values in the order in which the steps ran.
  std::vector<int> steps;
  int modeSeen = 0;
};

// One button or menu item that needs a design. The title is that of the box shown without one;
// step is what runs with one, where DesignEntry marks the case that starts a program and runs no
// step.
struct CheckCase {
  const char* name;
  void (*press)();
  const char* title;
  FlowAction step;
  int mode; // simulation mode the step sees, 0 when it sets none
};
void PrintTo(const CheckCase& c, std::ostream* os) {
  *os << c.name;
}

class DesignCheck : public MainWindowButtons,
                    public ::testing::WithParamInterface<CheckCase> {};

TEST_P(DesignCheck, NoDesignStopsTheStepWithItsTitle) {
  for (const char* blank : {"", "   "}) {
    user.boxes.clear();
    // The empty round writes nothing and relies on the reset in SetUp, so it has to come before
    // the round with spaces. A name of spaces alone counts as no design.
    if (*blank != '\0')
      ProjectStatus(STATUS_DESIGN_NAME, blank);
    GetParam().press();
    ASSERT_EQ(user.boxes.size(), 1u) << "design name '" << blank << "'";
    EXPECT_EQ(user.boxes[0].text, "Please select design using Scriba Button");
    EXPECT_EQ(user.boxes[0].title, GetParam().title);
    EXPECT_EQ(user.boxes[0].icon, Icon::Information);
  }
  EXPECT_TRUE(steps.empty());
  EXPECT_TRUE(launcher.starts.empty());
}

TEST_P(DesignCheck, WithADesignTheStepRuns) {
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  // Clears a mode left by an earlier test, so that modeSeen can only come from this press.
  SetSimulationMode(0);
  GetParam().press();
  EXPECT_TRUE(user.boxes.empty());
  if (GetParam().step != FlowAction::DesignEntry) { // Corvat has no step
    // Comparing the whole list also shows that the step ran once and that no other step ran with
    // it.
    ASSERT_EQ(steps, std::vector<int>{static_cast<int>(GetParam().step)});
    if (GetParam().mode != 0) {
      EXPECT_EQ(modeSeen, GetParam().mode);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DesignCheck,
    ::testing::Values(
        CheckCase{"functional_simulation", FunctionalSimulationButton,
                  "Functional Simulation", FlowAction::FunctionalSimulation,
                  SIM_MODE_FUNCTIONAL},
        CheckCase{"timing_simulation", TimingSimulationButton,
                  "Timing Simulation", FlowAction::TimingSimulation,
                  SIM_MODE_TIMING},
        CheckCase{"functional_waveform", FunctionalWaveformButton, "Wavel",
                  FlowAction::FunctionalWaveform, 0},
        CheckCase{"timing_waveform", TimingWaveformButton, "Wavel",
                  FlowAction::TimingWaveform, 0},
        CheckCase{"corvat_implementation", CorvatImplementationButton,
                  "Corvat Implementation", FlowAction::DesignEntry, 0},
        CheckCase{"tools_implementation", ImplementationMenu,
                  "Corvat Implementation", FlowAction::ImplementationDialog,
                  0}),
    [](const ::testing::TestParamInfo<CheckCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

// The applier is passed as a lambda without captures, so what it receives goes into these two
// variables.
FlowButtonStates g_applied;
int g_applications = 0;

TEST_F(MainWindowButtons, DesignEntrySetsTheFlowButtonsForTheNewType) {
  SetFlowButtonsApplier([](const FlowButtonStates& states) {
    g_applied = states;
    ++g_applications;
  });
  struct Row {
    const char* type;
    FlowButtonStates states;
  };
  const Row rows[] = {
      {"SCHEMATIC", {true, true, true, true}},
      {"VHDL", {false, false, true, true}},
      {"ABEL", {false, false, false, false}},
      {"", {false, false, false, false}},
  };
  for (const Row& row : rows) {
    // The design-entry step chooses the type, as the dialog does.
    SetFlowHook(FlowAction::DesignEntry, [&row] {
      // Stands in for the recording hook of SetUp. The type changes while the step runs, so the
      // expected states come out only if the button asks for the type after the step has returned.
      ProjectStatus(STATUS_DESIGN_TYPE,
                    *row.type != '\0' ? row.type : STATUS_RESET);
    });
    // g_applied keeps its value between rounds; the count of exactly one proves that the states
    // compared below were set in this round.
    g_applications = 0;
    user.messageLines.clear();
    DesignEntryButton();
    EXPECT_EQ(g_applications, 1) << row.type;
    EXPECT_EQ(g_applied, row.states) << row.type;
    EXPECT_EQ(FlowButtonsForDesignType(row.type), row.states) << row.type;
    ASSERT_FALSE(user.messageLines.empty());
    EXPECT_EQ(user.messageLines.back(),
              "Use the mouse to click on the command button.");
  }
  // No design check for design entry: it is how a design gets chosen.
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(MainWindowButtons, TimingWaveformPutsTheGuidanceBack) {
  // Without a design name the button would stop at the design check and never reach the step.
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  TimingWaveformButton();
  ASSERT_FALSE(user.messageLines.empty());
  EXPECT_EQ(user.messageLines.back(),
            "Use the mouse to click on the command button.");
}

// One design name, the file lying in the project directory and the rest of the command line
// expected from them.
struct DownloadCase {
  const char* name;
  const char* design;
  const char* fileOnDisk;   // empty: none
  const char* expectedTail; // after "kdebug -d " + project dir; "" = plain
};
void PrintTo(const DownloadCase& c, std::ostream* os) {
  *os << c.name;
}

class Download : public MainWindowButtons,
                 public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(Download, CommandLineNamesTheBitFileWhenItExists) {
  const DownloadCase& c = GetParam();
  if (*c.fileOnDisk != '\0')
    project.Write(c.fileOnDisk, "bits");
  ProjectStatus(STATUS_DESIGN_NAME, c.design);
  DownloadButton();
  ASSERT_EQ(launcher.starts.size(), 1u);
  const std::string expected =
      *c.expectedTail == '\0'
          ? std::string("kdebug")
          : "kdebug -d " + JoinPath(project.Path(), c.expectedTail);
  EXPECT_EQ(launcher.starts[0].text, expected);
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Normal);
  // The start is journalled before the wait, and the window is raised once; both belong to a
  // successful start.
  EXPECT_EQ(launcher.exitWaits.size(), 1u) << "Download waits for kdebug";
  EXPECT_EQ(user.raises, 1) << "and brings the main window back";
  EXPECT_TRUE(user.boxes.empty());
}

// The file looked for is the design name up to its first dot plus "BIT": "top.v1.1" gives top.BIT.
// Letter case does not matter for the match, but the command names the file as it is spelled on
// disk, so TOP.bit stays TOP.bit. With no match kdebug starts without arguments.
INSTANTIATE_TEST_SUITE_P(
    BitFile, Download,
    ::testing::Values(
        DownloadCase{"bit_file_present", "top.1", "top.BIT", "top.BIT"},
        DownloadCase{"bit_file_in_other_case", "top.1", "TOP.bit", "TOP.bit"},
        DownloadCase{"up_to_the_first_dot", "top.v1.1", "top.BIT", "top.BIT"},
        DownloadCase{"no_bit_file", "top.1", "", ""},
        DownloadCase{"other_bit_file_only", "top.1", "other.BIT", ""},
        DownloadCase{"name_without_dot_looks_for_BIT", "top", "top.BIT", ""},
        DownloadCase{"name_without_dot_finds_BIT", "top", "BIT", "BIT"}),
    [](const ::testing::TestParamInfo<DownloadCase>& testInfo) {
      return std::string(testInfo.param.name);
    });

TEST_F(MainWindowButtons, DownloadBitFileIsProjectStemAndBIT) {
  EXPECT_EQ(DownloadBitFile("/p", "top.1"), "/p/top.BIT");
  // Without a dot nothing of the name is kept, so the path ends in BIT alone.
  EXPECT_EQ(DownloadBitFile("/p", "top"), "/p/BIT");
  EXPECT_EQ(DownloadBitFile("/p", "a.b.c"), "/p/a.BIT");
}

TEST_F(MainWindowButtons, DownloadWithoutKdebugSaysSoAndStartsNothing) {
  launcher.installedPrograms->clear();
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  DownloadButton();
  EXPECT_TRUE(launcher.starts.empty());
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "KDEBUG.EXE was not found.");
}

TEST_F(MainWindowButtons, CorvatImplementationForQF1810WritesEdifThenNotepad) {
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  ProjectStatus(STATUS_FAMILY, "QF1810");
  CorvatImplementationButton();
  ASSERT_EQ(launcher.starts.size(), 2u);
  EXPECT_EQ(launcher.starts[0].text, "edifout.exe -l corvat top.1");
  EXPECT_EQ(launcher.starts[0].style, WindowStyle::Maximized);
  // Only edifout is waited for. Notepad is the second start and its pid must not appear here.
  EXPECT_EQ(launcher.exitWaits,
            std::vector<std::int64_t>{launcher.starts[0].pid});
  EXPECT_EQ(launcher.starts[1].text, "notepad.exe");
  EXPECT_EQ(launcher.starts[1].style, WindowStyle::Maximized);
  const std::vector<std::string> lines = {"You are now in Corvat setup.",
                                          "Use the mouse to click a command."};
  EXPECT_EQ(user.messageLines, lines);
  EXPECT_TRUE(user.boxes.empty());
}

TEST_F(MainWindowButtons, CorvatImplementationForOtherFamiliesStartsKdesk) {
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  for (const char* family : {"QF1200A", "QF1700", ""}) {
    launcher.starts.clear();
    // The empty string stands for a family that is not set, which is written as STATUS_RESET.
    ProjectStatus(STATUS_FAMILY, *family ? family : STATUS_RESET);
    CorvatImplementationButton();
    ASSERT_EQ(launcher.starts.size(), 1u) << family;
    EXPECT_EQ(launcher.starts[0].text, "kdesk.exe");
    EXPECT_EQ(launcher.starts[0].style, WindowStyle::Maximized);
    EXPECT_TRUE(launcher.exitWaits.empty()) << "kdesk is not waited for";
  }
  EXPECT_EQ(user.messageLines.back(), "Use the mouse to click a command.");
}

TEST_F(MainWindowButtons, MissingKdeskIsReported) {
  launcher.installedPrograms->clear();
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  CorvatImplementationButton();
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text, "KDESK.EXE was not found.");
  EXPECT_EQ(user.boxes[0].title, "Corvat Implementation");
  // The prompt returns even though the start failed, so the setup message does not stay behind.
  EXPECT_EQ(user.messageLines.back(), "Use the mouse to click a command.");
}

TEST_F(MainWindowButtons, ExitQuestionBothWays) {
  for (Answer answer : {Answer::Yes, Answer::No}) {
    user.boxes.clear();
    user.beeps = 0;
    // The answer has to be queued before ConfirmExit asks, since the box returns at once in a
    // test.
    user.QueueAnswer(answer);
    EXPECT_EQ(ConfirmExit(), answer == Answer::Yes);
    EXPECT_EQ(user.beeps, 1);
    ASSERT_EQ(user.boxes.size(), 1u);
    EXPECT_EQ(user.boxes[0].text, "Leave Corvat Quillon?");
    EXPECT_EQ(user.boxes[0].title, "KELT Exit");
    EXPECT_EQ(user.boxes[0].icon, Icon::Question);
    EXPECT_EQ(user.boxes[0].buttons, Buttons::YesNo);
  }
}

TEST_F(MainWindowButtons, LayoutChangeOnlyInTheNormalState) {
  // The argument tells whether the window is in its normal state; only false brings up the box.
  EXPECT_TRUE(WindowModeChangeAllowed(true));
  EXPECT_TRUE(user.boxes.empty());
  EXPECT_FALSE(WindowModeChangeAllowed(false));
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].text,
            "The Window should be in its normal position for proper "
            "functionality of this option.");
  EXPECT_EQ(user.boxes[0].title, "Resize Not Possible");
  EXPECT_EQ(user.boxes[0].icon, Icon::Stop);
}

TEST_F(MainWindowButtons, ToolsDownloadCableNeedsNoDesign) {
  DownloadCableMenu();
  EXPECT_EQ(steps,
            std::vector<int>{static_cast<int>(FlowAction::DownloadDialog)});
}

// While a step waits for a tool, or once the program is ending, no button
// or Tools item starts anything: no step, no program, no box.
TEST_F(MainWindowButtons, NothingStartsWhileAStepWaitsOrTheProgramEnds) {
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  void (*const actions[])() = {
      DesignEntryButton,      FunctionalSimulationButton,
      TimingSimulationButton, FunctionalWaveformButton,
      TimingWaveformButton,   CorvatImplementationButton,
      DownloadButton,         ImplementationMenu,
      DownloadCableMenu};
  for (bool ending : {false, true}) {
    {
      // The wait lasts as long as this object lives. The inner block ends it, so the second loop
      // over the actions runs with no step waiting.
      const StepWait waiting;
      if (ending)
        SetProgramEnding();
      for (auto action : actions)
        action();
    }
    for (auto action : actions)
      action();
    // The ending flag is shared by the whole process; left set, it would keep the buttons of later
    // tests from doing anything.
    ResetProgramEndingForTest();
    if (!ending) {
      // Once the wait is over every action runs again.
      EXPECT_EQ(steps.size(), 7u);
      EXPECT_EQ(launcher.starts.size(), 2u); // kdesk, kdebug
      steps.clear();
      launcher.starts.clear();
      continue;
    }
    // In the ending round both loops must have had no effect, the one during the wait and the one
    // after it.
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(launcher.starts.empty());
    EXPECT_TRUE(user.boxes.empty());
  }
}

TEST_F(MainWindowButtons, StepWithoutModuleShowsTheFeatureNotice) {
  // An empty hook means that no module has registered for the step. The design name is set so that
  // the design check does not answer first.
  SetFlowHook(FlowAction::FunctionalSimulation, nullptr);
  ProjectStatus(STATUS_DESIGN_NAME, "top.1");
  FunctionalSimulationButton();
  ASSERT_EQ(user.boxes.size(), 1u);
  EXPECT_EQ(user.boxes[0].title, "Feature Status");
}

// --- dialogs' texts and help ------------------------------------------------

TEST(StatusDialogText, ProjectLongerThanFortyIsShortened) {
  // The limit is inclusive: 40 characters stay as they are and 41 are the first to be changed.
  const std::string forty(40, 'a');
  EXPECT_EQ(ShortenProjectText(forty), forty);
  const std::string fortyOne = "/ab" + std::string(38, 'x') + "Z"; // 42
  const std::string p41 = fortyOne.substr(1);                      // 41
  ASSERT_EQ(p41.size(), 41u);
  const std::string shown = ShortenProjectText(p41);
  EXPECT_EQ(shown.size(), 45u);
  EXPECT_EQ(shown, p41.substr(0, 3) + "..." + p41.substr(2));
  EXPECT_EQ(ShortenProjectText(""), "");
}

TEST(AboutBox, TextsAndGeometry) {
  EXPECT_EQ(AboutVersionCaption(),
            "Corvat Quillon Version  3.0Release  Aug/31/95");
  const std::string about = AboutText();
  // The text has four lines parted by lone carriage returns; the form shows them with line feeds.
  EXPECT_EQ(about.find('\n'), std::string::npos);
  EXPECT_EQ(std::count(about.begin(), about.end(), '\r'), 3);
  EXPECT_EQ(about.substr(0, about.find('\r')),
            "The Orvane Flow Manager is a productivity tool for managing the "
            "FPGA design ");
  EXPECT_EQ(about.substr(about.rfind('\r') + 1),
            "analysis tools. The Orvane Flow Manager supports Corvat.");
  const AboutGeometry g = AboutLayout(kLogoWidth, kLogoHeight);
  // Products are rounded to the nearest pixel: 580.8 gives 581, 475.2 gives 475 and 28.8 gives 29.
  EXPECT_EQ(g.width, 581);  // 1.1 x 528
  EXPECT_EQ(g.height, 432); // 1.5 x 288
  EXPECT_EQ(g.okLeft, 475); // 0.9 x 528
  EXPECT_EQ(g.okTop, 29);   // 0.1 x 288
  EXPECT_EQ(g.versionTop, 274);
  EXPECT_EQ(g.agreementTop, 302);
}

TEST(SettingsText, ReportLinesShowWithoutCarriageReturns) {
  EXPECT_EQ(ReportForDisplay("  a\r\n      b\r\n"), "  a\n      b\n");
  // Only a carriage return directly before a line feed is dropped.
  EXPECT_EQ(ReportForDisplay("keep\rlone"), "keep\rlone");
}

TEST(HelpRouting, OpensTheFileAtTheContextOrNothingWithoutAFile) {
  struct Call {
    std::string file;
    int command;
    int context;
  };
  std::vector<Call> calls;
  SetHelpViewer([&calls](const std::string& file, int command, int context) {
    calls.push_back({file, command, context});
  });
  SetHelpFilePath("");
  ShowHelpTopic(HELP_DESIGN_ENTRY);
  ShowHelpContents();
  EXPECT_TRUE(calls.empty()) << "no help file: nothing opens";

  SetHelpFilePath("/opt/kelt/kelt.HLP");
  ShowHelpTopic(HELP_SELECT_FAMILY);
  ShowHelpContents();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].file, "/opt/kelt/kelt.HLP");
  EXPECT_EQ(calls[0].command, HELP_CONTEXT);
  EXPECT_EQ(calls[0].context, 402);
  EXPECT_EQ(calls[1].command, HELP_CONTENTS);
  // The viewer refers to the local calls, so it must be taken out before the test returns.
  SetHelpViewer(nullptr);
  ShowHelpTopic(HELP_DESIGN_ENTRY); // no viewer: no crash, nothing
  SetHelpFilePath("");
}

} // namespace
} // namespace kelt
