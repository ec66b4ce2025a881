// The Qt user port through real widgets (offscreen): holding the input of
// the windows on screen while a step waits, boxes with details, and no box
// once the program is ending.
#include "platform/QtUserPort.h"

#include "core/WaitState.h"

#include <QApplication>
#include <QDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kelt {
namespace {

// A button that counts its clicks.
struct CountedButton {
  explicit CountedButton(QWidget* parent)
      : button(new QPushButton("&Go", parent)) {
    QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
  }
  QPushButton* button;
  int clicks = 0;
};

TEST(QtUserPortHold, WindowsOnScreenTakeNoInputButTheMenuBarAndNewWindowsDo) {
  QtUserPort port;
  QMainWindow main;
  CountedButton flow(&main);
  main.setCentralWidget(flow.button);
  int menuTriggers = 0;
  QAction* exit = main.menuBar()->addMenu("&File")->addAction("E&xit");
  QObject::connect(exit, &QAction::triggered, [&] { ++menuTriggers; });
  main.show();
  QDialog dialog(&main);
  CountedButton ok(&dialog);
  dialog.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

  port.HoldInput(true);
  EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
  QTest::mouseClick(flow.button, Qt::LeftButton);
  QTest::mouseClick(ok.button, Qt::LeftButton);
  QTest::keyClick(ok.button, Qt::Key_Space);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  EXPECT_FALSE(dialog.close()) << "a waiting dialog does not close";
  EXPECT_EQ(flow.clicks + ok.clicks, 0);
  EXPECT_TRUE(dialog.isVisible());
  // The menus stay (Exit must work); a window opened meanwhile works.
  QAction* fileMenu = main.menuBar()->actions().front();
  QTest::mouseClick(main.menuBar(), Qt::LeftButton, {},
                    main.menuBar()->actionGeometry(fileMenu).center());
  ASSERT_TRUE(fileMenu->menu()->isVisible());
  QTest::keyClick(fileMenu->menu(), Qt::Key_X);
  EXPECT_EQ(menuTriggers, 1);
  QDialog later;
  CountedButton laterButton(&later);
  later.show();
  QTest::mouseClick(laterButton.button, Qt::LeftButton);
  EXPECT_EQ(laterButton.clicks, 1);

  port.HoldInput(false);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  QTest::mouseClick(ok.button, Qt::LeftButton);
  QTest::mouseClick(flow.button, Qt::LeftButton);
  EXPECT_EQ(flow.clicks + ok.clicks, 2);
  EXPECT_TRUE(dialog.close());
}

TEST(QtUserPortBoxes, DetailsAreShownApartFromTheMessage) {
  QtUserPort port;
  QString text;
  QString details;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    text = box->text();
    details = box->detailedText();
    box->button(QMessageBox::Ok)->click();
  });
  EXPECT_EQ(port.DetailedMessageBox("There was a problem.", "T",
                                    Icon::Information, Buttons::Ok,
                                    "planix: No such file"),
            Answer::Ok);
  EXPECT_EQ(text, "There was a problem.");
  EXPECT_EQ(details, "planix: No such file");
}

// Once the user has chosen to leave nothing asks any more: a question is
// answered No without a box, and a wait returns at once.
TEST(QtUserPortBoxes, NoBoxOnceTheProgramIsEnding) {
  QtUserPort port;
  Answer answer = Answer::Yes;
  bool waited = false;
  QTimer::singleShot(0, [&] {
    SetProgramEnding();
    answer = port.MessageBox("Leave?", "T", Icon::Question, Buttons::YesNo);
    port.WaitFor(std::chrono::hours(1));
    waited = true;
  });
  QApplication::exec();
  ResetProgramEndingForTest();
  EXPECT_EQ(answer, Answer::No);
  EXPECT_TRUE(waited);
}

} // namespace
} // namespace kelt
