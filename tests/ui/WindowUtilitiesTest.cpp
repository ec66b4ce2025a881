// Window helpers through real widgets: centring, the guarded dialog show,
// and the upper-case key filter of text boxes.
#include "ui/WindowUtilities.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kelt {
namespace {

TEST(CenterForm, NormalWindowIsCentredOnItsScreen) {
  QDialog dialog;
  dialog.resize(300, 200);
  dialog.move(0, 0);
  CenterForm(&dialog);
  const QRect screen = dialog.screen()->geometry();
  const QRect frame = dialog.frameGeometry();
  EXPECT_EQ(frame.x(), screen.x() + (screen.width() - frame.width()) / 2);
  EXPECT_EQ(frame.y(), screen.y() + (screen.height() - frame.height()) / 2);
}

TEST(CenterForm, MinimisedWindowStaysPut) {
  QWidget window;
  window.resize(300, 200);
  window.move(5, 7);
  window.showMinimized();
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
  QTimer::singleShot(0, &first, [&] {
    parentEnabledMeanwhile = parent.isEnabled();
    secondResult = ShowDialog(&parent, &second);
    secondShown = second.isVisible();
    first.accept();
  });
  EXPECT_EQ(ShowDialog(&parent, &first), QDialog::Accepted);
  EXPECT_EQ(secondResult, -1);
  EXPECT_FALSE(secondShown);
  EXPECT_FALSE(parentEnabledMeanwhile);
  EXPECT_TRUE(parent.isEnabled());
  EXPECT_FALSE(DialogGuardSet());

  // With the first dialog closed, the next request is shown again.
  QTimer::singleShot(0, &second, [&] { second.reject(); });
  EXPECT_EQ(ShowDialog(&parent, &second), QDialog::Rejected);
}

TEST(UpperCaseFilter, TypedLettersArriveInUpperCase) {
  QLineEdit box;
  InstallUpperCase(&box);
  QTest::keyClicks(&box, "cpu_1.vhd");
  EXPECT_EQ(box.text().toStdString(), "CPU_1.VHD");
  QTest::keyClick(&box, Qt::Key_Backspace);
  EXPECT_EQ(box.text().toStdString(), "CPU_1.VH");
  QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier,
                     QString::fromUtf8("\xc3\xa9"));
  QApplication::sendEvent(&box, &accented);
  EXPECT_EQ(box.text(), QString::fromUtf8("CPU_1.VH\xc3\x89"));
}

} // namespace
} // namespace kelt
