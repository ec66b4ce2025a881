// Window helpers through real widgets: centring, the guarded dialog show,
// and the upper-case key filter of text boxes.
#include "ui/WindowUtilities.h"

#include "core/Help.h"
#include "tests/support/RecordingUserPort.h"
#include "tests/support/TempDir.h"
#include "ui/HelpWindow.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelt {
namespace {

// The main window of 1600x1000 screens at 1x and 2x, centred, and the
// windows KELT opens beside it.
struct BesideCase {
  // Used as the test name, hence the underscores in place of blanks.
  const char* name;
  QRect anchor;
  QSize frame;
  QRect area;
  // When true, the space below the anchor is tried before the space to its right. In the strip's
  // row the right side would have room as well, 900 + 4 + 400 = 1304, yet the strip goes to y =
  // 300 + 300 + 4 = 604.
  bool belowFirst;
  QRect placed;
};

class Beside : public ::testing::TestWithParam<BesideCase> {};

TEST_P(Beside, FitsTheAreaAndAvoidsTheAnchor) {
  const BesideCase& c = GetParam();
  // When no side has room, each candidate is pushed back into the area and the one hiding least of
  // the anchor wins. For the 800x600 frame, right and left each hide 700 x 600 = 420000, below at
  // y = 400 hides 800 x 500 = 400000, so below is taken.
  const QRect placed = PlaceBeside(c.anchor, c.frame, c.area, c.belowFirst);
  EXPECT_EQ(placed, c.placed);
  // This also guards the table, since an expected rectangle outside its area would fail here.
  EXPECT_TRUE(c.area.contains(placed));
}

// The usual order is right, below, left, with a gap of 4: the pane goes to x = 572 + 456 + 4 =
// 1032. The first tool output would end at 1032 + 722 = 1754, past 1600, so it goes below at 100 +
// 447 + 4 = 551. In the centred case no side fits; pushed back to x = 1600 - 722 = 878 the window
// hides a strip 150 wide, as it would on the left, and the side tried first is kept.
INSTANTIATE_TEST_SUITE_P(
    Screens, Beside,
    ::testing::Values(
        BesideCase{"pane_right_of_the_main_window",
                   {572, 276, 456, 447},
                   {300, 447},
                   {0, 0, 1600, 1000},
                   false,
                   {1032, 276, 300, 447}},
        BesideCase{"tool_output_too_wide_for_the_right_goes_below",
                   {572, 100, 456, 447},
                   {722, 400},
                   {0, 0, 1600, 1000},
                   false,
                   {572, 551, 722, 400}},
        BesideCase{"left_when_right_and_below_are_full",
                   {900, 200, 456, 700},
                   {600, 500},
                   {0, 0, 1600, 1000},
                   false,
                   {296, 200, 600, 500}},
        BesideCase{"below_first_for_a_dialogs_running_strip",
                   {500, 300, 400, 300},
                   {400, 80},
                   {0, 0, 1600, 1000},
                   true,
                   {500, 604, 400, 80}},
        BesideCase{"beside_the_anchor_moved_up_into_the_area",
                   {1200, 700, 300, 250},
                   {290, 600},
                   {0, 0, 1600, 1000},
                   false,
                   {906, 400, 290, 600}},
        BesideCase{"tool_output_beside_a_centred_main_window_covers_least",
                   {572, 276, 456, 447},
                   {722, 508},
                   {0, 0, 1600, 1000},
                   false,
                   {878, 276, 722, 508}},
        BesideCase{"history_wider_than_the_screen_is_cut_to_it",
                   {572, 276, 456, 447},
                   {1800, 840},
                   {0, 0, 1600, 1000},
                   false,
                   {0, 160, 1600, 840}},
        BesideCase{"no_side_has_room_covers_the_least",
                   {100, 100, 1400, 800},
                   {800, 600},
                   {0, 0, 1600, 1000},
                   false,
                   {100, 400, 800, 600}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CenterForm, NormalWindowIsCentredOnItsScreen) {
  QDialog dialog;
  dialog.resize(300, 200);
  // Starting from the corner makes sure that a call which does nothing is noticed.
  dialog.move(0, 0);
  CenterForm(&dialog);
  const QRect screen = dialog.screen()->geometry();
  // The frame includes the title bar and borders, so it is the whole window that must be centred,
  // not just its contents.
  const QRect frame = dialog.frameGeometry();
  EXPECT_EQ(frame.x(), screen.x() + (screen.width() - frame.width()) / 2);
  EXPECT_EQ(frame.y(), screen.y() + (screen.height() - frame.height()) / 2);
}

// Dialogs centre themselves while they are built, before their first show
// lays them out: the centre must be that of the size they are shown at.
TEST(CenterForm, DialogNotYetShownIsCentredAtItsLaidOutSize) {
  QDialog dialog;
  auto* layout = new QVBoxLayout(&dialog);
  auto* content = new QWidget(&dialog);
  // The minimum size forces the layout to settle on a size of its own at the first show, which
  // CenterForm has to work out in advance.
  content->setMinimumSize(420, 310);
  layout->addWidget(content);
  CenterForm(&dialog);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
  const QRect screen = dialog.screen()->geometry();
  const QRect frame = dialog.frameGeometry();
  EXPECT_GE(frame.width(), 420);
  // Two pixels are allowed for halves lost in rounding.
  EXPECT_NEAR(frame.center().x(), screen.center().x(), 2);
  EXPECT_NEAR(frame.center().y(), screen.center().y(), 2);
}

TEST(CenterForm, MinimisedWindowStaysPut) {
  QWidget window;
  window.resize(300, 200);
  window.move(5, 7);
  window.showMinimized();
  // The position is read after minimising, so a difference can come only from CenterForm.
  const QPoint before = window.pos();
  CenterForm(&window);
  EXPECT_EQ(window.pos(), before);
}

TEST(ShowDialog, SecondRequestWhileOpenDoesNothing) {
  QWidget parent;
  QDialog first(&parent);
  QDialog second(&parent);
  int secondResult = 0;
  bool parentEnabledMeanwhile = true;
  bool secondShown = false;
  // The timer fires only once an event loop runs, which is inside the ShowDialog call below. That
  // is how the test acts while the dialog is open.
  QTimer::singleShot(0, &first, [&] {
    parentEnabledMeanwhile = parent.isEnabled();
    secondResult = ShowDialog(&parent, &second);
    secondShown = second.isVisible();
    first.accept();
  });
  EXPECT_EQ(ShowDialog(&parent, &first), QDialog::Accepted);
  // A refused request returns -1, which differs from both Accepted (1) and Rejected (0), so a
  // caller can tell it from Cancel.
  EXPECT_EQ(secondResult, -1);
  EXPECT_FALSE(secondShown);
  EXPECT_FALSE(parentEnabledMeanwhile);
  EXPECT_TRUE(parent.isEnabled());
  EXPECT_FALSE(DialogGuardSet());

  // With the first dialog closed, the next request is shown again.
  QTimer::singleShot(0, &second, [&] { second.reject(); });
  EXPECT_EQ(ShowDialog(&parent, &second), QDialog::Rejected);
}

// The parent is disabled while the dialog is open, which takes the focus
// from its window; afterwards the control that had it has it again, however
// the dialog was left.
class ShowDialogFocus : public ::testing::TestWithParam<int> {};

TEST_P(ShowDialogFocus, ReturnsToTheControlThatHadIt) {
  QWidget main;
  auto* first = new QPushButton("First", &main);
  auto* middle = new QPushButton("Middle", &main);
  auto* last = new QPushButton("Last", &main);
  // Push buttons do not take every kind of focus by default on each platform, so the policy is set
  // explicitly.
  for (QPushButton* button : {first, middle, last})
    button->setFocusPolicy(Qt::StrongFocus);
  main.show();
  middle->setFocus();
  // The middle button is chosen so that focus falling back to the first or last control would not
  // pass for a proper return.
  ASSERT_EQ(main.focusWidget(), middle);
  QDialog dialog(&main);
  const int result = GetParam();
  QTimer::singleShot(0, &dialog, [&] { dialog.done(result); });
  EXPECT_EQ(ShowDialog(&main, &dialog), result);
  EXPECT_EQ(main.focusWidget(), middle);
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, ShowDialogFocus,
    ::testing::Values(QDialog::Accepted, QDialog::Rejected),
    [](const auto& row) {
      return std::string(row.param == QDialog::Accepted ? "Ok" : "Cancel");
    });

// A dialog may open another over itself (Select Family inside Design
// Entry); the main window may not open a second one meanwhile.
TEST(ShowDialog, DialogOpensAnotherOverItselfButTheMainWindowCannot) {
  QWidget main;
  QDialog outer(&main);
  QDialog inner(&outer);
  QDialog second(&main);
  int secondResult = 0;
  // The start value -2 is neither a dialog result nor the -1 of a refusal, so an inner call that
  // never ran would show.
  int innerResult = -2;
  bool innerShown = false;
  bool outerShownMeanwhile = false;
  bool outerEnabledMeanwhile = true;
  QWidget* ownerMeanwhile = nullptr;
  QTimer::singleShot(0, &outer, [&] {
    // The main window already has outer open over it, so its request is refused even though outer
    // itself may open another.
    secondResult = ShowDialog(&main, &second);
    // This has to be queued before the inner ShowDialog, which does not return until inner is
    // closed.
    QTimer::singleShot(0, &inner, [&] {
      innerShown = inner.isVisible();
      outerShownMeanwhile = outer.isVisible();
      outerEnabledMeanwhile = outer.isEnabled();
      // DialogOwner gives the innermost open dialog: inner here, outer where the parent of inner
      // is asked for below, and the main window itself once all are closed.
      ownerMeanwhile = DialogOwner(&main);
      inner.accept();
    });
    innerResult = ShowDialog(DialogOwner(&main), &inner);
    outer.accept();
  });
  EXPECT_EQ(ShowDialog(&main, &outer), QDialog::Accepted);
  EXPECT_EQ(secondResult, -1);
  EXPECT_EQ(innerResult, QDialog::Accepted);
  EXPECT_TRUE(innerShown);
  EXPECT_TRUE(outerShownMeanwhile);
  EXPECT_FALSE(outerEnabledMeanwhile);
  EXPECT_EQ(ownerMeanwhile, &inner);
  // Each level gives back what it disabled, so both outer and the main window can be used again
  // and the guard is clear.
  EXPECT_TRUE(outer.isEnabled());
  EXPECT_TRUE(main.isEnabled());
  EXPECT_FALSE(DialogGuardSet());
  EXPECT_EQ(DialogOwner(&main), &main);
}

// Help opened from a dialog's Help button can be used while the dialog is
// open and closes as windows do: Escape, Ctrl+W, its Close button.
TEST(HelpWindow, UsableBesideAModalDialogAndClosesAsWindowsDo) {
  test::RecordingUserPort user;
  test::TempDir dir;
  // The anchor name 200 is the context number the test asks for below.
  const std::string file =
      dir.Write("kelt.HLP", "<html><body><a name=\"200\">Topic</a>" +
                                std::string(2000, 'x') + "</body></html>");
  QWidget main;
  main.show();
  QDialog dialog(&main);
  HelpWindow help;
  std::vector<bool> closedBy;
  QTimer::singleShot(0, &dialog, [&] {
    // Opens the topic, performs one way of closing, and notes whether the window has gone. The
    // same window is opened again each time, so closing must leave it fit for reuse.
    const auto closes = [&](auto&& act) {
      help.ShowTopic(file, HELP_CONTEXT, 200);
      EXPECT_TRUE(QTest::qWaitForWindowActive(&help));
      act();
      // Lets the pending events of the close be handled before visibility is read.
      QApplication::processEvents();
      closedBy.push_back(!help.isVisible());
    };
    // The native window handle is fetched inside the action, after the help window has been shown,
    // because a widget need not have one before that.
    closes([&] { QTest::keyClick(help.windowHandle(), Qt::Key_Escape); });
    closes([&] {
      QTest::keyClick(help.windowHandle(), Qt::Key_W, Qt::ControlModifier);
    });
    // The button is looked up by its object name, so renaming cmdClose would make this lookup
    // return null.
    closes([&] { help.findChild<QPushButton*>("cmdClose")->click(); });
    dialog.accept();
  });
  ShowDialog(&main, &dialog);
  // One entry for each way of closing, in the order tried, so a false shows which one failed.
  EXPECT_EQ(closedBy, (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(user.boxes.empty());
}

TEST(UpperCaseFilter, TypedLettersArriveInUpperCase) {
  QLineEdit box;
  InstallUpperCase(&box);
  QTest::keyClicks(&box, "cpu_1.vhd");
  // Digits, the underscore and the dot have no upper case and pass unchanged.
  EXPECT_EQ(box.text().toStdString(), "CPU_1.VHD");
  // The filter must let editing keys through; if it swallowed them or turned them into text, the
  // last letter would stay.
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.text().toStdString(), "CPU_1.VH");
  // The event carries its text as a real key press does. The two bytes are é in UTF-8 and the
  // expected pair is É, so the conversion has to go beyond the ASCII letters.
  QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier,
                     QString::fromUtf8("\xc3\xa9"));
  QApplication::sendEvent(&box, &accented);
  EXPECT_EQ(box.text(), QString::fromUtf8("CPU_1.VH\xc3\x89"));
}

} // namespace
} // namespace kelt
